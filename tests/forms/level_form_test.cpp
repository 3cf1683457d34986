// The level window's behaviour: "Level..." on the main form, which needs a loaded save state with
// a layout, and the level form on a stand-in view - the planes' pictures, the zoom, the PNG file.
#include "forms/level_form.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "core/color.h"
#include "fake_views.h"
#include "forms/load_form.h"
#include "forms/main_form.h"
#include "platform/files.h"
#include "raster/bitmap.h"
#include "sample_art.h"
#include "support/command_line.h"
#include "support/level_state.h"
#include "support/png_image.h"
#include "support/temp_folder.h"
#include "testing/scripted_dialogs.h"
#include "tiles/compositor.h"

namespace ripper::forms {
namespace {

using levelart::LayoutPlane;
using levelart::LoadAs;
using platform::ScriptedDialogs;

LayoutPlane Plane(int columns, int rows, std::vector<std::uint8_t> cells) {
    return {columns, rows, std::move(cells)};
}

// The planes the tests put in layouts: each ends in a column and a row that are not all 0, so
// that the form takes them whole.
const LayoutPlane kForeground = Plane(6, 3,
                                      {1, 2, 3, 0, 5, 6,  //
                                       7, 8, 9, 0, 0, 0,  //
                                       0, 0, 0, 0, 0, 255});
const LayoutPlane kBackground = Plane(4, 2, {20, 21, 22, 23, 24, 25, 26, 27});
const LayoutPlane kEmpty = Plane(0, 0, {});

std::vector<std::uint8_t> Sonic2State(const LayoutPlane& foreground,
                                      const LayoutPlane& background) {
    return ripper::testing::Sonic2StateWithLayout(foreground, background);
}

bool SamePlane(const LayoutPlane& a, const LayoutPlane& b) {
    return a.columns == b.columns && a.rows == b.rows && a.cells == b.cells;
}

class LevelTest : public ::testing::Test {
protected:
    // Loads a save state as the load dialog does; the file is gone afterwards, so whatever is
    // read from the state later comes from the load.
    void Load(const std::vector<std::uint8_t>& state, const char* kind) {
        const std::string path = folder.Write("level.gs0", state);
        ASSERT_TRUE(forms::LoadSaveState(*vars, path, kind));
        ASSERT_EQ(std::remove(path.c_str()), 0);
        dialogs.shown.clear();
    }

    // The level form over the state with kForeground and kBackground, as "Level..." opens it.
    std::unique_ptr<LevelForm> OpenForm() {
        Load(Sonic2State(kForeground, kBackground), "Sonic 2 Save State");
        main.ShowLevel();
        EXPECT_EQ(mainView.levels.size(), 1u);
        if (mainView.levels.empty()) return nullptr;
        return std::make_unique<LevelForm>(vars->art, mainView.levels.back(), view);
    }

    // The whole shown picture, one byte a pixel.
    static std::vector<std::uint8_t> Whole(LevelForm& form) {
        std::vector<std::uint8_t> pixels(
            static_cast<std::size_t>(form.ShownWidth()) * form.ShownHeight(), 0xEE);
        form.Render(0, 0, form.ShownWidth(), form.ShownHeight(), pixels, form.ShownWidth());
        return pixels;
    }

