/*
 * Runs the load dialog and the load it makes. A chosen, dropped or typed save state is read at
 * once to preview its screen and recognise its kind, which moves the kind list when it is shown.
 * The kind decides whether a disc-image field, a ROM field or neither is shown; both fields' texts
 * are kept between runs. Loading asks about a kind that differs from the one recognised, then
 * builds the tables in a copy and puts the copy into the shared ModVars only when every step has
 * succeeded, raising PalleteChanged last.
 */
#include "forms/load_form.h"

#include <algorithm>
#include <memory>

#include "core/color.h"
#include "forms/form_table.h"
#include "forms/settings.h"
#include "levelart/decoders.h"
#include "levelart/kind_recognition.h"
#include "levelart/kinds.h"
#include "levelart/level_layout.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "raster/bitmap.h"
#include "savestate/state_file.h"
#include "tiles/screen.h"

namespace ripper::forms {

namespace {

using platform::Buttons;
using platform::Icon;

// One item per kind in AllKinds' order; Recognise and cmdLoad_Click pass a kind's numeric value as
// the index to show, so the list's positions and the kinds' values are meant to agree.
std::vector<std::string> KindItems() {
    std::vector<std::string> items;
    for (levelart::LoadAs kind : levelart::AllKinds()) items.emplace_back(levelart::ItemText(kind));
    return items;
}

// The CD kind's large tiles come from an MMD file the user picks now, after the notices so far.
std::string ChooseMmd(std::vector<levelart::Notice> before) {
    // The notices gathered so far are shown before the dialog, so the user reads them in the order
    // the load met them.
    ShowNotices(before);
    const platform::FileDialogSetup setup{
        platform::ProgramFolder(), "Open a Sonic CD MMD File", {{"Sonic CD MMD File", "*.mmd"}}};
    return platform::CurrentDialogs().OpenFile(setup);
}

// The names the fields' texts are kept under between runs.
constexpr const char* kDiscSetting = "DiscImage";
constexpr const char* kRomSetting = "Rom";

// The folder a field's chooser opens in: the one of the file it names, or the program's.
std::string FolderOf(const std::string& path) {
#if defined(_WIN32)
    // On Windows a path may use either separator.
    const std::size_t end = path.find_last_of("/\\");
#else
    const std::size_t end = path.rfind('/');
#endif
    // A bare file name, or an empty field, opens in the program's folder.
    if (end == std::string::npos) return platform::ProgramFolder();
    // The separator is kept: "C:\roms\s2.bin" gives "C:\roms\". A folder that no longer exists
    // also falls back to the program's folder.
    const std::string folder = path.substr(0, end + 1);
    return platform::IsFolder(folder) ? folder : platform::ProgramFolder();
}

// The ROM of a kind that keeps its layout there: read, checked to be a Mega Drive ROM, and
// checked to hold the layout where the state's RAM puts it.
Result<std::vector<std::uint8_t>> ReadLayoutRom(const std::string& path,
                                                const levelart::Loaded& loaded) {
    Result<std::vector<std::uint8_t>> rom = levelart::ReadMegaDriveRom(path);
    if (!rom) return rom;
    // The layout is read only as a check: it is dropped, and its error, if any, becomes the ROM's.
    const Result<levelart::LevelLayout> layout =
        levelart::ReadLevelLayout(loaded.state.gens, loaded.kind, path, *rom);
    if (!layout) return layout.error();
    return rom;
}

}  // namespace

// The MMD test comes first, so a kind whose large tiles lie in an MMD file shows the disc field
// even if its layout also lies in a ROM.
LoadField FieldOf(levelart::LoadAs kind) {
    if (levelart::BlocksOf(kind).largeTilesInMmd) return LoadField::DiscImage;
    if (levelart::LayoutInRom(kind)) return LoadField::Rom;
    return LoadField::None;
}

// Kind notices get a "Hold up!" box, kept large tiles are reported as an error naming the file,
// and every other notice except LargeTilesFrom gets an information box.
void ShowNotices(const std::vector<levelart::Notice>& notices) {
    for (const levelart::Notice& notice : notices) {
        switch (notice.what) {
            case levelart::NoticeWhat::Kind:
                platform::CurrentDialogs().MessageBox(notice.text, "Hold up!", Icon::Information,
                                                      Buttons::Ok);
                break;
            case levelart::NoticeWhat::LargeTilesKept:
                platform::ReportError({notice.file, notice.text});
                break;
            case levelart::NoticeWhat::LargeTilesFrom:  // said by ripper-cli only
                break;
            default:
                platform::CurrentDialogs().MessageBox(notice.text, "Information", Icon::Information,
                                                      Buttons::Ok);
        }
    }
}

// Shows the pending shift fallback notice, if there is one; taking it means it is not shown twice.
void ReportShiftFallback() {
    if (const std::optional<levelart::Notice> notice = levelart::TakeShiftFallbackNotice())
        ShowNotices({*notice});
}

bool LoadSaveState(levelart::ModVars& vars, const std::string& PathText,
                   const std::string& KindText, const LoadExtras& extras) {
    if (PathText.empty()) {
        platform::CurrentDialogs().MessageBox("You should select a Save State!", "Error!",
                                              Icon::Error, Buttons::Ok);
        return false;
    }
    const std::optional<levelart::LoadAs> named = levelart::KindFromText(KindText);
    // A kind text that names no kind loads as the previous kind, the same choice KindTextChanged
    // made for the field shown.
    const levelart::LoadAs kind = named.value_or(vars.context.Kind);
    const LoadField field = FieldOf(kind);
    // The disc image is passed only to a kind that shows the disc field, so a path left in that
    // field from another kind is ignored; kindNotice is set only when the text named a kind.
    const levelart::LoadRequest request{.state = PathText,
                                        .kind = kind,
                                        .kindNotice = named.has_value(),
                                        .disc = field == LoadField::DiscImage ? extras.disc : "",
                                        .chooseMmd = ChooseMmd,
                                        .source = vars.context.Source,
                                        .dryWhereNoWater = true};
    // The tables change together at the end: nothing draws from half a load, and a load that
    // fails changes nothing.
    auto staged = std::make_unique<levelart::LevelArt>(vars.art);
    Result<levelart::Loaded> loaded = levelart::Load(request, *staged);
    if (!loaded) {
        platform::ReportError(loaded.error(), " Nothing was loaded.");
        return false;
    }
    std::vector<std::uint8_t> rom;
    // An empty ROM field is not an error: the state loads with no ROM, and the level window later
    // says the layout cannot be shown.
    if (field == LoadField::Rom && !extras.rom.empty()) {
        Result<std::vector<std::uint8_t>> read = ReadLayoutRom(extras.rom, *loaded);
        if (!read) {
            platform::ReportError(read.error(), " Nothing was loaded.");
            return false;
        }
        rom = std::move(*read);
    }
    // The fields are remembered only after the load and the ROM have succeeded.
    if (field == LoadField::DiscImage) SaveSetting(kDiscSetting, extras.disc);
    if (field == LoadField::Rom) SaveSetting(kRomSetting, extras.rom);
    vars.art = *staged;
    vars.context.SaveStatePath = PathText;
    vars.context.Kind = loaded->kind;
    // A load that used no MMD file keeps the MMD path from before.
    if (!loaded->mmd.empty()) vars.context.MmdPath = loaded->mmd;
    ShowNotices(loaded->notices);
    // Kept for what is read from the state after the load (its level layout, its colour RAM):
    // the file may have changed since.
    vars.context.SaveStateFormat = loaded->state.format;
    vars.context.SaveState = std::move(loaded->state.gens);
    vars.context.Rom = std::move(rom);
    // Raised after every field of the context is set, so handlers see the new load whole.
    vars.PalleteChanged.Raise();
    return true;
}

// Each folder refused is reported on its own; the others are still added.
void AddFolderKinds() {
    for (const Error& refused : levelart::AddKindFolders())
        platform::ReportError(refused, " The kind was not added.");
}

std::vector<platform::FileFilter> SaveStateFilters() {
    return {{"Save states", "*.gs?;*.gst;*.ks?;*.state;*.state?;*.mc?;*.gp?"},
            {"Gens Savestate", "*.gs?"},
            {"All files", "*"}};
}

// Yes loads the state as the recognised kind, No as the kind picked.
std::string KindQuestion(levelart::LoadAs recognised, levelart::LoadAs picked) {
    return "This save state looks like " + levelart::KindWords(recognised) + ", not " +
           levelart::KindWords(picked) + ". Load it as " + levelart::KindWords(recognised) +
           "? (No loads it as " + levelart::KindWords(picked) + ".)";
}

// All pixels are 0 when there is no state or its screen cannot be drawn.
std::vector<std::uint32_t> ScreenPreview(const savestate::StateImage* state, int width,
                                         int height) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height, 0);
    if (!state) return pixels;
    const Result<tiles::ScreenFrame> frame = tiles::DrawScreen(*state);
    if (!frame) return pixels;
    // The largest size that fits, each pixel of it the frame's pixel nearest its centre.
    const double scale = std::min(static_cast<double>(width) / frame->width,
                                  static_cast<double>(height) / frame->height);
    // A 320 x 224 frame in a 256 x 256 box: scale = min(0.8, 1.14) = 0.8, so w = 256, h = 179,
    // left = 0, top = 38.
    const int w = static_cast<int>(frame->width * scale),
              h = static_cast<int>(frame->height * scale);
    const int left = (width - w) / 2, top = (height - h) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Output pixel (x, y) maps back to the frame pixel holding its centre: at scale 0.8, x
            // = 2 gives 2.5 / 0.8 = 3.125, so column 3.
            const std::size_t from = static_cast<std::size_t>((y + 0.5) / scale) * frame->width +
                                     static_cast<std::size_t>((x + 0.5) / scale);
            pixels[static_cast<std::size_t>(top + y) * width + left + x] =
                color::ToRgb32(tiles::ShownColor(frame->colors[from], frame->lights[from]));
        }
    return pixels;
}

