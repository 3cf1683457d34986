// The main window on real widgets, offscreen, with the dialogs answered by the scripted backend.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>

#include "levelart/load_sequence.h"
#include "platform/files.h"
#include "platform/scripted_dialogs.h"
#include "raster/bitmap.h"
#include "sample_art.h"
#include "support/sample_folder.h"
#include "tiles/compositor.h"
#include "ui/about_box.h"
#include "ui/load_dialog.h"
#include "ui/main_window.h"

using namespace ripper;
using levelart::LoadAs;
using platform::ScriptedDialogs;

namespace {

// The packed colour of every pixel of a picture box's surface in a w x h corner.
std::vector<std::uint32_t> Shown(ui::PictureBox* box, int w, int h) {
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(platform::GetTargetPixel(box->hDC(), x, y));
    return pixels;
}

// The same corner of a bitmap drawn on its own by the compositor.
template <typename Draw>
std::vector<std::uint32_t> Drawn(int bw, int bh, int w, int h, Draw draw) {
    raster::cBitMap bitmap;
    bitmap.MakeNew(bh, bw, 24);
    draw(bitmap);
    std::vector<std::uint32_t> pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t r, g, b, a;
            pixels.push_back(static_cast<std::uint32_t>(bitmap.GetPixel(x, y, r, g, b, a)));
        }
    return pixels;
}

bool AllBlack(const std::vector<std::uint32_t>& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == 0; });
}

