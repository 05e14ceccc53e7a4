// What the Win32 kit draws with: the program's colours as the system's, brushes and fonts
// made once and kept until the last form has gone, and the logos.
#pragma once

#include <windows.h>

#include <cstdint>

#include "forms/designs.h"  // FontSpec, Logo

// A colour of the program's encoding (0x00BBGGRR, or a system colour index with the top
// byte 0xFF) as the system draws it.
COLORREF ColorOf(uint32_t colour);
// A text colour drawn on a background: black on the button face is the neutral text, which
// takes the system's button text colour (it stays readable with a dark scheme).
COLORREF TextColorOn(uint32_t colour, uint32_t background);
HBRUSH BrushOf(uint32_t colour);

// A font of the designs at a screen's density: a negative height is the character height,
// a positive one the cell height, in design pixels; fixed pitch for columns that line up.
HFONT FontOf(FontSpec font, unsigned dpi);
// The system's status bar font at a screen's density (status bars take it, as on the
// design's platform, rather than the form's).
HFONT StatusFontOf(unsigned dpi);

// Paints a logo filling the rectangle, on the background colour.
void PaintLogo(HDC dc, const RECT& rect, Logo logo, COLORREF background);

// Every brush and font made so far goes (no control may use them any more).
void ReleasePaintResources();
