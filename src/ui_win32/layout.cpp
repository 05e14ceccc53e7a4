#include "ui_win32/layout.h"

namespace {

// Rounds half away from zero, as the system does when it scales by dots per inch.
int MulDivRounded(int value, int numerator, int denominator) {
  const long long product = static_cast<long long>(value) * numerator;
  const long long half = denominator / 2;
  return static_cast<int>(product >= 0 ? (product + half) / denominator
                                       : -((-product + half) / denominator));
}

}  // namespace

int ScaledToDpi(int designPixels, unsigned dpi) {
  return MulDivRounded(designPixels, static_cast<int>(dpi), 96);
}

int UnscaledFromDpi(int pixels, unsigned dpi) {
  return dpi == 0 ? pixels : MulDivRounded(pixels, 96, static_cast<int>(dpi));
}

Rect ScaledToDpi(Rect r, unsigned dpi) {
  // Edges scale, so that neighbouring controls stay neighbours.
  const int left = ScaledToDpi(r.left, dpi);
  const int top = ScaledToDpi(r.top, dpi);
  return {left, top, ScaledToDpi(r.left + r.width, dpi) - left,
          ScaledToDpi(r.top + r.height, dpi) - top};
}