std::uint32_t Packed(const levelart::PalColor& c) { return c.R + 256u * c.G + 65536u * c.B; }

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
        QCOMPARE(window->windowTitle(), QString("Kestova Ripping Tool"));
        for (ui::SwatchShape* swatch : window->shpPallete) QCOMPARE(swatch->fillColor(), 0u);
        for (QScrollBar* bar : {window->VScroll1, window->VScroll2, window->VScroll3})
            QCOMPARE(bar->value(), 0);
        QVERIFY(AllBlack(Shown(window->Picture1, 89, 129)));
        QVERIFY(AllBlack(Shown(window->Picture3, 257, 241)));
        QCOMPARE(window->form().bmp16x16()->Width(), 64);
        QCOMPARE(window->form().bmp16x16()->Height(), 128);
        QCOMPARE(window->form().bmp128x128()->Width(), 128);
        QCOMPARE(window->form().bmp256x256()->Height(), 256);
        // Moving a scroll bar draws tiles of the empty tables: black.
        window->VScroll3->setValue(7);
        QVERIFY(AllBlack(Shown(window->Picture2, 129, 129)));
    }

    void aLoadRepaintsTheSwatchesButNotThePreviews() {
        LoadSample(LoadAs::Sonic2);
        for (int n = 0; n < 64; ++n)
            QCOMPARE(window->shpPallete[n]->fillColor(), Packed(vars->art.Pallete[n / 16][n % 16]));
        QVERIFY(AllBlack(Shown(window->Picture2, 128, 128)));  // nothing drawn yet

        window->VScroll3->setValue(5);
        const auto sonic2 = Shown(window->Picture2, 128, 128);
        QVERIFY(!AllBlack(sonic2));
        // A second load from the button: swatches at once, preview unchanged.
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
        QVERIFY(Shown(window->Picture2, 128, 128) == sonic2);
    }

    void previewsShowTheCompositorsPixels() {
        LoadSample(LoadAs::Sonic1);
        const tiles::Compositor compositor(vars->art);
        window->VScroll1->setValue(9);
        QVERIFY(Shown(window->Picture3, 256, 241) ==
                Drawn(256, 256, 256, 241,
                      [&](raster::cBitMap& b) { compositor.WriteTile256x256(b, 9, 0, 0); }));
        QCOMPARE(platform::GetTargetPixel(window->Picture3->hDC(), 256, 0), 0u);  // past the tile
        window->VScroll3->setValue(255);
        QVERIFY(Shown(window->Picture2, 128, 128) ==
                Drawn(128, 128, 128, 128,
                      [&](raster::cBitMap& b) { compositor.WriteTile128x128(b, 255, 0, 0); }));
        window->VScroll2->setValue(40);
        QVERIFY(Shown(window->Picture1, 64, 128) ==
                Drawn(64, 128, 64, 128, [&](raster::cBitMap& b) {
                    for (int i = 0; i < 9; ++i) compositor.WriteTile16x16(b, 40 + i, 0, 17 * i, 0);
                }));
    }

    void theLastTilesOfThe16x16Preview() {
        LoadSample(LoadAs::Sonic2);
        const tiles::Compositor compositor(vars->art);
        for (int value : {1015, 1019}) {
            window->VScroll2->setValue(value);
            const auto expected = Drawn(64, 128, 64, 128, [&](raster::cBitMap& b) {
                for (int i = 0; i < 9 && value + i < 1024; ++i)
                    compositor.WriteTile16x16(b, value + i, 0, 17 * i, 0);
            });
            QVERIFY2(Shown(window->Picture1, 64, 128) == expected, qPrintable(QString::number(value)));
        }
        QCOMPARE(window->VScroll2->maximum(), 1019);
    }

    void theFirstColumnColour() {
        LoadSample(LoadAs::Sonic2);
        std::vector<std::uint32_t> before;
        for (auto* swatch : window->shpPallete) before.push_back(swatch->fillColor());
        dialogs->colors = {{0x000000FF, false}};  // cancelled: nothing changes
        QTest::mouseClick(window->Command1, Qt::LeftButton);
        for (int n = 0; n < 64; ++n) QCOMPARE(window->shpPallete[n]->fillColor(), before[n]);

        dialogs->colors = {{0x00336699, true}};
        QTest::mouseClick(window->Command1, Qt::LeftButton);
        for (int n = 0; n < 64; ++n) {
            const std::uint32_t expected = n % 16 == 0 ? 0x00336699u : before[n];
            QCOMPARE(window->shpPallete[n]->fillColor(), expected);
        }
        QCOMPARE(vars->art.Pallete[3][0], (levelart::PalColor{0x99, 0x66, 0x33}));
    }

    void dumpCommandsWriteWhatRipperCliWrites() {
        LoadSample(LoadAs::Sonic2);
        dialogs->files = {*folder / "w16.bmp"};
        QTest::mouseClick(window->cmdSave16x16, Qt::LeftButton);
        dialogs->files = {*folder / "w128_1.bmp", *folder / "w128_2.bmp"};
        QTest::mouseClick(window->cmdSave128x128, Qt::LeftButton);

        const std::string cli = platform::ProgramFolder() + "/ripper-cli";
        const std::string out = *folder / "cli";
        const std::string command = "'" + cli + "' --kind sonic2 --out '" + out + "' '" +
                                    Sample(LoadAs::Sonic2) + "' >/dev/null 2>&1";
        QCOMPARE(std::system(command.c_str()), 0);
        QVERIFY(testing::ReadWholeFile(*folder / "w16.bmp") ==
                testing::ReadWholeFile(out + "/tiles16x16.bmp"));
        QVERIFY(testing::ReadWholeFile(*folder / "w128_1.bmp") ==
                testing::ReadWholeFile(out + "/tiles128x128_1.bmp"));
        QVERIFY(testing::ReadWholeFile(*folder / "w128_2.bmp") ==
                testing::ReadWholeFile(out + "/tiles128x128_2.bmp"));
        QCOMPARE(testing::ReadWholeFile(*folder / "w16.bmp").size(), size_t(785718));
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

    void geometryAndTabOrder() {
        Start([](ui::frmLoad* dialog) { dialog->reject(); });
        QCOMPARE(window->size(), QSize(8325 / 15, 4425 / 15));
        QVERIFY(!(window->windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
        struct Place {
            const char* name;
            int left, top, width, height;
        } const places[] = {
            {"cmdLoad", 6720, 4080, 1575, 255},      {"VScroll2", 1440, 2160, 255, 1935},
            {"Picture1", 120, 2160, 1335, 1935},     {"Picture2", 1800, 2160, 1935, 1935},
            {"VScroll3", 3720, 2160, 255, 1935},     {"cmdSave16x16", 120, 4080, 1575, 255},
            {"cmdSave128x128", 1800, 4080, 2175, 255}, {"Command1", 120, 1680, 3855, 255},
            {"cmdAbout", 5040, 4080, 1575, 255},     {"Picture3", 4080, 120, 3855, 3615},
            {"VScroll1", 7920, 120, 255, 3615},      {"cmd256x256", 4080, 3720, 4215, 255},
        };
        QStringList chain;
        for (const Place& p : places) {
            auto* w = window->findChild<QWidget*>(p.name);
            QVERIFY2(w, p.name);
            QCOMPARE(w->geometry(), QRect(p.left / 15, p.top / 15, p.width / 15, p.height / 15));
        }
        QWidget* w = window->cmdLoad;
        for (int i = 0; i < 12; ++i, w = w->nextInFocusChain()) {
            while (w->objectName().isEmpty() || w->objectName().startsWith("shp"))
                w = w->nextInFocusChain();
            chain << w->objectName();
        }
        QCOMPARE(chain, QStringList({"cmdLoad", "VScroll2", "Picture1", "Picture2", "VScroll3",
                                     "cmdSave16x16", "cmdSave128x128", "Command1", "cmdAbout",
                                     "Picture3", "VScroll1", "cmd256x256"}));
        QCOMPARE(window->cmdLoad->text(), QString("Load Save State"));
        QCOMPARE(window->Command1->text(),
                 QString("Set a color for the first column (on every row)"));
        QCOMPARE(window->cmd256x256->text(), QString("Dump 256x256 Tiles"));
        for (QScrollBar* bar : {window->VScroll1, window->VScroll3}) {
            QCOMPARE(bar->maximum(), 255);
            QCOMPARE(bar->singleStep(), 1);
            QCOMPARE(bar->pageStep(), 1);
            QVERIFY(!bar->hasTracking());
        }
        for (int n = 0; n < 64; ++n)
            QCOMPARE(window->shpPallete[n]->geometry(),
                     QRect((120 + 240 * (n % 16)) / 15, (240 + 360 * (n / 16)) / 15, 17, 17));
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
