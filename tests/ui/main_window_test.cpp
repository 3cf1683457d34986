// The main window on real widgets, offscreen, with the dialogs answered by the scripted backend:
// its controls against the control table, the controls reaching the main form, and the picture
// boxes and swatches painting what the form gave them. What the form does is tested in
// tests/forms.
#include "ui/main_window.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <memory>

#include "forms/form_table.h"
#include "forms/load_form.h"
#include "support/level_state.h"
#include "support/sample_folder.h"
#include "table_check.h"
#include "testing/scripted_dialogs.h"
#include "tiles/compositor.h"
#include "ui/about_box.h"
#include "ui/level_window.h"
#include "ui/load_dialog.h"

using namespace ripper;
using levelart::LoadAs;
using platform::ScriptedDialogs;

namespace {

// What a widget shows on screen, as 0x00RRGGBB pixels, top row first.
std::vector<std::uint32_t> Painted(QWidget* widget) {
    const QImage image = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) pixels.push_back(image.pixel(x, y) & 0xFFFFFFu);
    return pixels;
}

// A picture box's surface, in the same form.
std::vector<std::uint32_t> Surface(ui::PictureBox* box) {
    const platform::TargetView view = platform::ViewTarget(box->hDC());
    std::vector<std::uint32_t> pixels;
    for (std::uint32_t pixel : view.pixels) pixels.push_back(pixel & 0xFFFFFFu);
    return pixels;
}

bool AllBlack(const std::vector<std::uint32_t>& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == 0; });
}

// Collects what a widget is asked to repaint. (A scroll bar lies one pixel over its picture
// box, so the box gets a sliver of a paint event whenever the bar is redrawn.)
class RepaintWatch : public QObject {
public:
    explicit RepaintWatch(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    bool Whole() const { return (QRegion(widget_->rect()) - repainted).isEmpty(); }
    QRegion repainted;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) repainted += static_cast<QPaintEvent*>(event)->region();
        return false;
    }

private:
    QWidget* widget_;
};

std::uint32_t Packed(const levelart::PalColor& c) { return c.R + 256u * c.G + 65536u * c.B; }

// Runs `act`, which should open a context menu, and returns the menu's captions. The item
// `choose` is chosen, by the keyboard; without one the menu is left with Escape.
QStringList MenuOpenedBy(const std::function<void()>& act, const QString& choose = {}) {
    QStringList captions;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        QAction* chosen = nullptr;
        for (QAction* action : menu->actions()) {
            captions << action->text();
            if (action->text() == choose) chosen = action;
        }
        if (chosen) menu->setActiveAction(chosen);
        QTest::keyClick(menu, chosen ? Qt::Key_Return : Qt::Key_Escape);
    });
    act();
    QApplication::processEvents();  // when no menu was opened, the check above finds none
    return captions;
}

// Calls `answer` with the modal window of that type once it is shown, asking again every few
// milliseconds until then or until the watch is gone.
template <typename Window>
class ModalWatch {
public:
    explicit ModalWatch(std::function<void(Window*)> answer) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, answer] {
            if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget())) {
                timer_.stop();
                answered = true;
                answer(window);
            }
        });
        timer_.start();
    }
    bool answered = false;

private:
    QTimer timer_;
};

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<ripper::testing::SampleFolder> folder;
    std::unique_ptr<levelart::ModVars> vars;
    std::unique_ptr<ScriptedDialogs> dialogs;
    std::unique_ptr<platform::ScopedDialogs> scope;
    std::unique_ptr<ui::frmMain> window;

    std::string Sample(LoadAs kind) { return folder->Sample(kind); }

    // Starts the window as the program does, answering the load dialog with `answer`.
    void Start(const std::function<void(ui::frmLoad*)>& answer) {
        window = std::make_unique<ui::frmMain>(*vars);
        bool answered = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<ui::frmLoad*>(QApplication::activeModalWidget());
            QVERIFY(dialog != nullptr);
            QVERIFY(!window->isVisible());  // the load dialog comes before the window
            answered = true;
            answer(dialog);
        });
        window->Form_Load();
        QVERIFY(answered);
        window->show();
    }

    void LoadSample(LoadAs kind) {
        Start([&](ui::frmLoad* dialog) {
            dialog->txtFile->setText(QString::fromStdString(Sample(kind)));
            dialog->cmbLoadAs->setCurrentIndex(static_cast<int>(kind));
            QTest::mouseClick(dialog->cmdLoad, Qt::LeftButton);
        });
    }

    // Checks that every swatch paints its fill colour inside a one-pixel black border.
    void CheckSwatchesPainted() {
        for (ui::SwatchShape* swatch : window->shpPallete) {
            const QImage image = swatch->grab().toImage();
            const std::uint32_t fill = swatch->fillColor();
            const QRgb inside = qRgb(fill & 0xFF, (fill >> 8) & 0xFF, (fill >> 16) & 0xFF);
            QCOMPARE(image.size(), QSize(17, 17));
            for (int y = 0; y < 17; ++y)
                for (int x = 0; x < 17; ++x) {
                    const bool border = x == 0 || y == 0 || x == 16 || y == 16;
                    QCOMPARE(image.pixel(x, y), border ? qRgb(0, 0, 0) : inside);
                }
        }
    }

