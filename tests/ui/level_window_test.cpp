// The level window on real widgets, offscreen, with the dialogs answered by the scripted
// backend: its controls reaching the level form, and the picture painted where the scroll bars
// and the zoom put it. What the form does is tested in tests/forms.
#include "ui/level_window.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <memory>

#include "forms/load_form.h"
#include "support/level_state.h"
#include "support/png_image.h"
#include "support/temp_folder.h"
#include "testing/scripted_dialogs.h"

using namespace ripper;
using levelart::LayoutPlane;

namespace {

// A foreground of 20 x 8 tiles of 128x128 (2560 x 1024 pixels, more than the window shows) and a
// background of 3 x 2.
LayoutPlane Foreground() {
    LayoutPlane plane{20, 8, {}};
    for (int n = 0; n < 20 * 8; ++n) plane.cells.push_back(static_cast<std::uint8_t>(n + 1));
    return plane;
}
const LayoutPlane kBackground{3, 2, {7, 8, 9, 10, 11, 12}};

}  // namespace

class LevelWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ripper::testing::TempFolder> folder;
    std::unique_ptr<levelart::ModVars> vars;
    std::unique_ptr<platform::ScriptedDialogs> dialogs;
    std::unique_ptr<platform::ScopedDialogs> scope;
    std::unique_ptr<ui::frmLevel> level;

    // What the window shows in its picture's view, as the screen has it (so that what was
    // scrolled, not painted again, counts too), against the form's pixels there.
    int PixelsUnlikeTheForm() {
        QWidget* view = level->Control<QAbstractScrollArea>("picLevel")->viewport();
        const QImage screen = QGuiApplication::primaryScreen()
                                  ->grabWindow(level->winId())
                                  .toImage()
                                  .convertToFormat(QImage::Format_RGB32);
        const QPoint at = view->mapTo(level.get(), QPoint(0, 0));
        forms::LevelForm& form = level->form();
        const int left =
            level->Control<QAbstractScrollArea>("picLevel")->horizontalScrollBar()->value();
        const int top =
            level->Control<QAbstractScrollArea>("picLevel")->verticalScrollBar()->value();
        const int width = std::min(view->width(), form.ShownWidth() - left);
        const int height = std::min(view->height(), form.ShownHeight() - top);
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * height);
        form.Render(left, top, width, height, pixels, width);
        const std::array<std::uint32_t, 64> colours = form.Colors();
        int differ = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                differ += (screen.pixel(at.x() + x, at.y() + y) & 0xFFFFFFu) !=
                          colours[pixels[static_cast<std::size_t>(y) * width + x]];
        return differ;
    }

