// The bitmap's file and making operations as a window does them: cBitMap's own, with what went
// wrong said in its box.
#pragma once

#include <cstdint>
#include <string>

#include "raster/bitmap.h"

namespace ripper::forms {

// MakeNew; a refusal is a box of the application's title, no icon, with the refusal's message.
void MakeNewBitmap(raster::cBitMap& bitmap, std::int32_t nHeight, std::int32_t nWidth,
                   std::int32_t nBPP);

// Load; a missing file is the "Whoops" box naming it, a header not taken the refusal's box, any
// other failure an error box naming the file.
void LoadBitmap(raster::cBitMap& bitmap, std::string FromFile);

// Save; an empty ToFile writes the bitmap's FileName after asking whether to overwrite it
// (nothing when FileName is empty too). A failure is an error box naming the file. True only
// when the file was written.
bool SaveBitmap(raster::cBitMap& bitmap, std::string ToFile);

}  // namespace ripper::forms
