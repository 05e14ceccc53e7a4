/*
 * Forwards each engine view call to the table installed with InstallEngineView, doing nothing when
 * no table is installed or the entry is null. The file also holds the running window and the
 * status panel table, which ResetView puts back to their start values.
 */
#include "view/view.h"

MainWindow RunningWindow = MainWindow::None;
// Indexed by StatusPanelEntry; each value is the status-bar panel that entry writes to.
int32_t StatusPanels[4] = {0, 1, 2, 3};

namespace {

// Not owned: the installed table must outlive its installation.
const EngineView* installedView = nullptr;

// The installed operation, or null when there is no view or it leaves the operation out.
template <class Op>
Op Operation(Op EngineView::*op) {
  // The pointer-to-member lets every operation share one null check for both the view and the
  // entry.
  return installedView != nullptr ? installedView->*op : nullptr;
}

}  // namespace

void InstallEngineView(const EngineView* view) { installedView = view; }

void ShowResult(const char* text, uint32_t colour) {
  if (auto op = Operation(&EngineView::showResult)) op(text, colour);
}

void ShowProgress(const char* text, uint32_t colour) {
  if (auto op = Operation(&EngineView::showProgress)) op(text, colour);
}

void SetPlainMark(uint8_t plain) {
  if (auto op = Operation(&EngineView::setPlainMark)) op(plain);
}

void SetBusy() {
  if (auto op = Operation(&EngineView::setBusy)) op();
}

void SetIdle() {
  if (auto op = Operation(&EngineView::setIdle)) op();
}

void SetStatusText(StatusBarHandle statusBar, StatusPanelEntry entry, const char* text) {
  if (auto op = Operation(&EngineView::setStatusText)) op(statusBar, entry, text);
}

void ShowDeviceInfo() {
  if (auto op = Operation(&EngineView::showDeviceInfo)) op();
}

int ErrorBox(const char* text, const char* caption, int flags) {
  auto op = Operation(&EngineView::errorBox);
  // Without a view or errorBox entry, ErrorBox answers 0.
  return op != nullptr ? op(text, caption, flags) : 0;
}

void SetBarPosition(BarHandle bar, int position) {
  if (auto op = Operation(&EngineView::setBarPosition)) op(bar, position);
}

void SetBarMaximum(BarHandle bar, int maximum) {
  if (auto op = Operation(&EngineView::setBarMaximum)) op(bar, maximum);
}

void SetBarSmooth(BarHandle bar, bool smooth) {
  if (auto op = Operation(&EngineView::setBarSmooth)) op(bar, smooth);
}

void SetBarState(BarHandle bar, BarState state) {
  if (auto op = Operation(&EngineView::setBarState)) op(bar, state);
}

void SetUpdaterStatusText(StatusPanelEntry entry, const char* text) {
  if (auto op = Operation(&EngineView::setUpdaterStatusText)) op(entry, text);
}

void HideUpdaterResult() {
  if (auto op = Operation(&EngineView::hideUpdaterResult)) op();
}

void ShowStep(EngineStep step) {
  if (auto op = Operation(&EngineView::showStep)) op(step);
}

void ResetView() {
  // Every entry is set by name, so a window's set-up that moved DevicePanel to panel 3 is undone.
  RunningWindow = MainWindow::None;
  StatusPanels[PortPanel] = 0;
  StatusPanels[MessagePanel] = 1;
  StatusPanels[DevicePanel] = 2;
  StatusPanels[ExtraPanel] = 3;
}
