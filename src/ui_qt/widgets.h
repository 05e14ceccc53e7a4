// What the Qt kit builds the forms from: texts, the UI font and its sizes, buttons pressed
// by Return, logos, and the main windows' frame flags.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <string>

#include "forms/designs.h"  // Logo

class QPushButton;
class QWidget;

// The kit's texts are UTF-8.
QString UiText(const std::string& text);
std::string KitText(const QString& text);

// The forms' sans-serif font at a pixel size.
QFont UiFont(int pixelSize, bool bold = false, bool italic = false);
// A font of the forms' designs: a character height (negative) or a cell height (positive)
// in pixels, style and pitch, on the family of the given font.
QFont DesignedFont(const QFont& base, int height, bool bold, bool italic, bool fixedPitch);
// The largest pixel size whose cell (ascent + descent) is no higher than cellHeight.
int PixelSizeForCellHeight(QFont font, int cellHeight);

// Return and Enter press the button while it has the focus, as Space does; outside a
// dialog Qt leaves those keys to the window.
void PressedByEnter(QPushButton* button);

// The logos, painted in code.
QPixmap LogoPixmap(Logo logo, const QSize& size);

// Shows a window without making it modal and brings it to the front.
void ShowModeless(QWidget* window);

// Fixed-size main window flags: caption, system menu, minimize and close boxes (the
// Upgrade window adds the maximize box).
Qt::WindowFlags FixedMainWindowFlags();
