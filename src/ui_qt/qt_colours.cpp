/*
 * Converts the program's 32-bit colour encoding into Qt colours and writes them into widget
 * palettes. A system colour is read from a role of the application palette, and any other value is
 * unpacked as red, green and blue bytes.
 */
#include "ui_qt/qt_colours.h"

#include <QGuiApplication>
#include <QPalette>
#include <QWidget>

namespace {

// System colour indices that can occur in the encoding's low byte.
constexpr uint32_t SystemButtonFace = 0x0F;
constexpr uint32_t SystemWindow = 0x05;
constexpr uint32_t SystemWindowText = 0x08;
constexpr uint32_t SystemButtonText = 0x12;

// Reads the current application palette on each call. An index not listed here falls back to the
// window colour, just as the button face does.
QColor SystemColour(uint32_t index) {
  const QPalette palette = QGuiApplication::palette();
  switch (index) {
    case SystemWindow: return palette.color(QPalette::Base);
    case SystemWindowText: return palette.color(QPalette::WindowText);
    case SystemButtonText: return palette.color(QPalette::ButtonText);
    case SystemButtonFace:
    default: return palette.color(QPalette::Window);
  }
}

}  // namespace

QColor ToQColor(uint32_t colour) {
  if (IsSystemColour(colour)) return SystemColour(SystemColourIndex(colour));
  // Red is the low byte, then green, then blue. For example, 0x00FF8040 gives red 0x40, green 0x80
  // and blue 0xFF, and the top byte is not used.
  return QColor(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF),
                static_cast<int>((colour >> 16) & 0xFF));
}

QColor TextColourOn(uint32_t colour, uint32_t background) {
  if (IsNeutralText(colour, background)) return SystemColour(SystemWindowText);
  return ToQColor(colour);
}

void SetTextColour(QWidget* widget, uint32_t colour, uint32_t background) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, TextColourOn(colour, background));
  widget->setPalette(palette);
}

void SetBackgroundColour(QWidget* widget, uint32_t colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Window, ToQColor(colour));
  widget->setPalette(palette);
  // Without auto-fill the widget would not paint its Window role, so the new colour would not
  // show.
  widget->setAutoFillBackground(true);
}
