// The main window's behaviour on a stand-in view, with the load dialog driven through the load
// form and the other dialogs answered by the scripted backend.
#include "forms/main_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "fake_views.h"
#include "levelart/load_sequence.h"
#include "platform/scripted_dialogs.h"
#include "raster/bitmap.h"
#include "support/command_line.h"
#include "support/sample_folder.h"
#include "tiles/compositor.h"

namespace ripper::forms {
namespace {

using levelart::LoadAs;
using platform::ScriptedDialogs;
using ripper::testing::FakeLoadView;
using ripper::testing::FakeMainView;
using Pixels = std::vector<std::uint32_t>;

// The packed colour of every pixel in the w x h corner of a bitmap.
Pixels Corner(const raster::cBitMap& bitmap, int w, int h) {
    Pixels pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t r, g, b, a;
            pixels.push_back(static_cast<std::uint32_t>(bitmap.GetPixel(x, y, r, g, b, a)));
        }
    return pixels;
}

// The same corner of a surface.
Pixels Corner(platform::HDC surface, int w, int h) {
    Pixels pixels;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) pixels.push_back(platform::GetTargetPixel(surface, x, y));
    return pixels;
}

// A bitmap of that size drawn on its own, from black.
Pixels Drawn(int width, int height, const std::function<void(raster::cBitMap&)>& draw) {
    raster::cBitMap bitmap;
    bitmap.MakeNew(height, width, 24);
    draw(bitmap);
    return Corner(bitmap, width, height);
}

bool AllBlack(const Pixels& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == 0; });
}

std::uint32_t Packed(const levelart::PalColor& c) { return c.R + 256u * c.G + 65536u * c.B; }

class MainFormTest : public ::testing::Test {
protected:
    std::string Sample(LoadAs kind) const { return folder.Sample(kind); }

    // Makes the form and runs its start-up, with `user` acting in the load dialog.
    void Start(const std::function<void(LoadForm&, FakeLoadView&)>& user) {
        view.onLoadDialog = [this, user] {
            FakeLoadView dialog;
            LoadForm load(*vars, dialog);
            load.Form_Load();
            user(load, dialog);
        };
        form = std::make_unique<MainForm>(*vars, view);
        form->Form_Load();
    }

    // Starts with a sample of that kind loaded in the load dialog.
    void StartWith(LoadAs kind) {
        Start([&](LoadForm& load, FakeLoadView& dialog) {
            dialog.file = Sample(kind);
            dialog.kind = levelart::ItemText(kind);
            load.cmdLoad_Click();
            ASSERT_EQ(dialog.closed, true);
        });
    }

    Pixels Swatches() const { return {view.swatches.begin(), view.swatches.end()}; }

    ripper::testing::SampleFolder folder;
    std::unique_ptr<levelart::ModVars> vars = std::make_unique<levelart::ModVars>();
    ScriptedDialogs dialogs;
    platform::ScopedDialogs scope{dialogs};
    FakeMainView view;
    std::unique_ptr<MainForm> form;
};

TEST_F(MainFormTest, StartUpShowsTheLoadDialogThenMakesBlackPreviews) {
    bool previewsDuringTheDialog = true;
    Start([&](LoadForm& load, FakeLoadView&) {
        previewsDuringTheDialog = form->bmp16x16() || form->bmp128x128() || form->bmp256x256();
        load.cmdCancel_Click();
    });
    EXPECT_EQ(view.loadDialogs, 1);
    EXPECT_FALSE(previewsDuringTheDialog);
    struct Preview {
        const raster::cBitMap* bitmap;
        int width, height;
    } const previews[] = {{form->bmp16x16(), 64, 128},
                          {form->bmp128x128(), 128, 128},
                          {form->bmp256x256(), 256, 256}};
    for (const Preview& p : previews) {
        ASSERT_NE(p.bitmap, nullptr);
        EXPECT_EQ(p.bitmap->Width(), p.width);
        EXPECT_EQ(p.bitmap->Height(), p.height);
        EXPECT_EQ(p.bitmap->bmi().bmiHeader.biBitCount, 24);
        EXPECT_TRUE(AllBlack(Corner(*p.bitmap, p.width, p.height)));
    }
    EXPECT_EQ(view.repaints, (std::array<int, 3>{0, 0, 0}));
    EXPECT_TRUE(AllBlack(Corner(view.surfaces[2], 257, 241)));
}

TEST_F(MainFormTest, ScrollBarsDrawNothingBeforeTheStartUp) {
    form = std::make_unique<MainForm>(*vars, view);
    form->VScroll2_Change(3);
    form->VScroll3_Change(3);
    form->VScroll1_Change(3);
    EXPECT_EQ(view.repaints, (std::array<int, 3>{0, 0, 0}));
}

