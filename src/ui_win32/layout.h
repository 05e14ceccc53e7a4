// Where a control lies on a screen: designs are laid out in pixels at 96 dots per inch (and
// anchored as the forms' designs say); a screen of another density scales everything.
#pragma once

#include "forms/designs.h"  // Rect, Size, Anchored

// Design pixels to the pixels of a screen of dpi dots per inch, and back.
int ScaledToDpi(int designPixels, unsigned dpi);
int UnscaledFromDpi(int pixels, unsigned dpi);
Rect ScaledToDpi(Rect designRect, unsigned dpi);
