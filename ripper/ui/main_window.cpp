#include "ui/main_window.h"

#include "levelart/bit_routines.h"
#include "levelart/load_sequence.h"
#include "platform/dialogs.h"
#include "ui/about_box.h"
#include "ui/load_dialog.h"
#include "ui/twips.h"
#include "ui/window_icon.h"

namespace ripper::ui {

namespace {

QPushButton* MakeButton(QWidget* parent, const char* name, QRect place, const char* caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    button->setAutoDefault(false);
    return button;
}

// A vertical scroll bar from 0 to max that moves by 1 for an arrow or a page click and reports
// a dragged thumb once, when it is let go.
QScrollBar* MakeScrollBar(QWidget* parent, const char* name, QRect place, int max) {
    auto* bar = new QScrollBar(Qt::Vertical, parent);
    bar->setObjectName(name);
    bar->setGeometry(place);
    bar->setRange(0, max);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setTracking(false);
    return bar;
}

PictureBox* MakePicture(QWidget* parent, const char* name, QRect place) {
    auto* picture = new PictureBox(parent, place);
    picture->setObjectName(name);
    return picture;
}

// The 16x16 preview shows nine tiles 17 pixels apart from the chosen one.
constexpr int kPreviewTiles16 = 9;
constexpr int kPreviewStep16 = 17;

}  // namespace

frmMain::frmMain(levelart::ModVars& vars, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                          Qt::CustomizeWindowHint),
      vars_(vars),
      compositor_(vars.art),
      sheets_(vars.art) {
    setObjectName("frmMain");
    setWindowTitle("Kestova Ripping Tool");
    setWindowIcon(WindowIcon());
    setFixedSize(TwipsSize(8325, 4425));
    setFont(FormFont());

    cmdLoad = MakeButton(this, "cmdLoad", TwipsRect(6720, 4080, 1575, 255), "Load Save State");
    VScroll2 = MakeScrollBar(this, "VScroll2", TwipsRect(1440, 2160, 255, 1935), 1019);
    Picture1 = MakePicture(this, "Picture1", TwipsRect(120, 2160, 1335, 1935));
    Picture2 = MakePicture(this, "Picture2", TwipsRect(1800, 2160, 1935, 1935));
    VScroll3 = MakeScrollBar(this, "VScroll3", TwipsRect(3720, 2160, 255, 1935), 255);
    cmdSave16x16 =
        MakeButton(this, "cmdSave16x16", TwipsRect(120, 4080, 1575, 255), "Dump 16x16 Tiles");
    cmdSave128x128 =
        MakeButton(this, "cmdSave128x128", TwipsRect(1800, 4080, 2175, 255), "Dump 128x128 Tiles");
    Command1 = MakeButton(this, "Command1", TwipsRect(120, 1680, 3855, 255),
                          "Set a color for the first column (on every row)");
    cmdAbout = MakeButton(this, "cmdAbout", TwipsRect(5040, 4080, 1575, 255), "About...");
    Picture3 = MakePicture(this, "Picture3", TwipsRect(4080, 120, 3855, 3615));
    VScroll1 = MakeScrollBar(this, "VScroll1", TwipsRect(7920, 120, 255, 3615), 255);
    cmd256x256 =
        MakeButton(this, "cmd256x256", TwipsRect(4080, 3720, 4215, 255), "Dump 256x256 Tiles");
    for (int n = 0; n < 64; ++n) {
        const int line = n / 16, entry = n % 16;
        shpPallete[n] = new SwatchShape(this);
        shpPallete[n]->setObjectName(QString("shpPallete(%1)").arg(n));
        shpPallete[n]->setGeometry(TwipsRect(120 + 240 * entry, 240 + 360 * line, 255, 255));
    }

    QWidget* const order[] = {cmdLoad,        VScroll2, Picture1, Picture2, VScroll3, cmdSave16x16,
                              cmdSave128x128, Command1, cmdAbout, Picture3, VScroll1, cmd256x256};
    for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
    for (QWidget* picture : {static_cast<QWidget*>(Picture1), static_cast<QWidget*>(Picture2),
                             static_cast<QWidget*>(Picture3)})
        picture->setFocusPolicy(Qt::TabFocus);
    cmdLoad->setFocus();

    connect(cmdLoad, &QPushButton::clicked, this, &frmMain::cmdLoad_Click);
    connect(cmdAbout, &QPushButton::clicked, this, &frmMain::cmdAbout_Click);
    connect(Command1, &QPushButton::clicked, this, &frmMain::Command1_Click);
    connect(cmdSave16x16, &QPushButton::clicked, this, &frmMain::cmdSave16x16_Click);
    connect(cmdSave128x128, &QPushButton::clicked, this, &frmMain::cmdSave128x128_Click);
    connect(cmd256x256, &QPushButton::clicked, this, &frmMain::cmd256x256_Click);
    connect(VScroll2, &QScrollBar::valueChanged, this, &frmMain::VScroll2_Change);
    connect(VScroll3, &QScrollBar::valueChanged, this, &frmMain::VScroll3_Change);
    connect(VScroll1, &QScrollBar::valueChanged, this, &frmMain::VScroll1_Change);
    subscription_ = vars_.PalleteChanged.Subscribe([this] { RefreshPallete(); });
    RefreshPallete();
}

frmMain::~frmMain() { vars_.PalleteChanged.Unsubscribe(subscription_); }

void frmMain::Form_Load() {
    {
        frmLoad dialog(vars_, this);
        dialog.exec();
    }
    bmp16x16 = std::make_unique<raster::cBitMap>();
    bmp16x16->MakeNew(128, 64, 24);
    bmp128x128 = std::make_unique<raster::cBitMap>();
    bmp128x128->MakeNew(128, 128, 24);
    bmp256x256 = std::make_unique<raster::cBitMap>();
    bmp256x256->MakeNew(256, 256, 24);
}

void frmMain::cmdLoad_Click() {
    frmLoad dialog(vars_, this);
    dialog.exec();
}

void frmMain::cmdAbout_Click() {
    frmAbout about(this);
    about.exec();
}

void frmMain::Command1_Click() {
    const platform::ColorChoice choice = platform::CurrentDialogs().ChooseColor();
    // A cancelled dialog leaves the palette as it was.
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

void frmMain::cmdSave16x16_Click() { sheets_.DumpTiles16x16(); }

void frmMain::cmdSave128x128_Click() { sheets_.DumpTiles128x128(); }

void frmMain::cmd256x256_Click() { sheets_.DumpTiles256x256(); }

void frmMain::VScroll2_Change(int value) {
    if (!bmp16x16) return;
    for (int i = 0; i < kPreviewTiles16; ++i) {
        const int tile = value + i, y = kPreviewStep16 * i;
        if (tile < levelart::kTiles16x16) {
            compositor_.WriteTile16x16(*bmp16x16, static_cast<std::int16_t>(tile), 0,
                                       static_cast<std::int16_t>(y), 0);
            continue;
        }
        // Past the end of the table there is no tile: its place is left empty, not stale.
        for (int py = y; py < y + 16; ++py)
            for (int px = 0; px < 16; ++px) {
                std::uint8_t blend = 255;
                bmp16x16->SetPixel(px, py, 0, 0, 0, 0, blend);
            }
    }
    bmp16x16->DrawTo(Picture1->hDC(), 0, 0, 0, 0, 64, 128, 1, 1, platform::SRCCOPY);
    Picture1->update();
}

void frmMain::VScroll3_Change(int value) {
    if (!bmp128x128) return;
    compositor_.WriteTile128x128(*bmp128x128, static_cast<std::int16_t>(value), 0, 0);
    bmp128x128->DrawTo(Picture2->hDC(), 0, 0, 0, 0, 128, 128, 1, 1, platform::SRCCOPY);
    Picture2->update();
}

void frmMain::VScroll1_Change(int value) {
    if (!bmp256x256) return;
    compositor_.WriteTile256x256(*bmp256x256, static_cast<std::int16_t>(value), 0, 0);
    bmp256x256->DrawTo(Picture3->hDC(), 0, 0, 0, 0, 256, 256, 1, 1, platform::SRCCOPY);
    Picture3->update();
}

void frmMain::RefreshPallete() {
    for (int line = 0; line < levelart::kPalleteLines; ++line)
        for (int entry = 0; entry < levelart::kColorsPerLine; ++entry) {
            const levelart::PalColor& c = vars_.art.Pallete[line][entry];
            shpPallete[line * 16 + entry]->setFillColor(c.R + 256u * c.G + 65536u * c.B);
        }
}

}  // namespace ripper::ui
