/*
 * Builds a status bar of fixed-width, plain-text panels whose designed widths are scaled to the
 * font, and shows a text that is cut off in full as a tooltip. DesignedFontScale turns the average
 * advance of PanelMeasureLetters into a scale through PanelScale. ScaledPanelWidth rounds a
 * designed width times that scale, and the constructor sizes each label once with it.
 * setPanelText, panelText and panel all go through panel()'s index check.
 */
#include "ui_qt/status_bar.h"

#include <QFont>
#include <QFontMetricsF>
#include <QLabel>
#include <QTextDocument>
#include <cmath>

#include "forms/designs.h"

namespace {

// Measures in the label's own font against the width inside its frame and margins; a text exactly
// as wide as that counts as fitting.
bool TextFits(const QLabel* label, const QString& text) {
  return label->fontMetrics().horizontalAdvance(text) <= label->contentsRect().width();
}

}  // namespace

double DesignedFontScale(const QFont& font) {
  const QString letters = QString::fromLatin1(PanelMeasureLetters);
  return PanelScale(QFontMetricsF(font).horizontalAdvance(letters) / letters.size());
}

int ScaledPanelWidth(int designedWidth, const QFont& font) {
  return static_cast<int>(std::lround(designedWidth * DesignedFontScale(font)));
}

TStatusBar::TStatusBar(const std::vector<int>& designedWidths, QWidget* parent)
    : QStatusBar(parent) {
  setSizeGripEnabled(false);
  for (int designedWidth : designedWidths) {
    auto* label = new QLabel(this);
    label->setTextFormat(Qt::PlainText);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setContentsMargins(2, 0, 2, 0);
    // A fixed size, so a new text never lays the whole bar out again.
    label->setFixedSize(ScaledPanelWidth(designedWidth, label->font()), label->sizeHint().height());
    addWidget(label);
    panels_.push_back(label);
  }
}

void TStatusBar::setPanelText(int index, const QString& text) {
  QLabel* label = panel(index);
  if (label == nullptr) return;
  label->setText(text);
  // As plain text, blanks kept: a tooltip that looks like markup would be taken as markup.
  label->setToolTip(TextFits(label, text) ? QString()
                                          : Qt::convertFromPlainText(text, Qt::WhiteSpacePre));
}

QString TStatusBar::panelText(int index) const {
  const QLabel* label = panel(index);
  return label != nullptr ? label->text() : QString();
}

QLabel* TStatusBar::panel(int index) const {
  // A negative index or one past the last panel gives null, which setPanelText ignores and
  // panelText turns into an empty string.
  return index >= 0 && index < panelCount() ? panels_[static_cast<size_t>(index)] : nullptr;
}