    ripper::testing::TempFolder folder;
    std::unique_ptr<levelart::ModVars> vars = std::make_unique<levelart::ModVars>();
    ScriptedDialogs dialogs;
    platform::ScopedDialogs scope{dialogs};
    ripper::testing::FakeMainView mainView;
    MainForm main{*vars, mainView};
    ripper::testing::FakeLevelView view;
};

// Without a loaded state whose layout has something in it there is no window, and a box says
// why: an information box, or an error box naming the file when the layout cannot be read.
TEST_F(LevelTest, NoLevelWithoutALayout) {
    main.ShowLevel();  // nothing loaded
    // A Sonic 3 layout whose header claims 40 foreground rows.
    auto art = samples::MakeSampleArt();
    std::vector<std::uint8_t> sonic3 = samples::EncodeSaveState(*art, LoadAs::Sonic3);
    sonic3[0xA478 + 5] = 40;
    struct Case {
        std::vector<std::uint8_t> state;
        const char* kind;
        const char* text;  // the box's text, or how it starts
        bool error;
    } const cases[] = {
        {samples::EncodeSaveState(*art, LoadAs::SonicCrackers), "Sonic Crackers Save State",
         "The level layout of a Sonic Crackers Save State is not known, so no level picture can "
         "be made of it.",
         false},
        {Sonic2State(kEmpty, kEmpty), "Sonic 2 Save State",
         "Every cell of the level layout is 0 in both planes, so there is no level to show.",
         false},
        {sonic3, "Sonic 3 Save State", "", true},
    };
    auto boxes = dialogs.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "No save state has been loaded yet, so there is no level to show. Load one first.");
    EXPECT_EQ(boxes[0].title, "Information");
    EXPECT_EQ(boxes[0].icon, platform::Icon::Information);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Load(c.state, c.kind);
        main.ShowLevel();
        boxes = dialogs.MessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        if (c.error) {
            EXPECT_EQ(boxes[0].title, "Error!");
            EXPECT_EQ(boxes[0].icon, platform::Icon::Error);
            EXPECT_EQ(boxes[0].text.rfind(folder / "level.gs0" + "\r\n\r\n", 0), 0u);
            EXPECT_NE(boxes[0].text.find("40 rows"), std::string::npos) << boxes[0].text;
        } else {
            EXPECT_EQ(boxes[0].title, "Information");
            EXPECT_EQ(boxes[0].icon, platform::Icon::Information);
            EXPECT_EQ(boxes[0].text, c.text);
        }
    }
    EXPECT_TRUE(mainView.levels.empty());
}

// "Level..." opens the window over the layout of the last load, read from the bytes that load
// read (the file is gone), each plane without its empty trailing columns and rows.
TEST_F(LevelTest, TheWindowShowsTheLayoutOfTheLastLoad) {
    Load(Sonic2State(kForeground, kBackground), "Sonic 2 Save State");
    main.ContextMenuOf("Picture3")[2].run();
    ASSERT_EQ(mainView.levels.size(), 1u);
    EXPECT_TRUE(dialogs.shown.empty());
    const LevelSource& source = mainView.levels[0];
    EXPECT_EQ(source.kind, LoadAs::Sonic2);
    EXPECT_TRUE(SamePlane(source.foreground, kForeground));
    EXPECT_TRUE(SamePlane(source.background, kBackground));

    // A later load replaces it; a load that fails changes nothing.
    Load(Sonic2State(kBackground, kForeground), "Sonic 2 Save State");
    EXPECT_FALSE(forms::LoadSaveState(*vars, folder / "missing.gs0", "Sonic 3 Save State"));
    main.ShowLevel();
    ASSERT_EQ(mainView.levels.size(), 2u);
    EXPECT_EQ(mainView.levels[1].kind, LoadAs::Sonic2);
    EXPECT_TRUE(SamePlane(mainView.levels[1].foreground, kBackground));
}

