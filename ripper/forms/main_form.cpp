#include "forms/main_form.h"

#include "levelart/bit_routines.h"
#include "levelart/load_sequence.h"
#include "platform/dialogs.h"

namespace ripper::forms {

namespace {

// The 16x16 preview shows nine tiles 17 pixels apart from the chosen one.
constexpr int kPreviewTiles16 = 9;
constexpr int kPreviewStep16 = 17;

std::unique_ptr<raster::cBitMap> MakePreview(int height, int width) {
    auto bitmap = std::make_unique<raster::cBitMap>();
    bitmap->MakeNew(height, width, 24);
    return bitmap;
}

}  // namespace

MainForm::MainForm(levelart::ModVars& vars, MainView& view)
    : vars_(vars), view_(view), compositor_(vars.art), sheets_(vars.art) {
    subscription_ = vars_.PalleteChanged.Subscribe([this] { RefreshPallete(); });
    RefreshPallete();
}

MainForm::~MainForm() { vars_.PalleteChanged.Unsubscribe(subscription_); }

void MainForm::Form_Load() {
    view_.ShowLoadDialog();
    bmp16x16_ = MakePreview(128, 64);
    bmp128x128_ = MakePreview(128, 128);
    bmp256x256_ = MakePreview(256, 256);
}

void MainForm::cmdLoad_Click() { view_.ShowLoadDialog(); }

void MainForm::cmdAbout_Click() { view_.ShowAboutBox(); }

void MainForm::Command1_Click() {
    const platform::ColorChoice choice = platform::CurrentDialogs().ChooseColor();
    if (!choice.confirmed) return;
    const auto C = static_cast<std::int32_t>(choice.color);
    for (auto& line : vars_.art.Pallete) {
        line[0].R = static_cast<std::uint8_t>(C & 255);
        line[0].G = static_cast<std::uint8_t>(levelart::ShiftRight(C, 8) & 255);
        line[0].B = static_cast<std::uint8_t>(levelart::ShiftRight(C, 16));
    }
    vars_.art.Changed();
    levelart::ReportShiftFallback();
    RefreshPallete();
}

void MainForm::cmdSave16x16_Click() { sheets_.DumpTiles16x16(); }

void MainForm::cmdSave128x128_Click() { sheets_.DumpTiles128x128(); }

void MainForm::cmd256x256_Click() { sheets_.DumpTiles256x256(); }

void MainForm::VScroll2_Change(int Value) {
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
    if (!bmp128x128_) return;
    compositor_.WriteTile128x128(*bmp128x128_, static_cast<std::int16_t>(Value), 0, 0);
    Present(*bmp128x128_, Picture::Picture2, 128, 128);
}

void MainForm::VScroll1_Change(int Value) {
    if (!bmp256x256_) return;
    compositor_.WriteTile256x256(*bmp256x256_, static_cast<std::int16_t>(Value), 0, 0);
    Present(*bmp256x256_, Picture::Picture3, 256, 256);
}

void MainForm::Present(const raster::cBitMap& bitmap, Picture box, int width, int height) {
    bitmap.DrawTo(view_.PictureSurface(box), 0, 0, 0, 0, width, height, 1, 1, platform::SRCCOPY);
    view_.RepaintPicture(box);
}

void MainForm::RefreshPallete() {
    for (int line = 0; line < levelart::kPalleteLines; ++line)
        for (int entry = 0; entry < levelart::kColorsPerLine; ++entry) {
            const levelart::PalColor& c = vars_.art.Pallete[line][entry];
            view_.SetSwatchColor(line * levelart::kColorsPerLine + entry,
                                 c.R + 256u * c.G + 65536u * c.B);
        }
}

}  // namespace ripper::forms