// Nothing is drawn until the view has a surface, nor when the bitmap cannot be made.
void LoadForm::ShowScreen(const savestate::StateImage* state) {
    const platform::HDC surface = view_.ScreenSurface();
    if (surface == 0) return;
    const Control& box = *FindControl(LoadTable(), "picScreen");
    // The box's size is kept in twips; Px gives its pixels, and the preview is made at exactly
    // that size.
    const int width = Px(box.place.width), height = Px(box.place.height);
    const std::vector<std::uint32_t> pixels = ScreenPreview(state, width, height);
    raster::cBitMap picture;
    if (!picture.MakeNew(height, width, 24)) return;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const color::Rgb c = color::FromRgb32(pixels[static_cast<std::size_t>(y) * width + x]);
            std::uint8_t blend = 255;
            picture.SetPixel(x, y, c.R, c.G, c.B, 0, blend);
        }
    picture.DrawTo(surface, 0, 0, 0, 0, width, height, 1, 1, platform::SRCCOPY);
    view_.RepaintScreen();
}

void LoadForm::SetKindList(int shown) {
    // KindTextChanged follows, so the field shown matches the kind just placed in the list.
    view_.SetKindList(KindItems(), shown);
    KindTextChanged();
}

// Fields are restored before anything is recognised; a dropped file wins over the state loaded
// last.
void LoadForm::Form_Load() {
    view_.SetFileText(vars_.context.SaveStatePath);
    view_.SetFieldText(LoadField::DiscImage, GetSetting(kDiscSetting));
    view_.SetFieldText(LoadField::Rom, GetSetting(kRomSetting));
    SetKindList(0);
    if (!dropped_.empty())
        Chosen(dropped_);
    else if (!vars_.context.SaveStatePath.empty())
        Recognise(vars_.context.SaveStatePath);
}

