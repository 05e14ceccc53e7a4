/*
 * Keeps brushes and fonts in maps keyed by what defines them, makes each on its first request and
 * deletes them all together in ReleasePaintResources. System colours are answered with the
 * system's own brushes and are never stored. The status bar font is asked for at the given density
 * through SystemParametersInfoForDpi where user32 exports it, or else scaled from the system's
 * figures. Logos are drawn into an off-screen bitmap Oversampling times larger, then shrunk in
 * HALFTONE mode onto the target.
 */
#include "ui_win32/paint.h"

#include <map>
#include <tuple>

#include "view/colours.h"

namespace {

// Only colours that are not system colours land here, since BrushOf hands system colours to
// GetSysColorBrush first.
std::map<uint32_t, HBRUSH> brushes;
// Key: height, bold, italic, fixed pitch, density; one design font on screens of two densities is
// two fonts.
std::map<std::tuple<int, bool, bool, bool, unsigned>, HFONT> fonts;
std::map<unsigned, HFONT> statusFonts;

using MetricsForDpiFn = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);

// The face the forms' text is set in, and the one for fixed-pitch columns.
const wchar_t* const FormFace = L"Microsoft Sans Serif";
const wchar_t* const FixedFace = L"Courier New";

}  // namespace

COLORREF ColorOf(uint32_t colour) {
  if (IsSystemColour(colour)) return GetSysColor(SystemColourIndex(colour));
  return static_cast<COLORREF>(colour & 0x00FFFFFF);  // already 0x00BBGGRR
}

COLORREF TextColorOn(uint32_t colour, uint32_t background) {
  if (IsNeutralText(colour, background)) return GetSysColor(COLOR_BTNTEXT);
  return ColorOf(colour);
}

HBRUSH BrushOf(uint32_t colour) {
  if (IsSystemColour(colour)) return GetSysColorBrush(SystemColourIndex(colour));
  // operator[] inserts a null entry on first use, and the reference lets the new brush be stored
  // in place.
  HBRUSH& brush = brushes[colour];
  if (brush == nullptr) brush = CreateSolidBrush(ColorOf(colour));
  return brush;
}

HFONT FontOf(FontSpec font, unsigned dpi) {
  HFONT& made = fonts[{font.height, font.bold, font.italic, font.fixedPitch, dpi}];
  if (made == nullptr) {
    // The sign survives scaling, so a negative (character) height stays one: -12 at 144 dpi gives
    // -18.
    const int height = MulDiv(font.height, static_cast<int>(dpi), 96);
    made = CreateFontW(height, 0, 0, 0, font.bold ? FW_BOLD : FW_NORMAL, font.italic, FALSE, FALSE,
                       DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                       font.fixedPitch ? FIXED_PITCH | FF_MODERN : VARIABLE_PITCH | FF_SWISS,
                       font.fixedPitch ? FixedFace : FormFace);
  }
  return made;
}

HFONT StatusFontOf(unsigned dpi) {
  HFONT& made = statusFonts[dpi];
  if (made != nullptr) return made;
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  // Looked up at run time, so the program still starts where user32 does not export this function;
  // a null result leads to the fallback below.
  const FARPROC f =
      GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi");
  const auto forDpi = reinterpret_cast<MetricsForDpiFn>(reinterpret_cast<void (*)()>(f));
  bool found = forDpi != nullptr &&
               forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi) != FALSE;
  if (!found && SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    // The system's figures are for its own density.
    HDC dc = GetDC(nullptr);
    const int systemDpi = GetDeviceCaps(dc, LOGPIXELSY);
    ReleaseDC(nullptr, dc);
    // For example, a system at 96 dpi with lfHeight -12, asked for 144 dpi, gives -18.
    metrics.lfStatusFont.lfHeight = MulDiv(metrics.lfStatusFont.lfHeight, static_cast<int>(dpi), systemDpi);
    found = true;
  }
  // When neither source answers, the form face at -12 design pixels stands in; the result is
  // cached for this density either way.
  made = found ? CreateFontIndirectW(&metrics.lfStatusFont) : FontOf({-12}, dpi);
  return made;
}

// Handles given out before this call become invalid; the next request makes fresh ones.
void ReleasePaintResources() {
  for (auto& [colour, brush] : brushes) DeleteObject(brush);
  brushes.clear();
  for (auto& [key, font] : fonts) DeleteObject(font);
  fonts.clear();
  for (auto& [dpi, font] : statusFonts) DeleteObject(font);
  statusFonts.clear();
}

namespace {

// The logos are drawn this many times larger and then shrunk with averaging, which smooths
// their edges.
constexpr int Oversampling = 4;

// Paints with a null pen, so there is no outline; both old objects are selected back before the
// brush is deleted, as GDI needs.
void FillPolygon(HDC dc, const POINT* points, int count, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  HGDIOBJ oldBrush = SelectObject(dc, brush);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, points, count);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(brush);
}

