/*
 * Holds the level window's logic without any toolkit. OpenLevel checks the loaded save state and
 * reads its layout into a LevelSource, and LevelWindowPlace and ArrangeLevelWindow compute the
 * window's and its controls' rectangles. LevelForm keeps the chosen plane, zoom step and scroll
 * offset; each change clamps the scroll to the shown picture and tells the LevelView, which asks
 * Render for the scaled picture's pixels and ShownColors for their palette. The picture of both
 * planes is composed on first use and then kept. The save buttons write a PNG or a Tiled map
 * chosen through the save dialog.
 */
#include "forms/level_form.h"

#include <algorithm>
#include <cctype>

#include "core/color.h"
#include "forms/save_names.h"
#include "platform/dialogs.h"
#include "platform/files.h"
#include "savestate/machine_image.h"
#include "tiles/level_picture.h"
#include "tiles/tiled_map.h"

namespace ripper::forms {

namespace {

void Inform(const std::string& text) {
    platform::CurrentDialogs().MessageBox(text, "Information", platform::Icon::Information,
                                          platform::Buttons::Ok);
}

// The fraction of the shown picture at the middle of the view on one side, a half where there
// is no picture.
double Middle(int scroll, int view, int shown) {
    // For example, scroll 100, view 200 and shown 800 give (100 + 100) / 800 = 0.25.
    return shown > 0 ? static_cast<double>(scroll + view / 2) / shown : 0.5;
}

}  // namespace

// For example, SizeText(4, 2, 128) gives '4 x 2 tiles of 128x128, 512 x 256 pixels'.
std::string SizeText(int columns, int rows, int tile) {
    const std::string size = std::to_string(tile);
    return std::to_string(columns) + " x " + std::to_string(rows) + " tiles of " + size + "x" +
           size + ", " + std::to_string(columns * tile) + " x " + std::to_string(rows * tile) +
           " pixels";
}

std::string NoLayoutText(levelart::LoadAs kind) {
    return std::string("The level layout of a ") + levelart::ItemText(kind) +
           " is not known, so no level picture can be made of it.";
}

std::string NoWaterText(levelart::LoadAs kind) {
    std::string words = levelart::KindWords(kind);
    // Capitalises only the first letter, so the kind's words can open a sentence.
    if (!words.empty()) words[0] = static_cast<char>(std::toupper(words[0]));
    return words + " keeps no water level.";
}

std::string EmptyPlaneText(LevelPlane plane) {
    return std::string("The ") + (plane == LevelPlane::Foreground ? "foreground" : "background") +
           " plane is empty (every cell is 0)";
}

std::string NoRomText(levelart::LoadAs kind) {
    return "The level layout of " + levelart::KindWords(kind) +
           " lies in the game's ROM, which the save state does not hold: give the ROM in the "
           "load dialog's \"ROM...\" field and load the state again.";
}

std::optional<LevelSource> OpenLevel(const levelart::ModVars& vars) {
    const levelart::RipContext& context = vars.context;
    // Each check below informs or reports, then returns nothing. In order they cover: no state
    // loaded, a kind with no known layout, a layout in ROM without the ROM, a failed read, and
    // both trimmed planes empty.
    if (context.SaveState.empty()) {
        Inform("No save state has been loaded yet, so there is no level to show. Load one first.");
        return std::nullopt;
    }
    if (!levelart::HasLevelLayout(context.Kind)) {
        Inform(NoLayoutText(context.Kind));
        return std::nullopt;
    }
    if (levelart::LayoutInRom(context.Kind) && context.Rom.empty()) {
        Inform(NoRomText(context.Kind));
        return std::nullopt;
    }
    const Result<levelart::LevelLayout> layout = levelart::ReadLevelLayout(
        context.SaveState, context.Kind, context.SaveStatePath, context.Rom);
    if (!layout) {
        platform::ReportError(layout.error(), " No level picture was made.");
        return std::nullopt;
    }
    LevelSource source{context.Kind, levelart::Trimmed(layout->foreground),
                       levelart::Trimmed(layout->background), 0, std::nullopt};
    // The backdrop colour is VDP register 7 of the Gens layout the load kept (zero, colour 0 of
    // line 0, where the state's format holds no registers).
    if (const std::optional<savestate::VdpState> vdp = savestate::GensVdp(context.SaveState))
        source.backdrop = (vdp->registers[7] >> 4 & 3) * 16 + (vdp->registers[7] & 15);
    // Water is kept only when its level is above 0; otherwise source.water stays empty and no
    // water colours are added.
    if (std::optional<levelart::Water> water = levelart::ReadWater(context.SaveState, context.Kind);
        water && water->level > 0)
        source.water = std::move(water);
    // A plane with 0 columns after trimming is empty; one empty plane is still shown, since the
    // constructor turns to the other.
    if (source.foreground.columns == 0 && source.background.columns == 0) {
        Inform("Every cell of the level layout is 0 in both planes, so there is no level to show.");
        return std::nullopt;
    }
    return source;
}

ScreenRect LevelWindowPlace(int width, int height, const ScreenRect& owner,
                            const ScreenRect& work) {
    // The size is first cut to the work area, then the window is centred on its owner and pushed
    // inside the work area. For example, width 500 with an owner spanning 100 to 300 and a work
    // area from 0 to 1000 gives 100 + (200 - 500) / 2 = -50, clamped to 0.
    width = std::clamp(width, 0, std::max(0, work.Width()));
    height = std::clamp(height, 0, std::max(0, work.Height()));
    const int left = std::clamp(owner.left + (owner.Width() - width) / 2, work.left,
                                std::max(work.left, work.right - width));
    const int top = std::clamp(owner.top + (owner.Height() - height) / 2, work.top,
                               std::max(work.top, work.bottom - height));
    return {left, top, left + width, top + height};
}

std::array<ScreenRect, kLevelControlCount> ArrangeLevelWindow(int width, int height, int dpi) {
    // The margin and bar height are 6 and 23 pixels at 96 DPI, scaled to dpi: at 144 DPI, (6 * 144
    // + 48) / 96 = 9 and (23 * 144 + 48) / 96 = 35.
    const int margin = Scaled(6, dpi), bar = Scaled(23, dpi);
    std::array<ScreenRect, kLevelControlCount> places{};
    // Left to right up to the one that takes the room left, then right to left back to it.
    int left = margin, right = width - margin, room = -1;
    // Centres a control vertically in the bar, using its table height when it has one and the
    // bar's full height otherwise.
    const auto put = [&](int n, int x, int w) {
        const int h = kLevelControls[n].place.height > 0
                          ? Scaled(Px(kLevelControls[n].place.height), dpi)
                          : bar;
        places[n] = {x, margin + (bar - h) / 2, x + w, margin + (bar - h) / 2 + h};
    };
    // The first control whose table width is 0 stops the left-to-right pass and becomes room; each
    // earlier control is followed by a margin. The last control, the picture, is never placed by
    // either pass.
    for (int n = 0; n < kLevelControlCount - 1 && room < 0; ++n) {
        const int w = Scaled(Px(kLevelControls[n].place.width), dpi);
        if (w == 0) room = n;
        if (w > 0) put(n, left, w);
        left += w > 0 ? w + margin : 0;
    }
    // The controls after room are placed right to left from the right margin; room then fills the
    // gap between the two passes, never less than 0 wide.
    for (int n = kLevelControlCount - 2; n > room; --n) {
        const int w = Scaled(Px(kLevelControls[n].place.width), dpi);
        put(n, right - w, w);
        right -= w + margin;
    }
    put(room, left, std::max(0, right - left));
    // The picture, the last, under the bar to the edges.
    const int top = margin + bar + margin;
    // The max calls keep the picture's right and bottom from lying above or left of its top-left
    // corner when the window is small.
    places.back() = {margin, top, std::max(margin, width - margin), std::max(top, height - margin)};
    return places;
}

LevelForm::LevelForm(const levelart::LevelArt& art, LevelSource source, LevelView& view)
    : art_(art), source_(std::move(source)), view_(view), writer_(art, {tiles::ImageFormat::Png}) {
    // With an empty foreground the form starts on the background plane; OpenLevel gives no source
    // when both planes are empty.
    if (source_.foreground.columns == 0) plane_ = LevelPlane::Background;
}

std::vector<Command> LevelForm::Commands() {
    return {{"optForeground", [this] { SetPlane(LevelPlane::Foreground); }, {}},
            {"optBackground", [this] { SetPlane(LevelPlane::Background); }, {}},
            {"optBoth", [this] { SetPlane(LevelPlane::Both); }, {}},
            {"cmbZoom", {}, [this](int step) { SetZoom(step); }},
            {"cmdSave", [this] { cmdSave_Click(); }, {}},
            {"cmdSaveTiled", [this] { cmdSaveTiled_Click(); }, {}}};
}

void LevelForm::Changed() {
    const ScreenPoint limit = ScrollLimit();
    // A plane or zoom change alters the shown size, so the kept scroll is clamped to the new limit
    // before the view is told.
    scroll_ = {std::clamp(scroll_.x, 0, limit.x), std::clamp(scroll_.y, 0, limit.y)};
    view_.PictureChanged();
}

void LevelForm::SetPlane(LevelPlane plane) {
    if (plane == plane_) return;
    plane_ = plane;
    Changed();
}

void LevelForm::SetZoom(int step) {
    // Keeps the middle of the view at the same fraction of the picture across the zoom change. For
    // example, a middle at 0.25, a new shown width of 1600 and a view 200 wide give a scroll of
    // 400 - 100 = 300.
    step = std::clamp(step, 0, static_cast<int>(std::size(kZoomSteps)) - 1);
    if (step == zoom_) return;
    const double x = Middle(scroll_.x, viewSize_.x, ShownWidth());
    const double y = Middle(scroll_.y, viewSize_.y, ShownHeight());
    zoom_ = step;
    scroll_ = {static_cast<int>(x * ShownWidth()) - viewSize_.x / 2,
               static_cast<int>(y * ShownHeight()) - viewSize_.y / 2};
    Changed();
}

void LevelForm::Zoom(int steps) { SetZoom(zoom_ + steps); }

const levelart::LayoutPlane& LevelForm::Layout(LevelPlane plane) const {
    return plane == LevelPlane::Background ? source_.background : source_.foreground;
}

const tiles::ComposedPicture& LevelForm::Composed() {
    if (!composed_)
        composed_ = std::make_unique<tiles::ComposedPicture>(
            art_,
            tiles::ComposedLevel{&source_.foreground, &source_.background, source_.kind,
                                 source_.backdrop, source_.water},
            tiles::PixelFormat::Index8);
    return *composed_;
}

int LevelForm::PictureWidth() const {
    // Both planes take the foreground's width, or the background's when the foreground has no
    // columns, and the height of the taller plane.
    if (plane_ == LevelPlane::Both)
        return (source_.foreground.columns > 0 ? source_.foreground.columns
                                               : source_.background.columns) *
               levelart::LargeTileSide(source_.kind);
    return Layout(plane_).columns * levelart::LargeTileSide(source_.kind);
}

int LevelForm::PictureHeight() const {
    if (plane_ == LevelPlane::Both)
        return std::max(source_.foreground.rows, source_.background.rows) *
               levelart::LargeTileSide(source_.kind);
    return Layout(plane_).rows * levelart::LargeTileSide(source_.kind);
}

int LevelForm::ShownWidth() const {
    const ZoomStep& z = kZoomSteps[zoom_];
    // The product is taken in 64 bits, so a large picture times num does not overflow before the
    // division.
    return static_cast<int>(static_cast<std::int64_t>(PictureWidth()) * z.num / z.den);
}

int LevelForm::ShownHeight() const {
    const ZoomStep& z = kZoomSteps[zoom_];
    return static_cast<int>(static_cast<std::int64_t>(PictureHeight()) * z.num / z.den);
}

std::string LevelForm::Description() const {
    const int side = levelart::LargeTileSide(source_.kind);
    if (plane_ == LevelPlane::Both)
        return SizeText(PictureWidth() / side, PictureHeight() / side, side);
    const levelart::LayoutPlane& plane = Layout(plane_);
    // An empty chosen plane is described by EmptyPlaneText instead of a size.
    if (plane.columns == 0) return EmptyPlaneText(plane_) + ".";
    return SizeText(plane.columns, plane.rows, levelart::LargeTileSide(source_.kind));
}

void LevelForm::SetViewSize(int width, int height) {
    viewSize_ = {std::max(0, width), std::max(0, height)};
    // A new view size can lower the scroll limit, so ScrollTo clamps the offset again.
    ScrollTo(scroll_.x, scroll_.y);
}

ScreenPoint LevelForm::ScrollLimit() const {
    return {std::max(0, ShownWidth() - viewSize_.x), std::max(0, ShownHeight() - viewSize_.y)};
}

void LevelForm::ScrollTo(int x, int y) {
    const ScreenPoint limit = ScrollLimit();
    const ScreenPoint to{std::clamp(x, 0, limit.x), std::clamp(y, 0, limit.y)};
    // The view is told only of a real move, and is given the distance moved as new minus old.
    if (to == scroll_) return;
    const ScreenPoint from = std::exchange(scroll_, to);
    view_.Scrolled(to.x - from.x, to.y - from.y);
}

void LevelForm::ScrollTo(Side side, int place) {
    if (side == Side::Across)
        ScrollTo(place, scroll_.y);
    else
        ScrollTo(scroll_.x, place);
}

void LevelForm::Scroll(Side side, Step step) {
    const bool across = side == Side::Across;
    // A page is the view's size on that side, and End goes to the scroll limit.
    const int at = across ? scroll_.x : scroll_.y, page = across ? viewSize_.x : viewSize_.y;
    const int limit = across ? ScrollLimit().x : ScrollLimit().y;
    switch (step) {
        case Step::LineBack:
            return ScrollTo(side, at - kScrollLine);
        case Step::LineOn:
            return ScrollTo(side, at + kScrollLine);
        case Step::PageBack:
            return ScrollTo(side, at - page);
        case Step::PageOn:
            return ScrollTo(side, at + page);
        case Step::Start:
            return ScrollTo(side, 0);
        case Step::End:
            return ScrollTo(side, limit);
    }
}

void LevelForm::Wheel(int delta, Side side) {
    // A wheel notch of 120 moves three lines, and a positive delta scrolls back toward 0.
    const int by = delta * 3 * kScrollLine / 120;
    if (side == Side::Across)
        ScrollTo(scroll_.x - by, scroll_.y);
    else
        ScrollTo(scroll_.x, scroll_.y - by);
}

void LevelForm::StartDrag(ScreenPoint at) {
    // Keeps the start point and the scroll at that moment, so DragTo moves the picture by the
    // pointer's whole travel since the start.
    dragFrom_ = at;
    dragScroll_ = scroll_;
}

void LevelForm::DragTo(ScreenPoint at) {
    ScrollTo(dragScroll_.x - (at.x - dragFrom_.x), dragScroll_.y - (at.y - dragFrom_.y));
}

ScreenRect LevelForm::PictureUnder(const ScreenRect& area) const {
    // Maps an area of the view to picture coordinates by adding the scroll, then cuts it to the
    // shown picture's bounds.
    return {std::max(area.left + scroll_.x, 0), std::max(area.top + scroll_.y, 0),
            std::min(area.right + scroll_.x, ShownWidth()),
            std::min(area.bottom + scroll_.y, ShownHeight())};
}

void LevelForm::Render(int left, int top, int width, int height, std::span<std::uint8_t> out,
                       std::ptrdiff_t stride) {
    // Draws nothing unless out holds height - 1 full strides plus one row of width: for example,
    // height 2, stride 10 and width 8 need 18 bytes.
    if (width <= 0 || height <= 0 || stride < width ||
        out.size() < static_cast<std::size_t>((height - 1) * stride + width))
        return;
    const ZoomStep& z = kZoomSteps[zoom_];
    if (plane_ == LevelPlane::Both)
        return Composed().DrawScaled(left, top, width, height, z.num, z.den, out.data(), stride);
    // A single plane is drawn from a LevelPicture built for each call, unlike the kept composed
    // picture of both planes.
    const tiles::LevelPicture picture(writer_.tiles(), Layout(plane_), source_.kind);
    picture.DrawScaled(left, top, width, height, z.num, z.den, out.data(), stride);
}

std::array<std::uint32_t, 64> LevelForm::Colors() const {
    std::array<std::uint32_t, 64> colors{};
    // Colour i is entry i % 16 of palette line i / 16.
    for (int i = 0; i < 64; ++i) colors[i] = color::ToRgb32(art_.Pallete[i / 16][i % 16]);
    return colors;
}

std::vector<std::uint32_t> LevelForm::ShownColors() const {
    const std::array<std::uint32_t, 64> dry = Colors();
    std::vector<std::uint32_t> colors(dry.begin(), dry.end());
    // The 64 water colours follow the dry ones only when both planes are shown and the level has
    // water, giving 128 entries.
    if (plane_ == LevelPlane::Both && source_.water)
        for (int i = 0; i < 64; ++i)
            colors.push_back(color::ToRgb32(source_.water->pallete[i / 16][i % 16]));
    return colors;
}

void LevelForm::cmdSaveTiled_Click() {
    const std::string large = std::to_string(levelart::LargeTileSide(source_.kind));
    const std::vector<platform::FileFilter> filters = {
        {"Tiled map of the " + large + "x" + large + " tiles", "*.tmx"},
        {"Tiled map of the 16x16 tiles", "*.tmx"}};
    const platform::SaveChoice choice =
        AskSaveName({platform::ProgramFolder(), "Save the level as a Tiled map", filters});
    if (choice.path.empty()) return;
    // The second filter chooses the 16x16 blocks; any other choice takes the large chunks.
    const tiles::TiledTiles tiles =
        choice.filter == 1 ? tiles::TiledTiles::Blocks : tiles::TiledTiles::Chunks;
    const Result<void> saved =
        tiles::SaveTiledLevel(tiles::TiledFileNames(choice.path, tiles), source_.foreground,
                              source_.background, source_.kind, art_, tiles, {});
    if (!saved) platform::ReportError(saved.error(), " The Tiled map was not saved.");
}

void LevelForm::cmdSave_Click() {
    const bool both = plane_ == LevelPlane::Both;
    // Both planes are always saved composed, while a single empty plane is refused with its
    // description.
    const levelart::LayoutPlane& plane = Layout(both ? LevelPlane::Foreground : plane_);
    if (!both && plane.columns == 0) {
        Inform(Description() + " There is no picture to save.");
        return;
    }
    const std::string path =
        AskSaveName({platform::ProgramFolder(), "Save the level picture", {{"PNG image", "*.png"}}})
            .path;
    if (path.empty()) return;
    // Saves the same picture the view draws: the kept composed picture, or a fresh LevelPicture of
    // the chosen plane.
    const Result<void> saved =
        both ? writer_.Save(Composed(), path)
             : writer_.Save(tiles::LevelPicture(writer_.tiles(), plane, source_.kind), path);
    if (!saved) platform::ReportError(saved.error(), " The level picture was not saved.");
}

}  // namespace ripper::forms