void LoadForm::KindTextChanged() {
    // A text that names no kind loads as the previous kind, whose field it shows.
    view_.ShowField(
        FieldOf(levelart::KindFromText(view_.KindText()).value_or(vars_.context.Kind)));
}

// The chooser opens where the field's file lies; a cancelled dialog returns an empty path and
// leaves the field as it was.
void LoadForm::cmdDisc_Click() {
    const std::string path = platform::CurrentDialogs().OpenFile(
        {FolderOf(view_.FieldText(LoadField::DiscImage)), "Open a Sonic CD Disc Image",
         {{"Disc images", "*.cue;*.iso;*.bin"}, {"All files", "*"}}});
    if (!path.empty()) view_.SetFieldText(LoadField::DiscImage, path);
}

void LoadForm::cmdRom_Click() {
    const std::string path = platform::CurrentDialogs().OpenFile(
        {FolderOf(view_.FieldText(LoadField::Rom)), "Open the Game's ROM",
         {{"Mega Drive ROMs", "*.bin;*.gen;*.md"}, {"All files", "*"}}});
    if (!path.empty()) view_.SetFieldText(LoadField::Rom, path);
}

void LoadForm::cmdBrowse_Click() {
    const std::string path = platform::CurrentDialogs().OpenFile(
        {platform::ProgramFolder(), "Open a Sonic Gens Savestate", SaveStateFilters()});
    if (!path.empty()) Chosen(path);
}

