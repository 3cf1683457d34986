// The main window's behaviour on a stand-in view, with the load dialog driven through the load
// form and the other dialogs answered by the scripted backend.
#include "forms/main_form.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "fake_views.h"
#include "levelart/decoders.h"
#include "levelart/load_sequence.h"
#include "platform/files.h"
#include "raster/bitmap.h"
#include "sample_art.h"
#include "support/command_line.h"
#include "support/png_image.h"
#include "support/sample_folder.h"
#include "testing/scripted_dialogs.h"
#include "testing/target_pixel.h"
#include "tiles/art_pictures.h"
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
    EXPECT_TRUE(bitmap.MakeNew(height, width, 24));
    draw(bitmap);
    return Corner(bitmap, width, height);
}

bool AllBlack(const Pixels& pixels) {
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t p) { return p == 0; });
}

std::uint32_t Packed(const levelart::PalColor& c) { return c.R + 256u * c.G + 65536u * c.B; }

// A PNG file's pixels through its palette, packed as R + 256 G + 65536 B.
Pixels PngColours(const ripper::testing::PngImage& png) {
    Pixels pixels;
    for (std::uint8_t index : png.indices) {
        const auto& rgb = png.palette.at(index);
        pixels.push_back(rgb[0] + 256u * rgb[1] + 65536u * rgb[2]);
    }
    return pixels;
}

// A BMP file's pixels in the same form, top row first.
Pixels BmpColours(const std::vector<std::uint8_t>& file) {
    const std::vector<std::uint8_t> bgr = ripper::testing::BmpPixelsTopDown(file);
    Pixels pixels;
    for (std::size_t i = 0; i + 2 < bgr.size(); i += 3)
        pixels.push_back(bgr[i + 2] + 256u * bgr[i + 1] + 65536u * bgr[i]);
    return pixels;
}

// The 64 colours of the tables as a PNG file's palette holds them.
std::vector<std::array<std::uint8_t, 3>> PngPalette(const levelart::PalleteTable& pallete) {
    std::vector<std::array<std::uint8_t, 3>> colours;
    for (const auto& line : pallete)
        for (const levelart::PalColor& c : line) colours.push_back({c.R, c.G, c.B});
    return colours;
}

