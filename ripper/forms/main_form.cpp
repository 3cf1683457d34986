/*
 * Implements the main window's behaviour over the shared ModVars. The constructor subscribes
 * Loaded to the palette signal, so each raise repaints the swatches, the title and the previews;
 * the destructor drops that subscription. The preview bitmaps exist only after Form_Load, and each
 * scroll handler stores its value before checking for its bitmap, so DrawPreviews can redraw at
 * the remembered positions. Drawing goes through the compositor into a bitmap, and Present copies
 * it onto the view's surface.
 */
#include "forms/main_form.h"

#include <filesystem>

#include "forms/bitmap_commands.h"
#include "forms/load_form.h"
#include "forms/save_names.h"
#include "levelart/bit_routines.h"
#include "levelart/decoders.h"
#include "levelart/load_sequence.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "tiles/art_pictures.h"

namespace ripper::forms {

namespace {

// The 16x16 preview shows nine tiles 17 pixels apart from the chosen one.
constexpr int kPreviewTiles16 = 9;
// Each 16-pixel tile sits one pixel below the last: tile i starts at y = 17 * i, so the third one
// (i = 2) starts at 34.
constexpr int kPreviewStep16 = 17;

// Height comes before width, as MakeNewBitmap takes them: MakePreview(128, 64) is the 64-wide,
// 128-tall column. Every preview is 24 bits.
std::unique_ptr<raster::cBitMap> MakePreview(int height, int width) {
    auto bitmap = std::make_unique<raster::cBitMap>();
    MakeNewBitmap(*bitmap, height, width, 24);
    return bitmap;
}

// The enumerators' order, Picture1 to Picture3, indexes values_ and SaveTile's kTiles as 0 to 2,
// so both must keep that order.
std::size_t Slot(Picture box) { return static_cast<std::size_t>(box); }

// Views the string's bytes without copying them, so the string must outlive the span; the
// GimpPalette temporary below lasts until the end of the call that uses it.
std::span<const std::uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

MainForm::MainForm(levelart::ModVars& vars, MainView& view)
    : vars_(vars),
      view_(view),
      compositor_(vars.art),
      sheets_(vars.art),
      png_(vars.art, {tiles::ImageFormat::Png}) {
    // The id is kept for the destructor. Loaded then runs on every raise, including UsePalette's.
    subscription_ = vars_.PalleteChanged.Subscribe([this] { Loaded(); });
    RefreshPallete();
}

// The stored path is read as UTF-8 bytes into a u8 path, so only its last component reaches the
// title. The format is left out when it is Unknown.
std::string MainCaption(const levelart::RipContext& context) {
    std::string caption = platform::kAppTitle;
    if (context.SaveState.empty()) return caption;
    const std::filesystem::path file(
        std::u8string(context.SaveStatePath.begin(), context.SaveStatePath.end()));
    const std::u8string name = file.filename().u8string();
    caption += " - " + std::string(name.begin(), name.end());
    if (context.SaveStateFormat != savestate::Format::Unknown)
        caption += std::string(" (") + savestate::FormatName(context.SaveStateFormat) + ")";
    return caption;
}

MainForm::~MainForm() { vars_.PalleteChanged.Unsubscribe(subscription_); }

// Buttons fill the click slot and scroll bars the value slot. VScroll2 drives Picture1, VScroll3
// drives Picture2 and VScroll1 drives Picture3.
std::vector<Command> MainForm::Commands() {
    return {{"cmdLoad", [this] { cmdLoad_Click(); }, {}},
            {"cmdAbout", [this] { cmdAbout_Click(); }, {}},
            {"Command1", [this] { Command1_Click(); }, {}},
            {"cmdSave16x16", [this] { cmdSave16x16_Click(); }, {}},
            {"cmdSave128x128", [this] { cmdSave128x128_Click(); }, {}},
            {"cmd256x256", [this] { cmd256x256_Click(); }, {}},
            {"VScroll2", {}, [this](int Value) { VScroll2_Change(Value); }},
            {"VScroll3", {}, [this](int Value) { VScroll3_Change(Value); }},
            {"VScroll1", {}, [this](int Value) { VScroll1_Change(Value); }}};
}

void MainForm::Form_Load() {
    // The version taken before the dialog shows afterwards whether it loaded anything. During the
    // dialog the bitmaps are still null, so the preview redraw that a load triggers returns early.
    const std::uint64_t before = vars_.art.Version();
    view_.ShowLoadDialog({});
    bmp16x16_ = MakePreview(128, 64);
    bmp128x128_ = MakePreview(128, 128);
    bmp256x256_ = MakePreview(256, 256);
    // A load in that first dialog shows its art at once, as every later one does.
    if (vars_.art.Version() != before) DrawPreviews();
}

void MainForm::cmdLoad_Click() { view_.ShowLoadDialog({}); }

void MainForm::FileDropped(const std::string& path) { view_.ShowLoadDialog(path); }

void MainForm::Loaded() {
    RefreshPallete();
    view_.SetCaption(MainCaption(vars_.context));
    DrawPreviews();
}

void MainForm::DrawPreviews() {
    VScroll2_Change(values_[Slot(Picture::Picture1)]);
    VScroll3_Change(values_[Slot(Picture::Picture2)]);
    VScroll1_Change(values_[Slot(Picture::Picture3)]);
}

void MainForm::cmdAbout_Click() { view_.ShowAboutBox(); }

// The chosen colour becomes entry 0 of every palette line. The conversion goes through
// LibraryShifts, so the fallback notice is offered right after it.
void MainForm::Command1_Click() {
    const platform::ColorChoice choice = platform::CurrentDialogs().ChooseColor();
    if (!choice.confirmed) return;
    const levelart::PalColor chosen = color::FromColorRef(choice.color, levelart::LibraryShifts{});
    for (auto& line : vars_.art.Pallete) line[0] = chosen;
    vars_.art.Changed();
    ReportShiftFallback();
    RefreshPallete();
}

void MainForm::cmdSave16x16_Click() { sheets_.DumpTiles16x16(); }

void MainForm::cmdSave128x128_Click() { sheets_.DumpTiles128x128(); }

void MainForm::cmd256x256_Click() { sheets_.DumpTiles256x256(); }

// Draws tiles Value to Value + 8 down the column. The value is stored before the null check so
// that DrawPreviews can use it later.
void MainForm::VScroll2_Change(int Value) {
    values_[Slot(Picture::Picture1)] = Value;
    if (!bmp16x16_) return;
    for (int i = 0; i < kPreviewTiles16; ++i) {
        const int tile = Value + i, y = kPreviewStep16 * i;
        if (tile < levelart::kTiles16x16) {
            compositor_.WriteTile16x16(*bmp16x16_, static_cast<std::int16_t>(tile), 0,
                                       static_cast<std::int16_t>(y), 0);
            continue;
        }
        // Past the end of the table there is no tile: its place is left empty, not stale.
        for (int py = y; py < y + 16; ++py)
            for (int px = 0; px < 16; ++px) {
                std::uint8_t blend = 255;
                bmp16x16_->SetPixel(px, py, 0, 0, 0, 0, blend);
            }
    }
    Present(*bmp16x16_, Picture::Picture1, 64, 128);
}

void MainForm::VScroll3_Change(int Value) {
    values_[Slot(Picture::Picture2)] = Value;
    if (!bmp128x128_) return;
    // Value is cast to int16 for the compositor; the scroll range of 0 to 255 fits.
    compositor_.WriteTile128x128(*bmp128x128_, static_cast<std::int16_t>(Value), 0, 0);
    Present(*bmp128x128_, Picture::Picture2, 128, 128);
}

void MainForm::VScroll1_Change(int Value) {
    values_[Slot(Picture::Picture3)] = Value;
    if (!bmp256x256_) return;
    compositor_.WriteTile256x256(*bmp256x256_, static_cast<std::int16_t>(Value), 0, 0);
    Present(*bmp256x256_, Picture::Picture3, 256, 256);
}

// Copies a width x height block from the bitmap's top-left corner onto the surface's, replacing
// what was there (SRCCOPY), then asks the view to show it.
void MainForm::Present(const raster::cBitMap& bitmap, Picture box, int width, int height) {
    bitmap.DrawTo(view_.PictureSurface(box), 0, 0, 0, 0, width, height, 1, 1, platform::SRCCOPY);
    view_.RepaintPicture(box);
}

void MainForm::RefreshPallete() {
    for (int line = 0; line < levelart::kPalleteLines; ++line)
        for (int entry = 0; entry < levelart::kColorsPerLine; ++entry) {
            view_.SetSwatchColor(line * levelart::kColorsPerLine + entry,
                                 color::ToColorRef(vars_.art.Pallete[line][entry]));
        }
}

ContextMenu MainForm::ContextMenuOf(std::string_view control) {
    // The CRAM item is checked while the context takes the palette from CRAM.
    if (control == "shpPallete")
        return {{"Save palette...", [this] { SavePalette(); }},
                {"Use the screen's palette (CRAM)",
                 [this] { UsePalette(levelart::PalleteSource::Cram); },
                 vars_.context.Source == levelart::PalleteSource::Cram},
                UnderwaterItem()};
    const std::pair<std::string_view, Picture> previews[] = {{"Picture1", Picture::Picture1},
                                                             {"Picture2", Picture::Picture2},
                                                             {"Picture3", Picture::Picture3}};
    // Only the three preview names get a menu, and Level... appears only on Picture3.
    for (const auto& [name, preview] : previews) {
        if (control != name) continue;
        const Picture box = preview;
        ContextMenu menu = {{"Save this tile as PNG...", [this, box] { SaveTile(box); }},
                            {"Copy to clipboard", [this, box] { CopyPicture(box); }}};
        if (box == Picture::Picture3) menu.push_back({"Level...", [this] { ShowLevel(); }});
        return menu;
    }
    return {};
}

MenuItem MainForm::UnderwaterItem() {
    using levelart::PalleteSource;
    const levelart::RipContext& context = vars_.context;
    const bool on = context.Source == PalleteSource::Water;
    // Greyed where the state loaded keeps none (and before a load), unless it is on: it can
    // always be turned off.
    const bool kept = !context.SaveState.empty() &&
                      !levelart::PalleteSourceProblem(context.Kind, PalleteSource::Water);
    return {"Use the underwater palette", [this] { UsePalette(PalleteSource::Water); }, on,
            on || kept};
}

void MainForm::UsePalette(levelart::PalleteSource source) {
    using levelart::PalleteSource;
    levelart::RipContext& context = vars_.context;
    // Picking the source already in use switches back to the game's copy: with Cram on, the CRAM
    // item gives GameCopy and the underwater item gives Water.
    context.Source = context.Source == source ? PalleteSource::GameCopy : source;
    // Before any load only the setting changes. After a load the palette is ripped again, and the
    // raise runs Loaded, which redraws the swatches, the title and the previews.
    if (context.SaveState.empty()) return;
    levelart::RipPallete(context.SaveState, context.Kind, vars_.art, context.Source);
    vars_.PalleteChanged.Raise();
}

void MainForm::SavePalette() {
    const std::vector<platform::FileFilter> filters = {
        {"GIMP palette", "*.gpl"}, {"Palette words", "*.bin"}, {"PNG image", "*.png"}};
    // These index into filters: 1 is palette words and 2 is PNG. The GIMP palette, index 0, is the
    // default below and takes any other result.
    constexpr std::size_t kWordsFilter = 1, kPngFilter = 2;
    const platform::SaveChoice choice =
        AskSaveName({platform::ProgramFolder(), "Save the palette", filters});
    const std::string& path = choice.path;
    if (path.empty()) return;
    Result<void> saved;
    switch (platform::FilterOfName(path, filters, choice.filter)) {
        case kWordsFilter:
            saved = platform::WriteFileSafely(path, tiles::TablePaletteWords(vars_.art.Pallete));
            break;
        case kPngFilter:
            saved = png_.Save(tiles::PalettePicture(png_.tiles()), path);
            break;
        default: {
            // A GIMP palette, named after the save state as ripper-cli names it; before any
            // load, after the file.
            // The names in UTF-8 on every system: a narrow path is the code page's on Windows.
            const auto utf8 = [](const std::string& text) {
                return std::filesystem::path(std::u8string(text.begin(), text.end()));
            };
            const std::string& state = vars_.context.SaveStatePath;
            // This is the state's file name with its extension, or before a load the target's
            // stem: act1.state, or pal for pal.gpl.
            const std::u8string leaf =
                state.empty() ? utf8(path).stem().u8string() : utf8(state).filename().u8string();
            const std::string name(leaf.begin(), leaf.end());
            saved =
                platform::WriteFileSafely(path, Bytes(tiles::GimpPalette(vars_.art.Pallete, name)));
        }
    }
    if (!saved) platform::ReportError(saved.error(), " The palette was not saved.");
}

void MainForm::SaveTile(Picture box) {
    static constexpr struct {
        const char* title;
        tiles::TileSize size;
    } kTiles[] = {{"Save the 16x16 tile", tiles::TileSize::Tiles16x16},
                  {"Save the 128x128 tile", tiles::TileSize::Tiles128x128},
                  {"Save the 256x256 tile", tiles::TileSize::Tiles256x256}};
    // kTiles follows Picture's order, so Slot picks the title and size for the box.
    const auto& tile = kTiles[Slot(box)];
    const std::string path =
        AskSaveName({platform::ProgramFolder(), tile.title, {{"PNG image", "*.png"}}}).path;
    if (path.empty()) return;
    const Result<void> saved =
        png_.Save(tiles::TilePicture(png_.tiles(), tile.size, values_[Slot(box)]), path);
    if (!saved) platform::ReportError(saved.error(), " The tile was not saved.");
}

void MainForm::CopyPicture(Picture box) {
    const raster::cBitMap* bitmap = box == Picture::Picture1   ? bmp16x16_.get()
                                    : box == Picture::Picture2 ? bmp128x128_.get()
                                                               : bmp256x256_.get();
    if (!bitmap) return;
    ClipboardPicture picture{bitmap->Width(), bitmap->Height(), {}};
    picture.pixels.reserve(static_cast<std::size_t>(picture.width) * picture.height);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Alpha is read but dropped. Each pixel is packed as 0x00RRGGBB, row by row, into the
            // reserved width x height.
            std::uint8_t r = 0, g = 0, b = 0, a = 0;
            bitmap->GetPixel(x, y, r, g, b, a);
            picture.pixels.push_back(color::ToRgb32({r, g, b}));
        }
    view_.CopyToClipboard(picture);
}

void MainForm::ShowLevel() {
    // OpenLevel gives no source when there is no level, and the window opens only when it gives
    // one.
    if (std::optional<LevelSource> source = OpenLevel(vars_))
        view_.ShowLevelWindow(std::move(*source));
}

}  // namespace ripper::forms