void LoadForm::FileDropped(const std::string& path) { Chosen(path); }

void LoadForm::Chosen(const std::string& path) {
    view_.SetFileText(path);
    Recognise(path);
}

// Only a path that differs from the last one recognised is read again, so leaving the field
// unchanged does not read the file a second time.
void LoadForm::FileTextSettled() {
    const std::string path = view_.FileText();
    if (path != recognisedPath_) Recognise(path);
}

void LoadForm::Recognise(const std::string& path, bool show) {
    // The path is recorded, and the old kind cleared, before the read, so a file that cannot be
    // read leaves no kind from an earlier file.
    recognisedPath_ = path;
    recognised_.reset();
    // An empty path clears the preview.
    if (path.empty()) return ShowScreen(nullptr);
    // Only a hint: a file that cannot be read is reported when it is loaded.
    const Result<savestate::StateImage> state =
        savestate::ReadStateFile(path, savestate::kGensBytes);
    ShowScreen(state ? &*state : nullptr);
    if (!state) return;
    // RecogniseKind may recognise no kind, leaving recognised_ empty and the list as it is.
    recognised_ = levelart::RecogniseKind(state->gens).kind;
    if (recognised_ && show) SetKindList(static_cast<int>(*recognised_));
}

void LoadForm::cmdLoad_Click() {
    // Recognised again, as the file is now (a path typed and loaded before it settled, a state
    // saved again since), without moving the list: the question is the place to say that the
    // kinds differ.
    Recognise(view_.FileText(), false);
    const levelart::LoadAs picked =
        levelart::KindFromText(view_.KindText()).value_or(vars_.context.Kind);
    // The question is asked only when a kind was recognised and differs from the one picked.
    if (recognised_ && *recognised_ != picked &&
        platform::CurrentDialogs().MessageBox(KindQuestion(*recognised_, picked), "Hold up!",
                                              platform::Icon::Question,
                                              platform::Buttons::YesNo) == platform::Answer::Yes)
        SetKindList(static_cast<int>(*recognised_));
    const LoadExtras extras{view_.FieldText(LoadField::DiscImage), view_.FieldText(LoadField::Rom)};
    // Only a load that succeeds closes the dialog; after a failure it stays open for another try.
    if (LoadSaveState(vars_, view_.FileText(), view_.KindText(), extras)) view_.Close(true);
}

// Closes with false, changing nothing that was loaded.
void LoadForm::cmdCancel_Click() { view_.Close(false); }

}  // namespace ripper::forms
