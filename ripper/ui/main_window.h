// The main window: the palette as 64 swatches, previews of a column of 16x16 tiles, one
// 128x128 and one 256x256 tile chosen with scroll bars, and the commands: load a save state,
// set the first colour of every palette line, dump the three tile sheets, About.
#pragma once

#include <QPushButton>
#include <QScrollBar>
#include <QWidget>
#include <array>
#include <memory>

#include "levelart/tables.h"
#include "raster/bitmap.h"
#include "tiles/compositor.h"
#include "tiles/sheet_export.h"
#include "ui/picture_box.h"
#include "ui/swatch.h"

namespace ripper::ui {

class frmMain : public QWidget {
    Q_OBJECT

public:
    explicit frmMain(levelart::ModVars& vars, QWidget* parent = nullptr);
    ~frmMain() override;

    // The start-up before the window is first shown: the load dialog, modally, then the three
    // preview bitmaps. The previews stay black until a scroll bar moves.
    void Form_Load();

    QPushButton* cmdLoad;
    QScrollBar* VScroll2;
    PictureBox* Picture1;
    PictureBox* Picture2;
    QScrollBar* VScroll3;
    QPushButton* cmdSave16x16;
    QPushButton* cmdSave128x128;
    QPushButton* Command1;
    QPushButton* cmdAbout;
    PictureBox* Picture3;
    QScrollBar* VScroll1;
    QPushButton* cmd256x256;
    std::array<SwatchShape*, 64> shpPallete;

    // The previews: 64 x 128, 128 x 128 and 256 x 256 pixels at 24 bits.
    std::unique_ptr<raster::cBitMap> bmp16x16;
    std::unique_ptr<raster::cBitMap> bmp128x128;
    std::unique_ptr<raster::cBitMap> bmp256x256;

public slots:
    void cmdLoad_Click();
    void cmdAbout_Click();
    void Command1_Click();
    void cmdSave16x16_Click();
    void cmdSave128x128_Click();
    void cmd256x256_Click();
    void VScroll2_Change(int value);
    void VScroll3_Change(int value);
    void VScroll1_Change(int value);
    // Repaints the 64 swatches from the palette.
    void RefreshPallete();

private:
    levelart::ModVars& vars_;
    tiles::Compositor compositor_;
    tiles::SheetExport sheets_;
    int subscription_;
};

}  // namespace ripper::ui