private slots:
    void init() {
        folder = std::make_unique<ripper::testing::SampleFolder>();
        vars = std::make_unique<levelart::ModVars>();
        dialogs = std::make_unique<ScriptedDialogs>();
        scope = std::make_unique<platform::ScopedDialogs>(*dialogs);
    }
    void cleanup() {
        window.reset();
        scope.reset();
    }

    void cancelledStartOpensABlackWindow() {
        Start([](ui::frmLoad* dialog) { QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton); });
        QVERIFY(window->isVisible());
        for (ui::SwatchShape* swatch : window->shpPallete) QCOMPARE(swatch->fillColor(), 0u);
        CheckSwatchesPainted();
        for (QScrollBar* bar : {window->VScroll1, window->VScroll2, window->VScroll3})
            QCOMPARE(bar->value(), 0);
        for (ui::PictureBox* box : {window->Picture1, window->Picture2, window->Picture3})
            QVERIFY(AllBlack(Painted(box)));
    }

    void controlsMatchTheTable() {
        window = std::make_unique<ui::frmMain>(*vars);
        ripper::testing::CheckAgainstTable(window.get(), forms::MainTable());
        QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        ripper::testing::CheckTabWalk(window.get(), forms::MainTable());
    }

    // A load in the dialog reaches the swatches through the palette signal, and so does a load
    // from the button; the swatches paint what they are given.
    void swatchesFollowEveryLoad() {
        LoadSample(LoadAs::Sonic2);
        for (int n = 0; n < 64; ++n)
            QCOMPARE(window->shpPallete[n]->fillColor(), Packed(vars->art.Pallete[n / 16][n % 16]));
        CheckSwatchesPainted();

        const std::string path = Sample(LoadAs::Sonic3);
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<ui::frmLoad*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            QCOMPARE(dialog->txtFile->text().toStdString(), Sample(LoadAs::Sonic2));
            dialog->txtFile->setText(QString::fromStdString(path));
            dialog->cmbLoadAs->setCurrentIndex(2);
            QTest::mouseClick(dialog->cmdLoad, Qt::LeftButton);
        });
        vars->art.Pallete[1][3] = {1, 2, 3};  // the load puts the sample's colour back
        QTest::mouseClick(window->cmdLoad, Qt::LeftButton);
        QCOMPARE(vars->context.SaveStatePath, path);
        QCOMPARE(window->shpPallete[19]->fillColor(), Packed(vars->art.Pallete[1][3]));
        QVERIFY(window->shpPallete[19]->fillColor() != 0x030201u);
    }

    // A load shows its art at once: before any scroll bar moves, each picture box shows the
    // tiles at its scroll bar, as the compositor draws them; the title names the file.
    void aLoadShowsItsArtBeforeAnyScroll() {
        LoadSample(LoadAs::Sonic2);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const tiles::Compositor compositor(vars->art);
        raster::cBitMap column, tile;
        QVERIFY(column.MakeNew(128, 64, 24).ok());
        QVERIFY(tile.MakeNew(128, 128, 24).ok());
        for (int i = 0; i < 9; ++i)
            compositor.WriteTile16x16(column, std::int16_t(i), 0, std::int16_t(17 * i), 0);
        compositor.WriteTile128x128(tile, 0, 0, 0);
        const struct {
            ui::PictureBox* box;
            const raster::cBitMap& drawn;
        } cases[] = {{window->Picture1, column}, {window->Picture2, tile}};
        for (const auto& c : cases) {
            const std::vector<std::uint32_t> shown = Painted(c.box);
            QVERIFY(!AllBlack(shown));
            for (int y = 0; y < c.drawn.Height(); ++y)
                for (int x = 0; x < c.drawn.Width(); ++x) {
                    std::uint8_t r, g, b, a;
                    c.drawn.GetPixel(x, y, r, g, b, a);
                    QCOMPARE(shown[static_cast<std::size_t>(y) * c.box->width() + x],
                             std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b);
                }
        }
        QCOMPARE(window->windowTitle(),
                 QString::fromStdString("Kestova Ripping Tool - sample-sonic2.gs0 (Gens)"));
    }

    // A save state dropped onto the window opens the load dialog with its path and its kind.
    void aDroppedFileOpensTheLoadDialog() {
        Start([](ui::frmLoad* dialog) { dialog->reject(); });
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(QString::fromStdString(Sample(LoadAs::Sonic3)))});
        QString file, kind;
        ModalWatch<ui::frmLoad> watch([&](ui::frmLoad* dialog) {
            file = dialog->txtFile->text();
            kind = dialog->cmbLoadAs->currentText();
            dialog->reject();
        });
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window.get(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, {});
        QApplication::sendEvent(window.get(), &drop);
        QVERIFY(watch.answered);
        QCOMPARE(file.toStdString(), Sample(LoadAs::Sonic3));
        QCOMPARE(kind, QString("Sonic 3 Save State"));
    }

    // Each scroll bar reaches its preview, whose picture box is repainted with its surface as
    // it stands.
    void scrollBarsRepaintTheirPictureBoxes() {
        // Sonic 2 fills no 256x256 tiles: that preview shows its empty table.
        LoadSample(LoadAs::Sonic2);
        struct Case {
            QScrollBar* bar;
            int value;
            ui::PictureBox* box;
            bool filled;
        } const cases[] = {{window->VScroll2, 40, window->Picture1, true},
                           {window->VScroll3, 5, window->Picture2, true},
                           {window->VScroll1, 9, window->Picture3, false}};
        for (const Case& c : cases) {
            std::vector<std::vector<std::uint32_t>> others;
            for (const Case& o : cases)
                if (o.box != c.box) others.push_back(Painted(o.box));
            QApplication::processEvents();  // what was due before
            const RepaintWatch watch(c.box);
            c.bar->setValue(c.value);
            QTRY_VERIFY(watch.Whole());
            qDebug() << c.bar->objectName()
                     << watch.repainted;  // the box is repainted on screen, not only drawn
            const std::vector<std::uint32_t> shown = Painted(c.box);
            QVERIFY2(AllBlack(shown) != c.filled, qPrintable(c.bar->objectName()));
            QVERIFY(shown == Surface(c.box));
            std::size_t k = 0;
            for (const Case& o : cases)
                if (o.box != c.box) QVERIFY(Painted(o.box) == others[k++]);
        }
    }

    // The colour button and the three dump buttons reach their commands: with nothing loaded,
    // each says that its own table is empty.
    void buttonsReachTheirCommands() {
        Start([](ui::frmLoad* dialog) { dialog->reject(); });
        dialogs->colors = {{0x00336699, true}};
        QTest::mouseClick(window->Command1, Qt::LeftButton);
        QCOMPARE(window->shpPallete[32]->fillColor(), 0x00336699u);

        struct Case {
            QPushButton* button;
            const char* size;
        } const cases[] = {{window->cmdSave16x16, "16x16"},
                           {window->cmdSave128x128, "128x128"},
                           {window->cmd256x256, "256x256"}};
        for (const Case& c : cases) {
            dialogs->shown.clear();
            QTest::mouseClick(c.button, Qt::LeftButton);
            QCOMPARE(dialogs->shown.size(), 1u);
            QCOMPARE(
                dialogs->shown[0].text,
                std::string("The ") + c.size + " tile table is empty: there is no sheet to save.");
        }
    }

    void aboutCommand() {
        Start([](ui::frmLoad* dialog) { dialog->reject(); });
        bool shown = false;
        QTimer::singleShot(0, [&] {
            auto* about = qobject_cast<ui::frmAbout*>(QApplication::activeModalWidget());
            QVERIFY(about);
            shown = true;
            QTest::mouseClick(about->Command1, Qt::LeftButton);
        });
        QTest::mouseClick(window->cmdAbout, Qt::LeftButton);
        QVERIFY(shown);
    }

    // Right clicks and the context-menu key open the form's menus on the swatches and the
    // previews, and on no other control.
    void contextMenusOnTheirControls() {
        Start([](ui::frmLoad* dialog) { dialog->reject(); });
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const QStringList preview = {"Save this tile as PNG...", "Copy to clipboard"};
        const QStringList palette = {"Save palette...", "Use the screen's palette (CRAM)",
                                     "Use the underwater palette"};
        // The context-menu key opens the menu of the preview that has the focus. The platform
        // turns the key into a keyboard context-menu event for the focus widget (the offscreen
        // one does not, so the test sends that event).
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        window->Picture2->setFocus();
        QCOMPARE(QApplication::focusWidget(), window->Picture2);
        QCOMPARE(MenuOpenedBy([&] {
                     const QPoint middle = window->Picture2->rect().center();
                     QContextMenuEvent key(QContextMenuEvent::Keyboard, middle,
                                           window->Picture2->mapToGlobal(middle));
                     QApplication::sendEvent(QApplication::focusWidget(), &key);
                 }),
                 preview);
        const auto rightClick = [&](QWidget* widget) {
            return [this, widget] {
                QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                                  widget->mapTo(window.get(), QPoint(5, 5)));
            };
        };
        QCOMPARE(MenuOpenedBy(rightClick(window->Picture1)), preview);
        QCOMPARE(MenuOpenedBy(rightClick(window->Picture2)), preview);
        QCOMPARE(MenuOpenedBy(rightClick(window->Picture3)), preview + QStringList{"Level..."});
        for (int n : {0, 17, 63})
            QCOMPARE(MenuOpenedBy(rightClick(window->shpPallete[n])), palette);
        for (QWidget* other : std::initializer_list<QWidget*>{window->cmdLoad, window->cmdAbout,
                                                              window->cmd256x256, window->Command1})
            QCOMPARE(MenuOpenedBy(rightClick(other)), QStringList{});

        QVERIFY(dialogs->shown.empty());  // every menu was left without a choice
        ripper::testing::CheckAgainstTable(window.get(), forms::MainTable());
    }

    // "Copy to clipboard" puts the preview, as drawn, on the clipboard.
    void copyToClipboard() {
        LoadSample(LoadAs::Sonic1);
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->VScroll1->setValue(9);
        QGuiApplication::clipboard()->clear();
        MenuOpenedBy(
            [&] {
                QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                                  window->Picture3->mapTo(window.get(), QPoint(9, 9)));
            },
            "Copy to clipboard");
        const QImage image = QGuiApplication::clipboard()->image();
        QCOMPARE(image.size(), QSize(256, 256));
        const raster::cBitMap& preview = *window->form().bmp256x256();
        int differ = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                std::uint8_t r, g, b, a;
                preview.GetPixel(x, y, r, g, b, a);
                differ += image.pixel(x, y) != qRgb(r, g, b);
            }
        QCOMPARE(differ, 0);
    }

    // "Level..." opens the level window, modally, over the main window: 960 x 640, or as much
    // of it as the screen has room for (800 x 600 offscreen), inside that room.
    void levelFromThe256x256Preview() {
        Start([](ui::frmLoad* dialog) { dialog->reject(); });
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        const std::string state = folder->Write(
            "level.gs0", ripper::testing::Sonic2StateWithLayout({2, 1, {1, 2}}, {1, 1, {3}}));
        QVERIFY(forms::LoadSaveState(*vars, state, "Sonic 2 Save State"));
        ModalWatch<ui::frmLevel> watch([&](ui::frmLevel* level) {
            QCOMPARE(level->windowTitle(), QString("Level"));
            QCOMPARE(level->parentWidget(), window.get());
            QVERIFY(level->isVisible());
            QCOMPARE(level->form().PictureWidth(), 256);
            const QRect room = window->screen()->availableGeometry();
            QVERIFY(room.contains(level->frameGeometry()));
            const QSize frame = level->frameGeometry().size() - level->size();
            QCOMPARE(level->size(), QSize(960, 640).boundedTo(room.size() - frame));
            level->reject();
        });
        MenuOpenedBy(
            [&] {
                QTest::mouseClick(window->windowHandle(), Qt::RightButton, {},
                                  window->Picture3->mapTo(window.get(), QPoint(9, 9)));
            },
            "Level...");
        QVERIFY(watch.answered);
        QVERIFY(dialogs->shown.empty());
    }

    void aDraggedThumbRedrawsOnceOnRelease() {
        Start([](ui::frmLoad* dialog) { dialog->reject(); });
        QSignalSpy changes(window->VScroll1, &QScrollBar::valueChanged);
        window->VScroll1->setSliderDown(true);
        for (int v = 1; v <= 5; ++v) window->VScroll1->setSliderPosition(v);
        QCOMPARE(changes.count(), 0);
        window->VScroll1->setSliderDown(false);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(window->VScroll1->value(), 5);
    }
};

QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