// Each plane's picture at 1:1 holds the plane's 128x128 tiles where the layout puts them, in the
// colours the compositor draws them with.
TEST_F(LevelTest, ThePictureOfEachPlane) {
    const auto form = OpenForm();
    ASSERT_TRUE(form);
    EXPECT_EQ(form->plane(), LevelPlane::Foreground);
    EXPECT_EQ(form->zoom(), kZoomOneToOne);
    const tiles::Compositor compositor(vars->art);
    struct Case {
        LevelPlane plane;
        const LayoutPlane& layout;
        const char* description;
    } const cases[] = {
        {LevelPlane::Foreground, kForeground, "6 x 3 tiles of 128x128, 768 x 384 pixels"},
        {LevelPlane::Background, kBackground, "4 x 2 tiles of 128x128, 512 x 256 pixels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description);
        const int changes = view.changes;
        form->SetPlane(c.plane);
        EXPECT_EQ(view.changes, changes + (c.plane == LevelPlane::Foreground ? 0 : 1));
        EXPECT_EQ(form->Description(), c.description);
        ASSERT_EQ(form->PictureWidth(), c.layout.columns * 128);
        ASSERT_EQ(form->PictureHeight(), c.layout.rows * 128);
        ASSERT_EQ(form->ShownWidth(), form->PictureWidth());
        const std::vector<std::uint8_t> picture = Whole(*form);
        const std::array<std::uint32_t, 64> colours = form->Colors();
        for (int row = 0; row < c.layout.rows; ++row)
            for (int column = 0; column < c.layout.columns; ++column) {
                raster::cBitMap tile;
                EXPECT_TRUE(tile.MakeNew(128, 128, 24));
                compositor.WriteTile128x128(tile, c.layout.at(column, row), 0, 0);
                int differ = 0;
                for (int y = 0; y < 128; ++y)
                    for (int x = 0; x < 128; ++x) {
                        std::uint8_t r, g, b, a;
                        tile.GetPixel(x, y, r, g, b, a);
                        const std::size_t at =
                            static_cast<std::size_t>(row * 128 + y) * form->PictureWidth() +
                            column * 128 + x;
                        differ += colours[picture[at]] != (std::uint32_t(r) << 16 | g << 8 | b);
                    }
                EXPECT_EQ(differ, 0) << "cell " << column << "," << row;
            }
    }
    // The colours are the palette's as it stands.
    vars->art.Pallete[2][7] = {0x12, 0x34, 0x56};
    EXPECT_EQ(form->Colors()[2 * 16 + 7], 0x123456u);
}

// A part of the picture at a zoom is the 1:1 picture sampled at every den / num-th pixel; the
// places past its edges are 0.
TEST_F(LevelTest, ZoomedParts) {
    const auto form = OpenForm();
    ASSERT_TRUE(form);
    const int width = form->PictureWidth(), height = form->PictureHeight();
    const std::vector<std::uint8_t> whole = Whole(*form);
    for (int step : {3, 0, 1, 2, 4, 5}) {
        const ZoomStep& z = kZoomSteps[step];
        SCOPED_TRACE(z.caption);
        const int changes = view.changes, before = form->zoom();
        form->SetZoom(step);
        EXPECT_EQ(view.changes, changes + (step == before ? 0 : 1));
        EXPECT_EQ(form->ShownWidth(), width * z.num / z.den);
        EXPECT_EQ(form->ShownHeight(), height * z.num / z.den);
        // The whole picture, a part inside it, and one over its right and bottom edges.
        struct Part {
            int left, top, width, height;
        } const parts[] = {{0, 0, form->ShownWidth(), form->ShownHeight()},
                           {37, 11, 50, 29},
                           {form->ShownWidth() - 20, form->ShownHeight() - 9, 45, 30}};
        for (const Part& p : parts) {
            const int stride = p.width + 3;
            std::vector<std::uint8_t> out(static_cast<std::size_t>(stride) * p.height, 0xEE);
            form->Render(p.left, p.top, p.width, p.height, out, stride);
            int differ = 0;
            for (int y = 0; y < p.height; ++y)
                for (int x = 0; x < stride; ++x) {
                    const int px = (p.left + x) * z.den / z.num, py = (p.top + y) * z.den / z.num;
                    const std::uint8_t expected = x >= p.width ? 0xEE  // between rows: untouched
                                                  : px >= width || py >= height
                                                      ? 0
                                                      : whole[py * width + px];
                    differ += out[y * stride + x] != expected;
                }
            EXPECT_EQ(differ, 0) << p.left << "," << p.top;
        }
    }
    form->SetZoom(99);
    EXPECT_EQ(form->zoom(), static_cast<int>(std::size(kZoomSteps)) - 1);
}

// "Save as PNG..." writes the shown plane's whole picture at 1:1, the bytes ripper-cli's level
// command writes, whatever the zoom.
TEST_F(LevelTest, SaveAsPngWritesWhatRipperCliWrites) {
    const auto form = OpenForm();
    ASSERT_TRUE(form);
    const std::string state = folder.Write("cli.gs0", Sonic2State(kForeground, kBackground));
    const auto run = ripper::testing::RunProgram(
        folder, "level --kind sonic2 --format png --out '" + folder / "cli" + "' '" + state + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    form->SetZoom(1);
    for (LevelPlane plane : {LevelPlane::Foreground, LevelPlane::Background}) {
        const bool fg = plane == LevelPlane::Foreground;
        SCOPED_TRACE(fg ? "foreground" : "background");
        form->SetPlane(plane);
        dialogs.shown.clear();
        const std::string path = folder / (fg ? "fg.png" : "bg");
        dialogs.files = {path};
        form->cmdSave_Click();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::SaveFile);
        EXPECT_EQ(dialogs.shown[0].setup.title, "Save the level picture");
        EXPECT_EQ(dialogs.shown[0].setup.initialFolder, platform::ProgramFolder());
        EXPECT_EQ(platform::FilterText(dialogs.shown[0].setup.filters), "PNG image|*.png");

        // A name without an extension gets ".png".
        const std::vector<std::uint8_t> file =
            ripper::testing::ReadWholeFile(fg ? path : path + ".png");
        EXPECT_TRUE(file == ripper::testing::ReadWholeFile(
                                folder / (fg ? "cli/level_fg.png" : "cli/level_bg.png")));
        const ripper::testing::PngImage png = ripper::testing::ReadPng(file);
        ASSERT_TRUE(png.ok);
        const int zoom = form->zoom();
        form->SetZoom(kZoomOneToOne);
        EXPECT_EQ(png.width, static_cast<std::uint32_t>(form->PictureWidth()));
        EXPECT_EQ(png.height, static_cast<std::uint32_t>(form->PictureHeight()));
        EXPECT_TRUE(png.indices == Whole(*form));
        form->SetZoom(zoom);
    }

    // A cancelled dialog writes nothing; a file that cannot be written is reported.
    dialogs.shown.clear();
    form->cmdSave_Click();
    EXPECT_EQ(dialogs.shown.size(), 1u);
    dialogs.files = {folder / "missing-folder/level.png"};
    form->cmdSave_Click();
    const auto boxes = dialogs.MessageBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].title, "Error!");
    EXPECT_EQ(boxes[0].text.rfind(folder / "missing-folder/level.png" + "\r\n\r\n", 0), 0u);
    EXPECT_TRUE(boxes[0].text.ends_with(" The level picture was not saved.")) << boxes[0].text;
}

