/*
 * Records what the engine asks its view to show. RecordingOps supplies static functions for the
 * EngineView table Ops, and the constructor installs that table. Each function reaches the one
 * live RecordingView through Current, appends a log line, and updates the field that the window
 * would show. Texts meant for the message go to the main status bar's message panel while the
 * Upgrade window runs, and to message_ otherwise. message() reads from the same place.
 */
#include "support/recording_view.h"

#include <cstdio>

namespace {
// Set by the constructor and cleared by the destructor; RecordingOps::v() dereferences it on every
// call.
RecordingView* Current = nullptr;

// A null text is recorded as an empty string, so log lines and panels never hold a null.
std::string Text(const char* text) { return text != nullptr ? text : ""; }

// Lowercase hex without prefix or padding, e.g. 0x8000 gives "8000". Sixteen characters hold any
// 32-bit value and its terminator.
std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "%x", value);
  return text;
}
}  // namespace

struct RecordingOps {
  static RecordingView& v() { return *Current; }
  // An index outside the five panels is dropped, e.g. -1 or 5 leaves every panel as it was.
  static void setPanel(std::array<std::string, 5>& panels, int index, const char* text) {
    if (index >= 0 && index < static_cast<int>(panels.size())) panels[static_cast<size_t>(index)] = Text(text);
  }
  // Results and progress texts: the Upgrade window writes them into its status bar.
  static void writeMessage(const char* text, uint32_t colour) {
    // RunningWindow is read at write time. The panel index comes from the StatusPanels table, and
    // the bar's five panels are created on the first write. The colour is kept in both cases.
    if (RunningWindow == MainWindow::Upgrade)
      setPanel(v().panels_[static_cast<int32_t>(RecordingView::MainStatusBar)],
               StatusPanels[MessagePanel], text);
    else
      v().message_ = Text(text);
    v().messageColour = colour;
  }

  static void showResult(const char* text, uint32_t colour) {
    v().log.push_back("ShowResult " + Text(text) + " " + Hex(colour));
    writeMessage(text, colour);
    // A result ends a run, so the start button counts as offered again.
    v().startOffered = true;
  }
  static void showProgress(const char* text, uint32_t colour) {
    v().log.push_back("ShowProgress " + Text(text) + " " + Hex(colour));
    writeMessage(text, colour);
  }
  static void setPlainMark(uint8_t plain) {
    v().log.push_back("SetPlainMark " + std::to_string(plain));
    v().plainMark = plain;
  }
  static void setBusy() {
    v().log.push_back("SetBusy");
    // The Upgrade window clears its device panel.
    if (RunningWindow == MainWindow::Upgrade)
      setPanel(v().panels_[static_cast<int32_t>(RecordingView::MainStatusBar)],
               StatusPanels[DevicePanel], " ");
    // Busy until setIdle or showResult sets startOffered back.
    v().startOffered = false;
  }
  static void setIdle() {
    v().log.push_back("SetIdle");
    v().startOffered = true;
  }
  static void setStatusText(StatusBarHandle bar, StatusPanelEntry entry, const char* text) {
    v().log.push_back("SetStatusText " + std::to_string(static_cast<int32_t>(bar)) + " " +
                      std::to_string(entry) + " " + Text(text));
    // A call for StatusBarHandle::None is logged but changes no panel.
    if (bar != StatusBarHandle::None)
      setPanel(v().panels_[static_cast<int32_t>(bar)], StatusPanels[entry], text);
  }
  static void showDeviceInfo() {
    v().log.push_back("ShowDeviceInfo");
    ++v().deviceInfoShown;
  }
  // The flags argument is ignored and the answer is always 0, whatever the text.
  static int errorBox(const char* text, const char* caption, int) {
    v().log.push_back("ErrorBox " + Text(caption) + ": " + Text(text));
    v().errorBoxes.push_back(Text(text));
    return 0;
  }
  // bar() creates a bar's record on its first use, starting at position 0, maximum 100, not
  // smooth.
  static void setBarPosition(BarHandle bar, int position) { v().bar(bar).position = position; }
  static void setBarMaximum(BarHandle bar, int maximum) { v().bar(bar).maximum = maximum; }
  static void setBarSmooth(BarHandle bar, bool smooth) { v().bar(bar).smooth = smooth; }
  static void setBarState(BarHandle bar, BarState state) { v().bar(bar).state = state; }
  static void setUpdaterStatusText(StatusPanelEntry entry, const char* text) {
    v().log.push_back("SetUpdaterStatusText " + std::to_string(entry) + " " + Text(text));
    setPanel(v().updaterPanels_, StatusPanels[entry], text);
  }
  static void hideUpdaterResult() { v().updaterResultHidden = true; }
  static void showStep(EngineStep step) { v().steps.push_back(step); }
};

namespace {
// The aggregate is filled by position, so this order must follow EngineView's members.
const EngineView Ops = {
    RecordingOps::showResult,     RecordingOps::showProgress,
    RecordingOps::setPlainMark,   RecordingOps::setBusy,
    RecordingOps::setIdle,        RecordingOps::setStatusText,
    RecordingOps::showDeviceInfo, RecordingOps::errorBox,
    RecordingOps::setBarPosition,
    RecordingOps::setBarMaximum,  RecordingOps::setBarSmooth,
    RecordingOps::setBarState,    RecordingOps::setUpdaterStatusText,
    RecordingOps::hideUpdaterResult, RecordingOps::showStep,
};
}  // namespace

RecordingView::RecordingView() {
  // Current is set before the view is installed, so the first engine call already finds this view.
  Current = this;
  InstallEngineView(&Ops);
}

RecordingView::~RecordingView() {
  // The reverse order: the engine loses the view before Current goes null.
  InstallEngineView(nullptr);
  Current = nullptr;
}

// Restores the same values as the members' initializers. Emptying bars_ and panels_ makes every
// bar and panel read as new again.
void RecordingView::clear() {
  message_.clear();
  messageColour = 0;
  startOffered = true;
  plainMark = -1;
  deviceInfoShown = 0;
  updaterResultHidden = false;
  bars_.clear();
  panels_.clear();
  updaterPanels_ = {};
  errorBoxes.clear();
  steps.clear();
  log.clear();
}

std::string RecordingView::message() const {
  // Chosen by RunningWindow at read time: a message written while another window ran stays in
  // message_ and is not returned here.
  if (RunningWindow == MainWindow::Upgrade) return panel(MainStatusBar, StatusPanels[MessagePanel]);
  return message_;
}

std::string RecordingView::panel(StatusBarHandle statusBar, int index) const {
  const auto it = panels_.find(static_cast<int32_t>(statusBar));
  // An unknown bar or an index outside its panels gives an empty string, e.g. panel(MainStatusBar,
  // 7) gives "".
  if (it == panels_.end() || index < 0 || index >= static_cast<int>(it->second.size())) return "";
  return it->second[static_cast<size_t>(index)];
}

std::string RecordingView::updaterPanel(int index) const {
  return index >= 0 && index < static_cast<int>(updaterPanels_.size())
             ? updaterPanels_[static_cast<size_t>(index)]
             : "";
}
