// Where a control lies: designs are laid out in pixels at 96 dots per inch on the designed
// client size; a window of another size moves or stretches its anchored controls, and a
// screen of another density scales everything.
#pragma once

#include "forms/kit.h"  // Rect

struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};

// A control placed at base when its parent was baseParent keeps its distances to the
// anchored sides of a parent that is now parent (design pixels); anchored on both opposite
// sides, it grows with the parent.
Rect Anchored(Rect base, Size baseParent, Size parent, uint8_t anchors);

// Design pixels to the pixels of a screen of dpi dots per inch, and back.
int ScaledToDpi(int designPixels, unsigned dpi);
int UnscaledFromDpi(int pixels, unsigned dpi);
Rect ScaledToDpi(Rect designRect, unsigned dpi);