// "Both" shows the level as ripper-cli level --plane composed draws it, with the water of a
// state that keeps it: at 1:1 and saved, the same colour numbers as its PNG file; zoomed, the
// 1:1 picture sampled.
TEST_F(LevelTest, BothShowsTheComposedLevel) {
    std::vector<std::uint8_t> state = Sonic2State(kForeground, kBackground);
    samples::AddWater(state, LoadAs::Sonic2);
    const std::string path = folder.Write("water.gs0", state);
    const auto run =
        ripper::testing::RunProgram(folder, "level --plane composed --format png --out '" +
                                                folder / "cli" + "' '" + path + "'");
    ASSERT_EQ(run.status, 0) << run.err;
    Load(state, "Sonic 2 Save State");
    main.ShowLevel();
    ASSERT_EQ(mainView.levels.size(), 1u);
    LevelForm form(vars->art, mainView.levels.back(), view);
    EXPECT_EQ(form.ShownColors().size(), 64u);
    const auto commands = form.Commands();
    FindCommand(commands, "optBoth")->click();
    ASSERT_EQ(form.plane(), LevelPlane::Both);
    EXPECT_EQ(form.Description(), "6 x 3 tiles of 128x128, 768 x 384 pixels");
    const std::vector<std::uint32_t> colors = form.ShownColors();
    ASSERT_EQ(colors.size(), 128u);
    const levelart::PalleteTable water = samples::SampleUnderwaterPallete();
    EXPECT_EQ(colors[64 + 2 * 16 + 7], color::ToRgb32(water[2][7]));

    const std::vector<std::uint8_t> file =
        ripper::testing::ReadWholeFile(folder / "cli/level_composed.png");
    const ripper::testing::PngImage png = ripper::testing::ReadPng(file);
    ASSERT_TRUE(png.ok);
    const std::vector<std::uint8_t> whole = Whole(form);
    EXPECT_TRUE(png.indices == whole);
    dialogs.files = {folder / "both.png"};
    form.cmdSave_Click();
    EXPECT_TRUE(ripper::testing::ReadWholeFile(folder / "both.png") == file);

    form.SetZoom(2);  // 50%
    const int width = form.ShownWidth(), height = form.ShownHeight();
    std::vector<std::uint8_t> part(static_cast<std::size_t>(width) * height);
    form.Render(0, 0, width, height, part, width);
    int differ = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            differ += part[static_cast<std::size_t>(y) * width + x] !=
                      whole[static_cast<std::size_t>(2 * y) * form.PictureWidth() + 2 * x];
    EXPECT_EQ(differ, 0);
}

