/*
 * Builds the Qt kit's small pieces: UTF-8 text conversion, the forms' fonts, buttons that Return
 * presses, painted logos, bringing windows forward and the fixed main-window frame. DesignedFont
 * starts from a base font and takes its pixel size either straight from a negative height or from
 * PixelSizeForCellHeight's downward search over a positive cell height. LogoPixmap paints on a
 * transparent, antialiased pixmap one pixel in from each edge, through one of two painting
 * helpers.
 */
#include "ui_qt/widgets.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

QString UiText(const std::string& text) { return QString::fromStdString(text); }

std::string KitText(const QString& text) { return text.toStdString(); }

QFont UiFont(int pixelSize, bool bold, bool italic) {
  QFont font(QStringLiteral("Sans Serif"));
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixelSize);
  font.setBold(bold);
  font.setItalic(italic);
  return font;
}

QFont DesignedFont(const QFont& base, int height, bool bold, bool italic, bool fixedPitch) {
  QFont font = base;
  if (fixedPitch) {
    font.setFamily(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
  }
  font.setBold(bold);
  font.setItalic(italic);
  font.setUnderline(false);
  font.setStrikeOut(false);
  // A negative height is a character height used directly as the pixel size, so -13 gives 13. A
  // positive one is searched for only after family, pitch, weight and style are set, so the search
  // measures the final font.
  font.setPixelSize(height < 0 ? -height : PixelSizeForCellHeight(font, height));
  return font;
}

// Steps down from cellHeight one pixel at a time until QFontMetrics::height fits. For example,
// cellHeight 16 with heights 19, 17 and 16 at sizes 16, 15 and 14 returns 14. The loop stops at 1,
// so a cellHeight of 1 or less comes back unchanged, fitting or not.
int PixelSizeForCellHeight(QFont font, int cellHeight) {
  int pixelSize = cellHeight;
  for (; pixelSize > 1; --pixelSize) {
    font.setPixelSize(pixelSize);
    if (QFontMetrics(font).height() <= cellHeight) break;
  }
  return pixelSize;
}

void PressedByEnter(QPushButton* button) { button->setAutoDefault(true); }

namespace {

// A chip package with pins on both long sides and an upward arrow on it.
void PaintChip(QPainter& p, const QRectF& r) {
  const qreal pinW = r.width() * 0.08;
  const QRectF body =
      r.adjusted(r.width() * 0.12, r.height() * 0.04, -r.width() * 0.12, -r.height() * 0.04);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xB0, 0xB4, 0xBA));
  for (int i = 0; i < 4; ++i) {
    // Four pin rows at 14, 36, 58 and 80 percent of the body's height, each drawn on both sides
    // from the outer edge to the body.
    const qreal y = body.top() + body.height() * (0.14 + 0.22 * i);
    p.drawRect(QRectF(r.left(), y, body.left() - r.left(), pinW));
    p.drawRect(QRectF(body.right(), y, r.right() - body.right(), pinW));
  }
  p.setBrush(QColor(0x26, 0x32, 0x38));
  p.drawRoundedRect(body, 3, 3);
  p.setBrush(QColor(0x4C, 0xAF, 0x50));
  const QPointF c = body.center();
  const qreal w = body.width() * 0.22;
  const qreal h = body.height() * 0.30;
  QPainterPath arrow;
  arrow.moveTo(c.x(), c.y() - h);
  arrow.lineTo(c.x() + w, c.y());
  arrow.lineTo(c.x() + w * 0.45, c.y());
  arrow.lineTo(c.x() + w * 0.45, c.y() + h);
  arrow.lineTo(c.x() - w * 0.45, c.y() + h);
  arrow.lineTo(c.x() - w * 0.45, c.y());
  arrow.lineTo(c.x() - w, c.y());
  arrow.closeSubpath();
  p.drawPath(arrow);
}

// A round badge with a lightning-shaped arrow: data going down the line.
void PaintArrow(QPainter& p, const QRectF& r) {
  // Two pixels less than the smaller side, so the 2-pixel outline stays inside the pixmap.
  const qreal d = qMin(r.width(), r.height()) - 2;
  const QRectF disc(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
  p.setPen(QPen(QColor(0x0D, 0x47, 0xA1), 2));
  p.setBrush(QColor(0x19, 0x76, 0xD2));
  p.drawEllipse(disc);
  QPainterPath bolt;
  const auto at = [&](qreal x, qreal y) {
    return QPointF(disc.left() + disc.width() * x, disc.top() + disc.height() * y);
  };
  bolt.moveTo(at(0.56, 0.12));
  bolt.lineTo(at(0.30, 0.54));
  bolt.lineTo(at(0.48, 0.54));
  bolt.lineTo(at(0.40, 0.88));
  bolt.lineTo(at(0.72, 0.42));
  bolt.lineTo(at(0.54, 0.42));
  bolt.closeSubpath();
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xD5, 0x4F));
  p.drawPath(bolt);
}

}  // namespace

QPixmap LogoPixmap(Logo logo, const QSize& size) {
  QPixmap pixmap(size);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(1, 1, size.width() - 2, size.height() - 2);
  if (logo == Logo::Chip)
    PaintChip(p, r);
  else
    PaintArrow(p, r);
  return pixmap;
}

void ShowModeless(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

Qt::WindowFlags FixedMainWindowFlags() {
  return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
}
