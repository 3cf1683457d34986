// A picture box of the Windows window: a control of its own class that paints the drawing
// surface lent to it (a target surface: a GDI memory context with a DIB section), 1:1 at 96 DPI
// and scaled by whole pixels above it.
#pragma once

#include "platform/surface.h"
#include "ui/win32/windows_api.h"

namespace ripper::ui::win32 {

// Registers the class (kPictureBoxClass) once.
void RegisterPictureBoxClass();

// The surface the box paints; 0 paints black.
void SetPictureSurface(HWND box, platform::HDC surface);
platform::HDC PictureSurfaceOf(HWND box);

// Paints a surface onto a device context over a rectangle of that size.
void PaintSurface(HDC dc, const RECT& area, platform::HDC surface);

}  // namespace ripper::ui::win32