private slots:
    void init() {
        folder = std::make_unique<ripper::testing::TempFolder>();
        vars = std::make_unique<levelart::ModVars>();
        dialogs = std::make_unique<platform::ScriptedDialogs>();
        scope = std::make_unique<platform::ScopedDialogs>(*dialogs);
        const std::string state = folder->Write(
            "level.gs0", ripper::testing::Sonic2StateWithLayout(Foreground(), kBackground));
        QVERIFY(forms::LoadSaveState(*vars, state, "Sonic 2 Save State"));
        std::optional<forms::LevelSource> source = forms::OpenLevel(*vars);
        QVERIFY(source);
        level = std::make_unique<ui::frmLevel>(vars->art, std::move(*source));
        level->show();
        QVERIFY(QTest::qWaitForWindowExposed(level.get()));
    }
    void cleanup() {
        level.reset();
        scope.reset();
    }

    void controls() {
        QCOMPARE(level->windowTitle(), QString("Level"));
        QCOMPARE(level->Control<QRadioButton>("optForeground")->text(), QString("Foreground"));
        QCOMPARE(level->Control<QRadioButton>("optBackground")->text(), QString("Background"));
        QCOMPARE(level->Control<QPushButton>("cmdSave")->text(), QString("Save as PNG..."));
        QCOMPARE(level->Control<QPushButton>("cmdSaveTiled")->text(),
                 QString("Save as Tiled map..."));
        QVERIFY(level->Control<QRadioButton>("optForeground")->isChecked());
        QStringList zooms;
        for (int i = 0; i < level->Control<QComboBox>("cmbZoom")->count(); ++i)
            zooms << level->Control<QComboBox>("cmbZoom")->itemText(i);
        QCOMPARE(zooms, (QStringList{"12.5%", "25%", "50%", "100%", "200%", "400%"}));
        QCOMPARE(level->Control<QComboBox>("cmbZoom")->currentText(), QString("100%"));
        QCOMPARE(level->Control<QLabel>("lblSize")->text(),
                 QString("20 x 8 tiles of 128x128, 2560 x 1024 pixels"));
        QVERIFY(level->windowFlags() & Qt::WindowMaximizeButtonHint);
    }

    // The scroll bars cover the picture, and the view shows the picture where they stand, after
    // a jump and after a small step (which moves what was shown and paints only the rest).
    void showsAndScrolls() {
        QAbstractScrollArea* canvas = level->Control<QAbstractScrollArea>("picLevel");
        QWidget* view = canvas->viewport();
        QCOMPARE(canvas->horizontalScrollBar()->maximum(), 2560 - view->width());
        QCOMPARE(canvas->verticalScrollBar()->maximum(), 1024 - view->height());
        QTRY_COMPARE(PixelsUnlikeTheForm(), 0);
        canvas->horizontalScrollBar()->setValue(700);
        canvas->verticalScrollBar()->setValue(300);
        QTRY_COMPARE(PixelsUnlikeTheForm(), 0);
        canvas->horizontalScrollBar()->setValue(737);
        canvas->verticalScrollBar()->setValue(290);
        QTRY_COMPARE(PixelsUnlikeTheForm(), 0);
    }

    // The wheel scrolls down, and across with Shift (which the scroll bars would take for a page
    // down) or when it turns sideways; the scroll bars follow.
    void theWheelScrollsDownAndAcross() {
        QAbstractScrollArea* canvas = level->Control<QAbstractScrollArea>("picLevel");
        QWidget* view = canvas->viewport();
        canvas->horizontalScrollBar()->setValue(100);
        canvas->verticalScrollBar()->setValue(100);
        const struct {
            QPoint turn;
            Qt::KeyboardModifiers keys;
            QPoint scroll;
        } cases[] = {{{0, -120}, Qt::NoModifier, {100, 196}},
                     {{0, -120}, Qt::ShiftModifier, {196, 196}},
                     {{0, 240}, Qt::ShiftModifier, {4, 196}},
                     {{-120, 0}, Qt::NoModifier, {100, 196}}};
        for (const auto& c : cases) {
            QWheelEvent wheel(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(), c.turn,
                              Qt::NoButton, c.keys, Qt::NoScrollPhase, false);
            QApplication::sendEvent(view, &wheel);
            QCOMPARE(level->form().scroll(), (forms::ScreenPoint{c.scroll.x(), c.scroll.y()}));
            QCOMPARE(canvas->horizontalScrollBar()->value(), c.scroll.x());
            QCOMPARE(canvas->verticalScrollBar()->value(), c.scroll.y());
        }
        QTRY_COMPARE(PixelsUnlikeTheForm(), 0);
    }

    // The zoom box and Ctrl with the wheel zoom, keeping the middle of the view where it was; the
    // plane switch shows the other plane.
    void zoomsAndSwitchesPlanes() {
        QAbstractScrollArea* canvas = level->Control<QAbstractScrollArea>("picLevel");
        QWidget* view = canvas->viewport();
        canvas->horizontalScrollBar()->setValue(1000);
        const int middle = 1000 + view->width() / 2;
        level->Control<QComboBox>("cmbZoom")->setCurrentIndex(2);  // 50%
        QCOMPARE(level->form().zoom(), 2);
        QCOMPARE(canvas->horizontalScrollBar()->maximum(), std::max(0, 1280 - view->width()));
        QVERIFY(std::abs(canvas->horizontalScrollBar()->value() + view->width() / 2 - middle / 2) <=
                    1 ||
                canvas->horizontalScrollBar()->value() == canvas->horizontalScrollBar()->maximum());
        QTRY_COMPARE(PixelsUnlikeTheForm(), 0);

        QWheelEvent wheel(QPointF(10, 10), view->mapToGlobal(QPointF(10, 10)), QPoint(),
                          QPoint(0, 120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(view, &wheel);
        QCOMPARE(level->Control<QComboBox>("cmbZoom")->currentIndex(), 3);
        QCOMPARE(level->form().zoom(), 3);

        QTest::mouseClick(level->Control<QRadioButton>("optBackground"), Qt::LeftButton);
        QCOMPARE(level->form().plane(), forms::LevelPlane::Background);
        QCOMPARE(level->Control<QLabel>("lblSize")->text(),
                 QString("3 x 2 tiles of 128x128, 384 x 256 pixels"));
        QCOMPARE(canvas->horizontalScrollBar()->maximum(), 0);  // 384 pixels fit
        QTRY_COMPARE(PixelsUnlikeTheForm(), 0);
    }

    void saveButton() {
        QTest::mouseClick(level->Control<QRadioButton>("optBackground"), Qt::LeftButton);
        const std::string path = *folder / "bg.png";
        dialogs->files = {path};
        QTest::mouseClick(level->Control<QPushButton>("cmdSave"), Qt::LeftButton);
        QCOMPARE(dialogs->shown.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(dialogs->shown[0].title),
                 QString("Save the level picture"));
        const ripper::testing::PngImage png =
            ripper::testing::ReadPng(ripper::testing::ReadWholeFile(path));
        QVERIFY(png.ok);
        QCOMPARE(png.width, 384u);
        QCOMPARE(png.height, 256u);

        // The Tiled map: the type chosen says which tiles.
        dialogs->shown.clear();
        dialogs->files = {*folder / "level.tmx"};
        dialogs->filters = {1};
        QTest::mouseClick(level->Control<QPushButton>("cmdSaveTiled"), Qt::LeftButton);
        QCOMPARE(dialogs->shown.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(dialogs->shown[0].title),
                 QString("Save the level as a Tiled map"));
        for (const char* name : {"level.tmx", "level_blocks.tsx", "level_blocks.png"})
            QVERIFY2(!ripper::testing::ReadWholeFile(*folder / name).empty(), name);
    }
};

QTEST_MAIN(LevelWindowTest)
#include "level_window_test.moc"