// "Save as Tiled map..." writes what ripper-cli level --format tmx writes, by chunks or by 16x16
// tiles as the type chosen in its dialog says, the map named ".tmx" when its name has no
// extension; a cancelled dialog writes nothing.
TEST_F(LevelTest, SaveAsTiledMapWritesWhatRipperCliWrites) {
    const auto form = OpenForm();
    ASSERT_TRUE(form);
    const std::string state = folder.Write("cli.gs0", Sonic2State(kForeground, kBackground));
    for (const char* tiles : {"chunks", "blocks"}) {
        SCOPED_TRACE(tiles);
        const std::string cli = folder / (std::string("cli-") + tiles);
        const auto run = ripper::testing::RunProgram(
            folder, "level --kind sonic2 --format tmx --tiles " + std::string(tiles) + " --out '" +
                        cli + "' '" + state + "'");
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string saved = folder / (std::string("window-") + tiles);
        std::filesystem::create_directories(saved);
        dialogs.shown.clear();
        const bool blocks = std::string(tiles) == "blocks";
        dialogs.files = {saved + (blocks ? "/level" : "/level.tmx")};
        dialogs.filters = {blocks ? 1u : 0u};
        form->cmdSaveTiled_Click();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].setup.title, "Save the level as a Tiled map");
        EXPECT_EQ(platform::FilterText(dialogs.shown[0].setup.filters),
                  "Tiled map of the 128x128 tiles|*.tmx|Tiled map of the 16x16 tiles|*.tmx");
        for (const std::string& name :
             {std::string("level.tmx"), "level_" + std::string(tiles) + ".tsx",
              "level_" + std::string(tiles) + ".png"})
            EXPECT_TRUE(ripper::testing::ReadWholeFile(saved + "/" + name) ==
                        ripper::testing::ReadWholeFile(cli + "/" + name))
                << name;
        EXPECT_EQ(ripper::testing::FolderEntries(saved).size(), 3u);
    }
    dialogs.shown.clear();
    form->cmdSaveTiled_Click();  // cancelled
    EXPECT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.MessageBoxes().empty());
}

// A plane with nothing in it has no picture: the form starts on the other plane, and saving the
// empty one only says why not.
TEST_F(LevelTest, AnEmptyPlane) {
    Load(Sonic2State(kEmpty, kBackground), "Sonic 2 Save State");
    main.ShowLevel();
    ASSERT_EQ(mainView.levels.size(), 1u);
    LevelForm form(vars->art, mainView.levels[0], view);
    EXPECT_EQ(form.plane(), LevelPlane::Background);
    EXPECT_EQ(form.PictureWidth(), 512);
    form.SetPlane(LevelPlane::Foreground);
    EXPECT_EQ(form.ShownWidth(), 0);
    EXPECT_EQ(form.ShownHeight(), 0);
    EXPECT_EQ(form.Description(), "The foreground plane is empty (every cell is 0).");
    form.cmdSave_Click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, ScriptedDialogs::Kind::MessageBox);
    EXPECT_EQ(dialogs.shown[0].text,
              "The foreground plane is empty (every cell is 0). There is no picture to save.");
}