// Each scroll bar draws its tiles with the compositor into its preview and presents the whole
// preview on its picture box, and only there.
TEST_F(MainFormTest, ScrollBarsDrawAndPresentTheirTiles) {
    using Change = void (MainForm::*)(int);
    using Draw = std::function<void(const tiles::Compositor&, raster::cBitMap&, int)>;
    struct Case {
        const char* name;
        LoadAs kind;
        Change change;
        int value;
        Picture box;
        int width, height;  // of the preview
        Draw draw;
    } const cases[] = {
        {"VScroll2", LoadAs::Sonic2, &MainForm::VScroll2_Change, 40, Picture::Picture1, 64, 128,
         [](const tiles::Compositor& c, raster::cBitMap& b, int v) {
             for (int i = 0; i < 9; ++i)
                 c.WriteTile16x16(b, std::int16_t(v + i), 0, std::int16_t(17 * i), 0);
         }},
        {"VScroll3", LoadAs::Sonic2, &MainForm::VScroll3_Change, 5, Picture::Picture2, 128, 128,
         [](const tiles::Compositor& c, raster::cBitMap& b, int v) {
             c.WriteTile128x128(b, std::int16_t(v), 0, 0);
         }},
        {"VScroll1", LoadAs::Sonic1, &MainForm::VScroll1_Change, 9, Picture::Picture3, 256, 256,
         [](const tiles::Compositor& c, raster::cBitMap& b, int v) {
             c.WriteTile256x256(b, std::int16_t(v), 0, 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        form.reset();  // before the tables it reads
        vars = std::make_unique<levelart::ModVars>();
        view.repaints = {};
        StartWith(c.kind);
        const tiles::Compositor compositor(vars->art);
        (form.get()->*c.change)(c.value);

        const Pixels expected =
            Drawn(c.width, c.height, [&](raster::cBitMap& b) { c.draw(compositor, b, c.value); });
        ASSERT_FALSE(AllBlack(expected));  // the sample has art there
        const raster::cBitMap* preview = c.box == Picture::Picture1   ? form->bmp16x16()
                                         : c.box == Picture::Picture2 ? form->bmp128x128()
                                                                      : form->bmp256x256();
        EXPECT_EQ(Corner(*preview, c.width, c.height), expected);

        // The box shows what fits of the preview and stays black past it.
        const platform::HDC surface = view.surfaces[FakeMainView::Slot(c.box)];
        const platform::TargetView shown = platform::ViewTarget(surface);
        ASSERT_GT(shown.width, c.width);
        const int h = std::min(c.height, shown.height);
        EXPECT_EQ(Corner(surface, c.width, h), Corner(*preview, c.width, h));
        EXPECT_EQ(platform::GetTargetPixel(surface, c.width, 0), 0u);
        std::array<int, 3> repaints{};
        repaints[FakeMainView::Slot(c.box)] = 1;
        EXPECT_EQ(view.repaints, repaints);
    }
}

// At the end of the 16x16 table the preview shows the tiles there are, and black in the places
// of tiles past 1023, even where an earlier position had drawn a tile.
TEST_F(MainFormTest, TheLastPositionsOfThe16x16Column) {
    StartWith(LoadAs::Sonic2);
    const tiles::Compositor compositor(vars->art);
    auto column = [&](int value) {
        return Drawn(64, 128, [&](raster::cBitMap& b) {
            for (int i = 0; i < 9 && value + i < levelart::kTiles16x16; ++i)
                compositor.WriteTile16x16(b, std::int16_t(value + i), 0, std::int16_t(17 * i), 0);
        });
    };
    form->VScroll2_Change(1015);
    EXPECT_EQ(Corner(*form->bmp16x16(), 64, 128), column(1015));
    // Tile 1020 lies where 1019's column has no tile: the check below would miss a stale one
    // if it were black.
    const Pixels full = column(1015);
    ASSERT_FALSE(AllBlack(Pixels(full.begin() + 5 * 17 * 64, full.begin() + (5 * 17 + 16) * 64)));

    form->VScroll2_Change(1019);
    EXPECT_EQ(Corner(*form->bmp16x16(), 64, 128), column(1019));
    EXPECT_EQ(Corner(view.surfaces[0], 64, 128), column(1019));
    EXPECT_EQ(view.repaints[0], 2);
}

TEST_F(MainFormTest, SwatchesShowThePaletteFromTheStartAndAfterEveryLoad) {
    vars->art.Pallete[2][5] = {1, 2, 3};
    Start([](LoadForm& load, FakeLoadView&) { load.cmdCancel_Click(); });
    Pixels expected(64, 0);
    expected[2 * 16 + 5] = 0x030201;
    EXPECT_EQ(Swatches(), expected);

    // A load from the button repaints them through the palette signal; the previews stay.
    form->VScroll3_Change(4);
    const Pixels preview = Corner(*form->bmp128x128(), 128, 128);
    view.onLoadDialog = [&] {
        FakeLoadView dialog;
        LoadForm load(*vars, dialog);
        load.Form_Load();
        dialog.file = Sample(LoadAs::Sonic2);
        dialog.kind = "Sonic 2 Save State";
        load.cmdLoad_Click();
    };
    form->cmdLoad_Click();
    EXPECT_EQ(view.loadDialogs, 2);
    ASSERT_EQ(vars->context.Kind, LoadAs::Sonic2);
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(view.swatches[n], Packed(vars->art.Pallete[n / 16][n % 16])) << n;
    EXPECT_NE(Swatches(), Pixels(64, 0));
    EXPECT_EQ(view.repaints, (std::array<int, 3>{0, 1, 0}));
    EXPECT_EQ(Corner(*form->bmp128x128(), 128, 128), preview);

    // A gone form no longer answers the signal.
    form.reset();
    const int calls = view.swatchCalls;
    vars->PalleteChanged.Raise();
    EXPECT_EQ(view.swatchCalls, calls);
}

// The colour command sets colour 0 of every line: swatches 0, 16, 32 and 48, and nothing else.
TEST_F(MainFormTest, TheFirstColumnColour) {
    StartWith(LoadAs::Sonic2);
    form->VScroll3_Change(5);
    // The sample's 16x16 tile 256 is colour 0 of line 0 all over.
    form->VScroll2_Change(256);
    const Pixels before = Swatches();
    const levelart::PalleteTable pallete = vars->art.Pallete;

    dialogs.colors = {{0x000000FF, false}};
    form->Command1_Click();
    EXPECT_EQ(Swatches(), before);
    EXPECT_TRUE(vars->art.Pallete == pallete);
    EXPECT_EQ(dialogs.shown.back().kind, ScriptedDialogs::Kind::ChooseColor);

    struct Case {
        std::uint32_t color;
        levelart::PalColor expected;
    } const cases[] = {{0x00336699, {0x99, 0x66, 0x33}}, {0x0000FF80, {0x80, 0xFF, 0x00}}};
    for (const Case& c : cases) {
        dialogs.colors = {{c.color, true}};
        form->Command1_Click();
        for (int n = 0; n < 64; ++n)
            EXPECT_EQ(view.swatches[n], n % 16 == 0 ? c.color : before[n]) << n;
        for (int line = 0; line < 4; ++line) {
            EXPECT_EQ(vars->art.Pallete[line][0], c.expected) << line;
            for (int entry = 1; entry < 16; ++entry)
                EXPECT_EQ(vars->art.Pallete[line][entry], pallete[line][entry]);
        }
    }
    EXPECT_EQ(view.repaints, (std::array<int, 3>{1, 1, 0}));  // the previews are not redrawn

    // The next drawing shows the new colour: nothing drawn before the change is reused.
    form->VScroll2_Change(256);
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    form->bmp16x16()->GetPixel(5, 5, r, g, b, a);
    EXPECT_EQ((levelart::PalColor{r, g, b}), cases[1].expected);
}

// The three dump commands write the sheets ripper-cli writes, byte for byte.
TEST_F(MainFormTest, DumpCommandsWriteWhatRipperCliWrites) {
    struct Case {
        LoadAs kind;
        const char* cliKind;
        void (MainForm::*click)();
        std::vector<std::string> files;  // the window's, then ripper-cli's
    } const cases[] = {
        {LoadAs::Sonic2, "sonic2", &MainForm::cmdSave16x16_Click, {"tiles16x16.bmp"}},
        {LoadAs::Sonic2,
         "sonic2",
         &MainForm::cmdSave128x128_Click,
         {"tiles128x128_1.bmp", "tiles128x128_2.bmp"}},
        {LoadAs::Sonic1,
         "sonic1",
         &MainForm::cmd256x256_Click,
         {"tiles256x256_1.bmp", "tiles256x256_2.bmp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files[0]);
        form.reset();
        vars = std::make_unique<levelart::ModVars>();
        StartWith(c.kind);
        const std::string window = folder / ("window-" + std::string(c.cliKind));
        const std::string cli = folder / ("cli-" + std::string(c.cliKind));
        dialogs.files.clear();
        for (const std::string& file : c.files) dialogs.files.push_back(window + "-" + file);
        (form.get()->*c.click)();
        EXPECT_TRUE(dialogs.files.empty());

        const auto run =
            ripper::testing::RunProgram(folder, "--kind " + std::string(c.cliKind) + " --out '" +
                                                    cli + "' '" + Sample(c.kind) + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        for (const std::string& file : c.files) {
            const auto written = ripper::testing::ReadWholeFile(window + "-" + file);
            EXPECT_FALSE(written.empty()) << file;
            EXPECT_TRUE(written == ripper::testing::ReadWholeFile(cli + "/" + file)) << file;
        }
    }
}

TEST_F(MainFormTest, AboutShowsTheAboutBox) {
    Start([](LoadForm& load, FakeLoadView&) { load.cmdCancel_Click(); });
    form->cmdAbout_Click();
    EXPECT_EQ(view.aboutBoxes, 1);
    EXPECT_EQ(view.loadDialogs, 1);
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace ripper::forms
