// A status bar with fixed-width text panels, addressed by panel index.
#pragma once

#include <QStatusBar>
#include <vector>

class QFont;
class QLabel;

// The designed panel widths, scaled to the font a panel shows (as the forms' designs say:
// PanelScale), so that the bar keeps its proportions and its texts fit.
double DesignedFontScale(const QFont& font);
int ScaledPanelWidth(int designedWidth, const QFont& font);

class TStatusBar : public QStatusBar {
  Q_OBJECT
 public:
  // designedWidths: the panels' widths in pixels for the designed font, scaled to the bar's.
  TStatusBar(const std::vector<int>& designedWidths, QWidget* parent);
  int panelCount() const { return static_cast<int>(panels_.size()); }
  // Writes a panel's text as plain text; an index without a panel is ignored. A text that
  // does not fit its panel is there in full as the panel's tooltip.
  void setPanelText(int index, const QString& text);
  QString panelText(int index) const;
  QLabel* panel(int index) const;

 private:
  std::vector<QLabel*> panels_;
};