// The view over the picture: kept on the picture whatever moves it, and each move told to the
// window by how much. The foreground is 768 x 384 pixels at 1:1.
TEST_F(LevelTest, TheViewStaysOnThePicture) {
    const auto form = OpenForm();
    ASSERT_TRUE(form);
    using Side = LevelForm::Side;
    using Step = LevelForm::Step;
    form->SetViewSize(300, 200);
    EXPECT_EQ(form->ScrollLimit(), (ScreenPoint{468, 184}));
    struct Case {
        const char* what;
        std::function<void()> move;
        ScreenPoint at;
    } const cases[] = {
        {"to a place", [&] { form->ScrollTo(100, 50); }, {100, 50}},
        {"a line on", [&] { form->Scroll(Side::Across, Step::LineOn); }, {132, 50}},
        {"a line back", [&] { form->Scroll(Side::Down, Step::LineBack); }, {132, 18}},
        {"a page on", [&] { form->Scroll(Side::Across, Step::PageOn); }, {432, 18}},
        {"past the end", [&] { form->Scroll(Side::Across, Step::PageOn); }, {468, 18}},
        {"to the start", [&] { form->Scroll(Side::Across, Step::Start); }, {0, 18}},
        {"to the end", [&] { form->Scroll(Side::Down, Step::End); }, {0, 184}},
        {"a thumb", [&] { form->ScrollTo(Side::Down, 7); }, {0, 7}},
        {"before the start", [&] { form->ScrollTo(-5, -5); }, {0, 0}},
        {"a notch of the wheel down", [&] { form->Wheel(-120); }, {0, 96}},
        {"a notch of the wheel across", [&] { form->Wheel(-120, Side::Across); }, {96, 96}},
        {"half a notch back across", [&] { form->Wheel(60, Side::Across); }, {48, 96}},
        {"dragged",
         [&] {
             form->StartDrag({50, 50});
             form->DragTo({10, 60});
         },
         {88, 86}},
        {"a view larger than the picture", [&] { form->SetViewSize(1000, 100); }, {0, 86}},
    };
    ScreenPoint before = form->scroll();
    for (const Case& c : cases) {
        view.scrolls.clear();
        c.move();
        EXPECT_EQ(form->scroll(), c.at) << c.what;
        const std::vector<ScreenPoint> moved =
            c.at == before ? std::vector<ScreenPoint>{}
                           : std::vector<ScreenPoint>{{c.at.x - before.x, c.at.y - before.y}};
        EXPECT_EQ(view.scrolls, moved) << c.what;
        before = form->scroll();
    }
    // The picture under a rectangle of the view: where the view is, cut at the picture's edges.
    form->SetViewSize(300, 200);
    form->ScrollTo(700, 20);
    EXPECT_EQ(form->scroll(), (ScreenPoint{468, 20}));
    EXPECT_EQ(form->PictureUnder({0, 0, 300, 200}), (ScreenRect{468, 20, 768, 220}));
    EXPECT_EQ(form->PictureUnder({290, 10, 400, 500}), (ScreenRect{758, 30, 768, 384}));
    EXPECT_TRUE(form->PictureUnder({301, 0, 400, 10}).Empty());
}

// A new zoom keeps the picture's pixel at the middle of the view there, as far as the picture's
// edges let it, and the window is told of the new picture, not of a move.
TEST_F(LevelTest, AZoomKeepsTheMiddleOfTheView) {
    const auto form = OpenForm();
    ASSERT_TRUE(form);
    form->SetViewSize(200, 100);
    form->ScrollTo(300, 100);  // the middle at (400, 150) of 768 x 384
    view.scrolls.clear();
    const int changes = view.changes;
    form->SetZoom(5);  // 400%: the middle at (1600, 600)
    EXPECT_EQ(form->scroll(), (ScreenPoint{1500, 550}));
    EXPECT_EQ(view.changes, changes + 1);
    EXPECT_TRUE(view.scrolls.empty());
    form->Zoom(-5);  // 12.5%, 96 x 48: it fits the view
    EXPECT_EQ(form->zoom(), 0);
    EXPECT_EQ(form->scroll(), (ScreenPoint{0, 0}));
    // 50%, 384 x 192: the view's middle lay past the small picture's end, and so goes on to
    // the end of the larger one.
    form->Zoom(+2);
    EXPECT_EQ(form->scroll(), (ScreenPoint{184, 92}));
    // Another plane, smaller, takes the view back inside it.
    form->SetZoom(kZoomOneToOne);
    form->ScrollTo(568, 284);
    form->SetPlane(LevelPlane::Background);  // 512 x 256
    EXPECT_EQ(form->scroll(), (ScreenPoint{312, 156}));
}