ripper::testing::PngImage ReadPngFile(const std::string& path) {
    return ripper::testing::ReadPng(ripper::testing::ReadWholeFile(path));
}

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

    // Starts with a sample of that kind loaded in the load dialog; the repaints are counted
    // from after the start-up's own drawing of the previews.
    void StartWith(LoadAs kind) {
        Start([&](LoadForm& load, FakeLoadView& dialog) {
            dialog.file = Sample(kind);
            dialog.kind = levelart::ItemText(kind);
            load.cmdLoad_Click();
            ASSERT_EQ(dialog.closed, true);
        });
        view.repaints = {};
    }

    // What each preview shows when its scroll bar is at value, from the tables as they are.
    Pixels Expected(Picture box, int value) const {
        const tiles::Compositor compositor(vars->art);
        switch (box) {
            case Picture::Picture1:
                return Drawn(64, 128, [&](raster::cBitMap& b) {
                    for (int i = 0; i < 9; ++i)
                        compositor.WriteTile16x16(b, std::int16_t(value + i), 0,
                                                  std::int16_t(17 * i), 0);
                });
            case Picture::Picture2:
                return Drawn(128, 128, [&](raster::cBitMap& b) {
                    compositor.WriteTile128x128(b, std::int16_t(value), 0, 0);
                });
            case Picture::Picture3:
                break;
        }
        return Drawn(256, 256, [&](raster::cBitMap& b) {
            compositor.WriteTile256x256(b, std::int16_t(value), 0, 0);
        });
    }

    // The three previews as they are now.
    std::array<Pixels, 3> Previews() const {
        return {Corner(*form->bmp16x16(), 64, 128), Corner(*form->bmp128x128(), 128, 128),
                Corner(*form->bmp256x256(), 256, 256)};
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

// A load shows its art at once: at the start-up, each preview at scroll bar 0; after a later
// load, each at its scroll bar's value. A load that fails draws nothing new.
TEST_F(MainFormTest, AfterALoadThePreviewsShowTheirTilesBeforeAnyScroll) {
    Start([&](LoadForm& load, FakeLoadView& dialog) {
        dialog.file = Sample(LoadAs::Sonic2);
        dialog.kind = "Sonic 2 Save State";
        load.cmdLoad_Click();
    });
    EXPECT_EQ(view.repaints, (std::array<int, 3>{1, 1, 1}));
    for (Picture box : FakeMainView::kPictures) {
        const Pixels expected = Expected(box, 0);
        EXPECT_EQ(Previews()[FakeMainView::Slot(box)], expected);
        if (box != Picture::Picture3) {
            EXPECT_FALSE(AllBlack(expected));  // the sample's art
        }
    }

    form->VScroll2_Change(30);
    form->VScroll3_Change(7);
    form->VScroll1_Change(9);
    const std::string path = Sample(LoadAs::Sonic1);
    view.onLoadDialog = [&] {
        FakeLoadView dialog;
        LoadForm load(*vars, dialog);
        load.Form_Load();
        dialog.file = path;
        dialog.kind = "Sonic 1 Save State";
        load.cmdLoad_Click();
    };
    view.repaints = {};
    form->cmdLoad_Click();
    EXPECT_EQ(view.repaints, (std::array<int, 3>{1, 1, 1}));
    const int values[] = {30, 7, 9};
    for (Picture box : FakeMainView::kPictures)
        EXPECT_EQ(Previews()[FakeMainView::Slot(box)],
                  Expected(box, values[FakeMainView::Slot(box)]));
    EXPECT_EQ(view.caption, "Kestova Ripping Tool - sample-sonic1.gs0 (Gens)");

    // A file that cannot be loaded changes nothing and draws nothing.
    view.onLoadDialog = [&] {
        FakeLoadView dialog;
        LoadForm load(*vars, dialog);
        load.Form_Load();
        dialog.file = path + ".missing";
        load.cmdLoad_Click();
        load.cmdCancel_Click();
    };
    view.repaints = {};
    form->cmdLoad_Click();
    EXPECT_EQ(view.repaints, (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(view.caption, "Kestova Ripping Tool - sample-sonic1.gs0 (Gens)");
}

TEST_F(MainFormTest, TheCaptionNamesTheFileAndItsFormat) {
    levelart::RipContext context;
    EXPECT_EQ(MainCaption(context), "Kestova Ripping Tool");
    context.SaveStatePath = "/home/me/.config/retroarch/states/act1.state";
    context.SaveState = {1};
    context.SaveStateFormat = savestate::Format::RetroArch;
    EXPECT_EQ(MainCaption(context), "Kestova Ripping Tool - act1.state (RetroArch)");
    context.SaveStateFormat = savestate::Format::Unknown;
    EXPECT_EQ(MainCaption(context), "Kestova Ripping Tool - act1.state");
}

// A file dropped onto the window opens the load dialog with its path, and the kind it is
// recognised as.
TEST_F(MainFormTest, AFileDroppedOntoTheWindowOpensTheLoadDialogWithIt) {
    Start([](LoadForm& load, FakeLoadView&) { load.cmdCancel_Click(); });
    FakeLoadView dialog;
    view.onLoadDialog = [&] {
        LoadForm load(*vars, dialog, view.dropped);
        load.Form_Load();
    };
    form->FileDropped(Sample(LoadAs::Sonic3));
    EXPECT_EQ(view.loadDialogs, 2);
    EXPECT_EQ(dialog.file, Sample(LoadAs::Sonic3));
    EXPECT_EQ(dialog.kind, "Sonic 3 Save State");
}

// "Use the screen's palette (CRAM)" takes the colours the VDP showed, from the state last
// loaded and for later loads, until it is chosen again.
TEST_F(MainFormTest, TheScreensPalette) {
    // A Sonic 2 sample whose game copy is black: the screen's colours are the sample's palette.
    std::vector<std::uint8_t> state = ripper::testing::ReadWholeFile(Sample(LoadAs::Sonic2));
    const levelart::Block copy = levelart::BlocksOf(LoadAs::Sonic2).pallete;
    std::fill(state.begin() + copy.offset, state.begin() + copy.end(), 0);
    const std::string faded = folder.Write("faded.gs0", state);
    Start([&](LoadForm& load, FakeLoadView& dialog) {
        dialog.file = faded;
        dialog.kind = "Sonic 2 Save State";
        load.cmdLoad_Click();
    });
    EXPECT_EQ(Swatches(), Pixels(64, 0));
    ContextMenu menu = form->ContextMenuOf("shpPallete");
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_FALSE(menu[1].checked);
    view.repaints = {};
    menu[1].run();
    EXPECT_TRUE(form->ContextMenuOf("shpPallete")[1].checked);
    const auto sample = samples::MakeSampleArt();
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(view.swatches[n], Packed(sample->Pallete[n / 16][n % 16])) << n;
    EXPECT_EQ(view.repaints, (std::array<int, 3>{1, 1, 1}));
    EXPECT_EQ(Previews()[1], Expected(Picture::Picture2, 0));

    // Chosen again, the game's copy comes back.
    form->ContextMenuOf("shpPallete")[1].run();
    EXPECT_FALSE(form->ContextMenuOf("shpPallete")[1].checked);
    EXPECT_EQ(Swatches(), Pixels(64, 0));
}

// "Use the underwater palette": greyed until a state of a kind that keeps one is loaded; on, the
// swatches take that state's underwater palette, and a later load of a kind without one takes
// the game's copy, says so, and leaves the item on, so that it can be turned off.
TEST_F(MainFormTest, TheUnderwaterPalette) {
    const auto load = [&](LoadAs kind) {
        view.onLoadDialog = [&, kind] {
            FakeLoadView dialog;
            LoadForm form(*vars, dialog);
            form.Form_Load();
            dialog.file = Sample(kind);
            dialog.kind = levelart::ItemText(kind);
            form.cmdLoad_Click();
        };
        form->cmdLoad_Click();
    };
    Start([](LoadForm& form, FakeLoadView&) { form.cmdCancel_Click(); });
    const auto item = [&] { return form->ContextMenuOf("shpPallete")[2]; };
    EXPECT_FALSE(item().enabled);
    load(LoadAs::Sonic2);
    ASSERT_TRUE(item().enabled);
    EXPECT_FALSE(item().checked);
    item().run();
    EXPECT_TRUE(item().checked);
    const levelart::PalleteTable water = samples::SampleUnderwaterPallete();
    for (int n = 0; n < 64; ++n) EXPECT_EQ(view.swatches[n], Packed(water[n / 16][n % 16])) << n;

    dialogs.shown.clear();
    load(LoadAs::SonicCrackers);
    ASSERT_EQ(vars->context.Kind, LoadAs::SonicCrackers);
    const auto sample = samples::MakeSampleArt();
    for (int n = 0; n < 64; ++n)
        EXPECT_EQ(view.swatches[n], Packed(sample->Pallete[n / 16][n % 16])) << n;
    bool said = false;
    for (const auto& box : dialogs.shown)
        said = said || box.text.find("keeps no underwater palette") != std::string::npos;
    EXPECT_TRUE(said);
    EXPECT_TRUE(item().enabled && item().checked);
    item().run();
    EXPECT_FALSE(item().enabled || item().checked);
}

TEST_F(MainFormTest, SwatchesShowThePaletteFromTheStartAndAfterEveryLoad) {
    vars->art.Pallete[2][5] = {1, 2, 3};
    Start([](LoadForm& load, FakeLoadView&) { load.cmdCancel_Click(); });
    Pixels expected(64, 0);
    expected[2 * 16 + 5] = 0x030201;
    EXPECT_EQ(Swatches(), expected);

    // A load from the button repaints them through the palette signal.
    form->VScroll3_Change(4);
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

// The three dump commands write the sheets ripper-cli writes, byte for byte: a BMP file for a
// name ending in ".bmp", and for a name ending in ".png" in any case an indexed PNG of the sheet
// the BMP file holds, the bytes ripper-cli --format png writes. Every dump dialog offers both.
TEST_F(MainFormTest, DumpCommandsWriteWhatRipperCliWrites) {
    struct Case {
        LoadAs kind;
        const char* cliKind;
        void (MainForm::*click)();
        std::vector<std::string> files;       // ripper-cli's names, without the extension
        std::vector<std::string> extensions;  // the PNG names the window is given end so
    } const cases[] = {
        {LoadAs::Sonic2, "sonic2", &MainForm::cmdSave16x16_Click, {"tiles16x16"}, {".png"}},
        {LoadAs::Sonic2,
         "sonic2",
         &MainForm::cmdSave128x128_Click,
         {"tiles128x128_1", "tiles128x128_2"},
         {".PNG", ".Png"}},
        {LoadAs::Sonic1,
         "sonic1",
         &MainForm::cmd256x256_Click,
         {"tiles256x256_1", "tiles256x256_2"},
         {".png", ".png"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files[0]);
        form.reset();
        vars = std::make_unique<levelart::ModVars>();
        StartWith(c.kind);
        const std::string window = folder / ("window-" + std::string(c.cliKind));
        const std::string cli = folder / ("cli-" + std::string(c.cliKind));
        for (const bool png : {false, true}) {
            const auto run = ripper::testing::RunProgram(
                folder, "--kind " + std::string(c.cliKind) + (png ? " --format png" : "") +
                            " --out '" + cli + (png ? "-png" : "") + "' '" + Sample(c.kind) + "'");
            ASSERT_EQ(run.status, 0) << run.err;
        }

        // The command once with the PNG names, then once with BMP ones.
        dialogs.shown.clear();
        for (bool png : {true, false}) {
            dialogs.files.clear();
            for (std::size_t i = 0; i < c.files.size(); ++i)
                dialogs.files.push_back(window + "-" + c.files[i] +
                                        (png ? c.extensions[i] : ".bmp"));
            (form.get()->*c.click)();
            EXPECT_TRUE(dialogs.files.empty());
        }
        int saveDialogs = 0;
        for (const auto& shown : dialogs.shown) {
            if (shown.kind != ScriptedDialogs::Kind::SaveFile) continue;
            ++saveDialogs;
            EXPECT_EQ(platform::FilterText(shown.setup.filters),
                      "Windows Bitmap|*.bmp|PNG image|*.png");
        }
        EXPECT_EQ(saveDialogs, 2 * static_cast<int>(c.files.size()));

        for (std::size_t i = 0; i < c.files.size(); ++i) {
            SCOPED_TRACE(c.files[i]);
            const auto bmp = ripper::testing::ReadWholeFile(window + "-" + c.files[i] + ".bmp");
            EXPECT_FALSE(bmp.empty());
            EXPECT_TRUE(bmp == ripper::testing::ReadWholeFile(cli + "/" + c.files[i] + ".bmp"));
            const std::string png = window + "-" + c.files[i] + c.extensions[i];
            const ripper::testing::PngImage image = ReadPngFile(png);
            ASSERT_TRUE(image.ok);
            EXPECT_EQ(image.colorType, 3);
            EXPECT_EQ(image.bitDepth, 8);
            EXPECT_EQ(image.palette, PngPalette(vars->art.Pallete));
            EXPECT_TRUE(PngColours(image) == BmpColours(bmp));
            EXPECT_TRUE(ripper::testing::ReadWholeFile(png) ==
                        ripper::testing::ReadWholeFile(cli + "-png/" + c.files[i] + ".png"));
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

// Each control that has a context menu, with its items in order; the others have none. The items
// run the commands they name.
TEST_F(MainFormTest, ContextMenusOfTheControls) {
    Start([](LoadForm& load, FakeLoadView&) { load.cmdCancel_Click(); });
    const std::vector<std::string> preview = {"Save this tile as PNG...", "Copy to clipboard"};
    std::vector<std::string> level = preview;
    level.push_back("Level...");
    for (const Control& control : MainTable().controls) {
        const std::string name(control.name);
        SCOPED_TRACE(ControlName(control));
        std::vector<std::string> captions;
        for (const MenuItem& item : form->ContextMenuOf(control.name))
            captions.push_back(item.caption);
        const std::vector<std::string> expected =
            name == "shpPallete"
                ? std::vector<std::string>{"Save palette...", "Use the screen's palette (CRAM)",
                                           "Use the underwater palette"}
            : name == "Picture1" || name == "Picture2" ? preview
            : name == "Picture3"                       ? level
                                                       : std::vector<std::string>{};
        EXPECT_EQ(captions, expected);
    }

    // The 128x128 preview's items reach its commands, and the 256x256 one's "Level...".
    const ContextMenu menu = form->ContextMenuOf("Picture2");
    menu[0].run();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, "Save the 128x128 tile");
    menu[1].run();
    EXPECT_EQ(view.copies, 1);
    EXPECT_EQ(view.clipboard.width, 128);
    form->ContextMenuOf("Picture3")[2].run();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].icon, platform::Icon::Information);  // nothing loaded yet
    form->ContextMenuOf("shpPallete")[0].run();
    EXPECT_EQ(dialogs.shown.back().title, "Save the palette");
}

// The palette's file takes the format of its name's extension, in any case, or the first
// filter's, the GIMP palette, for any other extension; a name without one takes the format and
// the extension of the filter chosen.
TEST_F(MainFormTest, SavePaletteWritesTheFormatOfTheName) {
    StartWith(LoadAs::Sonic2);
    const std::string gimp = tiles::GimpPalette(vars->art.Pallete, "sample-sonic2.gs0");
    const std::vector<std::uint8_t> state = ripper::testing::ReadWholeFile(Sample(LoadAs::Sonic2));
    const levelart::Block words = levelart::BlocksOf(LoadAs::Sonic2).pallete;
    ASSERT_EQ(words.length, 128u);

    enum class Format { Gimp, Words, Png };
    struct Case {
        const char* name;
        std::size_t filter;  // chosen: 0 GIMP palette, 1 palette words, 2 PNG image
        Format format;
        const char* written = nullptr;  // when not the name as given
    } const cases[] = {{"p.gpl", 2, Format::Gimp},      {"p.GPL", 0, Format::Gimp},
                       {"p.bin", 0, Format::Words},     {"p.Bin", 2, Format::Words},
                       {"p.png", 1, Format::Png},       {"p.PNG", 0, Format::Png},
                       {"p.txt", 2, Format::Gimp},      {"p.bin.txt", 1, Format::Gimp},
                       {"s", 0, Format::Gimp, "s.gpl"}, {"q", 1, Format::Words, "q.bin"},
                       {"r", 2, Format::Png, "r.png"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.shown.clear();
        dialogs.files = {folder / c.name};
        dialogs.filters = {c.filter};
        form->SavePalette();
        ASSERT_EQ(dialogs.shown.size(), 1u);  // no error box
        const ScriptedDialogs::Shown& shown = dialogs.shown[0];
        EXPECT_EQ(shown.kind, ScriptedDialogs::Kind::SaveFile);
        EXPECT_EQ(shown.setup.title, "Save the palette");
        EXPECT_EQ(shown.setup.initialFolder, platform::ProgramFolder());
        EXPECT_EQ(platform::FilterText(shown.setup.filters),
                  "GIMP palette|*.gpl|Palette words|*.bin|PNG image|*.png");

        const std::string written = folder / (c.written ? c.written : c.name);
        if (c.written) {
            EXPECT_TRUE(platform::PathMissing(folder / c.name));
        }
        const std::vector<std::uint8_t> file = ripper::testing::ReadWholeFile(written);
        switch (c.format) {
            case Format::Gimp:
                EXPECT_EQ(std::string(file.begin(), file.end()), gimp);
                break;
            case Format::Words:
                // The words as the save state holds them: the sample's colours are exact steps.
                EXPECT_TRUE(file ==
                            std::vector<std::uint8_t>(state.begin() + words.offset,
                                                      state.begin() + words.offset + words.length));
                break;
            case Format::Png: {
                const ripper::testing::PngImage png = ripper::testing::ReadPng(file);
                ASSERT_TRUE(png.ok);
                ASSERT_EQ(png.width, 256u);
                ASSERT_EQ(png.height, 64u);
                EXPECT_EQ(png.palette, PngPalette(vars->art.Pallete));
                for (std::uint32_t y = 0; y < 64; y += 5)
                    for (std::uint32_t x = 0; x < 256; x += 7)
                        ASSERT_EQ(png.At(x, y), y / 16 * 16 + x / 16) << x << "," << y;
                break;
            }
        }
    }
    dialogs.shown.clear();
    form->SavePalette();  // cancelled
    EXPECT_EQ(dialogs.shown.size(), 1u);
}

// Each preview saves the tile at its scroll bar as the preview drew it, 16, 128 or 256 pixels
// square, from the tables as they stand.
TEST_F(MainFormTest, SaveThisTileAsPng) {
    using Change = void (MainForm::*)(int);
    struct Case {
        LoadAs kind;
        Picture box;
        Change change;
        int value;
        int size;
        const char* title;
    } const cases[] = {
        {LoadAs::Sonic2, Picture::Picture1, &MainForm::VScroll2_Change, 40, 16,
         "Save the 16x16 tile"},
        {LoadAs::Sonic2, Picture::Picture2, &MainForm::VScroll3_Change, 5, 128,
         "Save the 128x128 tile"},
        {LoadAs::Sonic1, Picture::Picture3, &MainForm::VScroll1_Change, 9, 256,
         "Save the 256x256 tile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        form.reset();
        vars = std::make_unique<levelart::ModVars>();
        StartWith(c.kind);
        (form.get()->*c.change)(c.value);
        const raster::cBitMap* preview = c.box == Picture::Picture1   ? form->bmp16x16()
                                         : c.box == Picture::Picture2 ? form->bmp128x128()
                                                                      : form->bmp256x256();
        const Pixels drawn = Corner(*preview, c.size, c.size);
        ASSERT_FALSE(AllBlack(drawn));

        dialogs.shown.clear();
        const std::string path = folder / (std::string(c.title) + ".file");  // PNG all the same
        dialogs.files = {path};
        form->SaveTile(c.box);
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].setup.title, c.title);
        EXPECT_EQ(dialogs.shown[0].setup.initialFolder, platform::ProgramFolder());
        EXPECT_EQ(platform::FilterText(dialogs.shown[0].setup.filters), "PNG image|*.png");
        ripper::testing::PngImage png = ReadPngFile(path);
        ASSERT_TRUE(png.ok);
        ASSERT_EQ(png.width, static_cast<std::uint32_t>(c.size));
        ASSERT_EQ(png.height, static_cast<std::uint32_t>(c.size));
        EXPECT_EQ(PngColours(png), drawn);

        // A new colour 0 is in the next file, though the preview is not drawn again; a name
        // without an extension gets ".png".
        dialogs.colors = {{0x00112233, true}};
        form->Command1_Click();
        dialogs.files = {folder / c.title};
        form->SaveTile(c.box);
        png = ReadPngFile(folder / c.title + ".png");
        ASSERT_TRUE(png.ok);
        EXPECT_EQ(png.palette[0], (std::array<std::uint8_t, 3>{0x33, 0x22, 0x11}));
    }
}

TEST_F(MainFormTest, SavesThatFailAreReportedNamingTheFile) {
    StartWith(LoadAs::Sonic2);
    const std::string path = folder / "missing-folder/out.png";
    struct Case {
        std::function<void()> save;
        const char* consequence;
    } const cases[] = {{[&] { form->SavePalette(); }, " The palette was not saved."},
                       {[&] { form->SaveTile(Picture::Picture2); }, " The tile was not saved."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.consequence);
        dialogs.shown.clear();
        dialogs.files = {path};
        c.save();
        const auto boxes = dialogs.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].title, "Error!");
        EXPECT_EQ(boxes[0].icon, platform::Icon::Error);
        EXPECT_EQ(boxes[0].text.rfind(path + "\r\n\r\n", 0), 0u) << boxes[0].text;
        EXPECT_TRUE(boxes[0].text.ends_with(c.consequence)) << boxes[0].text;
    }
}

// The clipboard gets the whole preview as it was last drawn, as 0x00RRGGBB pixels.
TEST_F(MainFormTest, CopyToClipboardGivesThePreview) {
    form = std::make_unique<MainForm>(*vars, view);
    form->CopyPicture(Picture::Picture1);  // no previews before the start-up
    EXPECT_EQ(view.copies, 0);
    form.reset();
    StartWith(LoadAs::Sonic1);
    form->VScroll2_Change(40);
    form->VScroll1_Change(9);
    struct Case {
        Picture box;
        const raster::cBitMap* preview;
        int width, height;
    } const cases[] = {{Picture::Picture1, form->bmp16x16(), 64, 128},
                       {Picture::Picture2, form->bmp128x128(), 128, 128},
                       {Picture::Picture3, form->bmp256x256(), 256, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        form->CopyPicture(c.box);
        ASSERT_EQ(view.clipboard.width, c.width);
        ASSERT_EQ(view.clipboard.height, c.height);
        Pixels expected;
        for (std::uint32_t packed : Corner(*c.preview, c.width, c.height))
            expected.push_back((packed & 0xFF) << 16 | (packed & 0xFF00) | packed >> 16);
        EXPECT_EQ(view.clipboard.pixels, expected);
    }
    EXPECT_EQ(view.copies, 3);
    EXPECT_FALSE(AllBlack(view.clipboard.pixels));  // the 256x256 tile, drawn
}

}  // namespace
}  // namespace ripper::forms