void FillBox(HDC dc, int left, int top, int right, int bottom, COLORREF colour) {
  const POINT box[] = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
  FillPolygon(dc, box, 4, colour);
}

// A chip package with pins on both long sides and an upward arrow on it.
void PaintChip(HDC dc, int w, int h) {
  // All measures are fractions of the oversampled size, so the shape is the same at any size.
  const int bodyLeft = w * 12 / 100;
  const int bodyRight = w - w * 12 / 100;
  const int bodyTop = h * 4 / 100;
  const int bodyBottom = h - h * 4 / 100;
  const int pin = w * 8 / 100;
  for (int i = 0; i < 4; ++i) {
    // Pins sit at 14, 36, 58 and 80 percent of the body's height, one pair per row.
    const int y = bodyTop + (bodyBottom - bodyTop) * (14 + 22 * i) / 100;
    FillBox(dc, 0, y, bodyLeft, y + pin, RGB(0xB0, 0xB4, 0xBA));
    FillBox(dc, bodyRight, y, w, y + pin, RGB(0xB0, 0xB4, 0xBA));
  }
  HBRUSH body = CreateSolidBrush(RGB(0x26, 0x32, 0x38));
  HGDIOBJ oldBrush = SelectObject(dc, body);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  // Corner radius is multiplied by Oversampling so that it comes out as 6 pixels after shrinking.
  RoundRect(dc, bodyLeft, bodyTop, bodyRight, bodyBottom, 6 * Oversampling, 6 * Oversampling);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(body);
  const int cx = (bodyLeft + bodyRight) / 2;
  const int cy = (bodyTop + bodyBottom) / 2;
  const int aw = (bodyRight - bodyLeft) * 22 / 100;
  const int ah = (bodyBottom - bodyTop) * 30 / 100;
  const int stem = aw * 45 / 100;
  // Head from the tip at cy - ah down to the bar at cy, half-width aw; stem from cy to cy + ah,
  // half-width stem.
  const POINT arrow[] = {{cx, cy - ah},      {cx + aw, cy},     {cx + stem, cy},
                         {cx + stem, cy + ah}, {cx - stem, cy + ah}, {cx - stem, cy},
                         {cx - aw, cy}};
  FillPolygon(dc, arrow, 7, RGB(0x4C, 0xAF, 0x50));
}

// A round badge with a lightning-shaped arrow: data going down the line.
void PaintArrow(HDC dc, int w, int h) {
  // Leaves a margin of 2 * Oversampling, so the rim pen (as wide, centred on the edge) stays
  // inside the bitmap.
  const int d = (w < h ? w : h) - 2 * Oversampling;
  const int left = (w - d) / 2;
  const int top = (h - d) / 2;
  HBRUSH disc = CreateSolidBrush(RGB(0x19, 0x76, 0xD2));
  HPEN rim = CreatePen(PS_SOLID, 2 * Oversampling, RGB(0x0D, 0x47, 0xA1));
  HGDIOBJ oldBrush = SelectObject(dc, disc);
  HGDIOBJ oldPen = SelectObject(dc, rim);
  Ellipse(dc, left, top, left + d, top + d);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
  DeleteObject(rim);
  DeleteObject(disc);
  // Maps percentages of the disc's diameter to points inside its bounding square.
  const auto at = [&](int x, int y) { return POINT{left + d * x / 100, top + d * y / 100}; };
  const POINT bolt[] = {at(56, 12), at(30, 54), at(48, 54), at(40, 88), at(72, 42), at(54, 42)};
  FillPolygon(dc, bolt, 6, RGB(0xFF, 0xD5, 0x4F));
}

}  // namespace

void PaintLogo(HDC dc, const RECT& rect, Logo logo, COLORREF background) {
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  // An empty or inverted rectangle draws nothing and makes no GDI objects.
  if (w <= 0 || h <= 0) return;
  const int bw = w * Oversampling;
  const int bh = h * Oversampling;
  HDC big = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, bw, bh);
  HGDIOBJ oldBitmap = SelectObject(big, bitmap);
  HBRUSH fill = CreateSolidBrush(background);
  const RECT all = {0, 0, bw, bh};
  // The background is painted first so that shrinking blends the logo's edges into it; a logo
  // other than Chip or Arrow leaves only this fill.
  FillRect(big, &all, fill);
  DeleteObject(fill);
  if (logo == Logo::Chip)
    PaintChip(big, bw, bh);
  else if (logo == Logo::Arrow)
    PaintArrow(big, bw, bh);
  const int oldMode = SetStretchBltMode(dc, HALFTONE);
  // HALFTONE mode needs the brush origin set again after it is selected.
  SetBrushOrgEx(dc, rect.left, rect.top, nullptr);
  StretchBlt(dc, rect.left, rect.top, w, h, big, 0, 0, bw, bh, SRCCOPY);
  SetStretchBltMode(dc, oldMode);
  SelectObject(big, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(big);
}