// What each control does, by its name: the plane switch, the zoom list and the two saves.
TEST_F(LevelTest, TheCommandsOfTheControls) {
    const auto form = OpenForm();
    ASSERT_TRUE(form);
    const std::vector<Command> commands = form->Commands();
    FindCommand(commands, "optBackground")->click();
    EXPECT_EQ(form->plane(), LevelPlane::Background);
    FindCommand(commands, "optForeground")->click();
    EXPECT_EQ(form->plane(), LevelPlane::Foreground);
    FindCommand(commands, "cmbZoom")->change(1);
    EXPECT_EQ(form->zoom(), 1);
    FindCommand(commands, "cmdSave")->click();
    FindCommand(commands, "cmdSaveTiled")->click();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[0].setup.title, "Save the level picture");
    EXPECT_EQ(dialogs.shown[1].setup.title, "Save the level as a Tiled map");
    for (const Control& control : kLevelControls) {
        const bool does =
            control.kind != ControlKind::Label && control.kind != ControlKind::PictureBox;
        EXPECT_EQ(FindCommand(commands, control.name) != nullptr, does) << control.name;
    }
}

// The window's bar at 96 DPI in a client area of 960 x 600 pixels, and twice as large at 192 DPI:
// the plane switch, "Zoom:" and its list from the left, the saves from the right, the size
// between them, and the picture under the bar to the edges.
TEST(LevelWindowArrangement, TheBarAndThePicture) {
    const std::array<ScreenRect, kLevelControlCount> expected = {{
        {6, 6, 96, 29},     // optForeground
        {102, 6, 192, 29},  // optBackground
        {198, 6, 258, 29},  // optBoth
        {264, 9, 304, 26},  // lblZoom, as high as a line, in the bar's middle
        {310, 6, 390, 29},  // cmbZoom
        {396, 9, 702, 26},  // lblSize: what the others leave
        {708, 6, 818, 29},  // cmdSave
        {824, 6, 954, 29},  // cmdSaveTiled
        {6, 35, 954, 594},  // picLevel
    }};
    const std::array<ScreenRect, kLevelControlCount> at96 = ArrangeLevelWindow(960, 600, 96);
    const std::array<ScreenRect, kLevelControlCount> at192 = ArrangeLevelWindow(1920, 1200, 192);
    for (int n = 0; n < kLevelControlCount; ++n) {
        const ScreenRect& e = expected[n];
        EXPECT_EQ(at96[n], e) << kLevelControls[n].name;
        EXPECT_EQ(at192[n], (ScreenRect{2 * e.left, 2 * e.top, 2 * e.right, 2 * e.bottom}))
            << kLevelControls[n].name;
    }
    // Too narrow a window leaves the size no room, and nothing less.
    EXPECT_EQ(ArrangeLevelWindow(500, 300, 96)[5], (ScreenRect{396, 9, 396, 26}));
}

// The level window opens centred on the main window, no larger than the work area, and inside
// it: the window of 960 x 640 pixels at 96 DPI grown to 150% and 200% on a 1280 x 1024 screen,
// an owner at an edge, a monitor left of the first one, a work area below a taskbar.
TEST(LevelWindowPlace, InsideTheWorkAreaCentredOnTheOwner) {
    const ScreenRect screen{0, 0, 1280, 1024};
    const ScreenRect main{363, 365, 918, 660};  // 555 x 295, in the middle
    struct Case {
        const char* what;
        int width, height;
        ScreenRect owner, work, place;
    } const cases[] = {
        {"96 DPI", 960, 640, main, screen, {161, 193, 1121, 833}},
        {"120 DPI", 1200, 800, main, screen, {41, 113, 1241, 913}},
        {"144 DPI", 1440, 960, main, screen, {0, 33, 1280, 993}},
        {"192 DPI", 1920, 1280, main, screen, {0, 0, 1280, 1024}},
        {"at the right edge", 960, 640, {900, 100, 1455, 395}, screen, {320, 0, 1280, 640}},
        {"on a monitor to the left",
         960,
         640,
         {-1000, 200, -445, 495},
         {-1280, 0, 0, 1024},
         {-1202, 28, -242, 668}},
        {"below a taskbar", 960, 640, {0, 40, 555, 335}, {0, 40, 1280, 1024}, {0, 40, 960, 680}},
        {"a work area smaller than the owner", 960, 640, main, {0, 0, 500, 300}, {0, 0, 500, 300}},
    };
    for (const Case& c : cases) {
        const ScreenRect place = LevelWindowPlace(c.width, c.height, c.owner, c.work);
        EXPECT_EQ(place, c.place) << c.what << ": " << place.left << "," << place.top << " "
                                  << place.right << "," << place.bottom;
    }
}

}  // namespace
}  // namespace ripper::forms
