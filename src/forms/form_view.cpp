#include "forms/form_view.h"

#include <cstdio>

#include "catalogue/catalogue.h"
#include "catalogue/version_listing.h"
#include "forms/forms.h"
#include "forms/loader_form.h"
#include "forms/recording.h"
#include "forms/updater_form.h"
#include "forms/upgrade_form.h"
#include "platform/waiting.h"
#include "protocol/decoder.h"
#include "view/colours.h"

namespace {

// A handle is its control's form and name; no control has handle 0 (None).
int32_t HandleValue(ControlId control) {
  return (static_cast<int32_t>(control.form) << 8) | static_cast<int32_t>(control.control);
}

ControlId ControlOfValue(int32_t value) {
  return {static_cast<FormId>((value >> 8) & 0xFF), static_cast<Control>(value & 0xFF)};
}

// The main window that runs the engine, as long as it exists.
bool Running(MainWindow window, const void* form) {
  return RunningWindow == window && form != nullptr;
}
bool LoaderRuns() { return Running(MainWindow::Loader, Form6); }
bool UpgradeRuns() { return Running(MainWindow::Upgrade, Form5); }
bool UpdaterRuns() { return Running(MainWindow::Updater, Form1); }

// The Loader's message line: large bold for results and coloured messages, smaller plain
// for neutral ones (cell heights in pixels).
constexpr FontSpec LoaderLargeFont = {32, true};
constexpr FontSpec LoaderPlainFont = {25, false};

void WriteMessagePanel(ControlId statusBar, const char* text) {
  kit::SetPanelText(statusBar, StatusPanels[MessagePanel], Utf8OfLatin1(text));
}

// Swaps the stop button for the start button and gives it the focus. The start button is
// shown before it takes the focus: a hidden control cannot hold it.
void ShowStartButton(ControlId start, ControlId stop) {
  kit::SetVisible(stop, false);
  kit::SetVisible(start, true);
  kit::SetFocus(start);
}

// Swaps the start button for the stop button and hands it the focus, so that Return stops
// the run. The stop button takes the focus before the start button goes: a toolkit that
// drops the focus of a hidden control would leave it nowhere.
void ShowStopButton(ControlId start, ControlId stop) {
  kit::SetVisible(stop, true);
  kit::SetFocus(stop);
  kit::SetVisible(start, false);
}

// The Loader's buttons stay in place and are enabled in turn; the focus goes with the one
// that can be pressed, handed over before the other is disabled.
void EnableLoaderButton(ControlId enabled, ControlId disabled) {
  kit::SetEnabled(enabled, true);
  kit::SetFocus(enabled);
  kit::SetEnabled(disabled, false);
}

// The Updater's result and progress line.
void WriteUpdaterLine(const char* text, uint32_t background, uint32_t textColour) {
  kit::SetText(TForm1::Label2, Utf8OfLatin1(text));
  kit::SetVisible(TForm1::Label2, true);
  kit::SetBackground(TForm1::Label2, background);
  kit::SetTextColour(TForm1::Label2, textColour);
}

void ViewShowResult(const char* text, uint32_t colour) {
  NoteMessage(text);
  if (LoaderRuns()) {
    // "Abort" is disabled: "Update FW" takes the focus it held, ready for the next start.
    EnableLoaderButton(TForm6::Button1, TForm6::Button2);
    kit::SetFont(TForm6::Label1, LoaderLargeFont);
    kit::SetAlignment(TForm6::Label1, Align::Centre);
    kit::SetTextColour(TForm6::Label1, colour);
    kit::SetText(TForm6::Label1, Utf8OfLatin1(text));
    kit::Repaint(TForm6::Label1);
  } else if (UpgradeRuns()) {
    ShowStartButton(TForm5::Button1, TForm5::Button2);
    WriteMessagePanel(TForm5::StatusBar1, text);
  } else if (UpdaterRuns()) {
    WriteUpdaterLine(text, colour, ColourWhite);
    ShowStartButton(TForm1::Button1, TForm1::Button2);
  }
}

void ViewShowProgress(const char* text, uint32_t colour) {
  NoteMessage(text);
  if (LoaderRuns()) {
    const uint32_t c = colour == ColourButtonFace ? ColourBlack : colour;
    kit::SetTextColour(TForm6::Label1, c);
    kit::SetFont(TForm6::Label1, c == ColourBlack ? LoaderPlainFont : LoaderLargeFont);
    kit::SetAlignment(TForm6::Label1, Align::Left);
    kit::SetText(TForm6::Label1, Utf8OfLatin1(text));
  } else if (UpgradeRuns()) {
    WriteMessagePanel(TForm5::StatusBar1, text);
  } else if (UpdaterRuns()) {
    WriteUpdaterLine(text, colour, ColourBlack);
  }
}

void ViewSetPlainMark(uint8_t plain) {
  const uint32_t colour = plain != 0 ? ColourSilver : ColourButtonFace;
  if (LoaderRuns()) return;
  if (UpgradeRuns()) {
    kit::SetBackground(TForm5::Panel1, colour);
  } else if (UpdaterRuns()) {
    kit::SetBackground(TForm1::Label1, colour);
  }
}

void ViewSetBusy() {
  if (LoaderRuns()) {
    EnableLoaderButton(TForm6::Button2, TForm6::Button1);
  } else if (UpgradeRuns()) {
    kit::SetPanelText(TForm5::StatusBar1, StatusPanels[DevicePanel], " ");
    ShowStopButton(TForm5::Button1, TForm5::Button2);
  } else if (UpdaterRuns()) {
    ShowStopButton(TForm1::Button1, TForm1::Button2);
  }
}

void ViewSetIdle() {
  if (LoaderRuns()) {
    EnableLoaderButton(TForm6::Button1, TForm6::Button2);
  } else if (UpgradeRuns()) {
    ShowStartButton(TForm5::Button1, TForm5::Button2);
  } else if (UpdaterRuns()) {
    ShowStartButton(TForm1::Button1, TForm1::Button2);
  }
}

void ViewSetStatusText(StatusBarHandle statusBar, StatusPanelEntry entry, const char* text) {
  if (statusBar == StatusBarHandle::None) return;
  if (entry == MessagePanel) NoteMessage(text);
  kit::SetPanelText(ControlOf(statusBar), StatusPanels[entry], Utf8OfLatin1(text));
}

// A neutral line of the Updater's device frame, shown and painted at once.
void ShowNeutralLine(ControlId label, const char* text) {
  kit::SetText(label, Utf8OfLatin1(text));
  kit::SetVisible(label, true);
  kit::SetBackground(label, ColourButtonFace);
  kit::SetTextColour(label, ColourBlack);
  kit::Repaint(label);
}

void ShowDeviceInLoader() {
  if (!VRecordSeen) return;
  char text[64];
  std::snprintf(text, sizeof text, "%s - 0x%02x", BoardName(CurrentImage.print),
                DeviceInfo.preparation);
  kit::SetText(TForm6::Label6, Utf8OfLatin1(text));
  std::snprintf(text, sizeof text, "0x%02x", DeviceInfo.bootVersion);
  kit::SetText(TForm6::Label7, Utf8OfLatin1(text));
}

void ShowDeviceInUpdater() {
  char line[64];
  if (VRecordSeen)
    std::snprintf(line, sizeof line, "BIOS:%02x - %s - Preparation%02x", DeviceInfo.bootVersion,
                  BoardName(DeviceInfo.boardId), DeviceInfo.preparation);
  else
    std::snprintf(line, sizeof line, "BIOS:%02x - %s - Preparation%02x", DeviceInfo.bootVersion,
                  BoardName(CurrentImage.print), CurrentImage.preparation);
  ShowNeutralLine(TForm1::Label3, line);

  // An erased R-record text (first byte 0xFF) shows empty.
  if (ExpectsRRecord(DeviceInfo.bootVersion)) {
    if (static_cast<uint8_t>(RRecord.text[0]) == 0xFF) RRecord.text[0] = '\0';
    ShowNeutralLine(TForm1::Label4, RRecord.text);
  } else {
    kit::SetVisible(TForm1::Label4, false);
  }
}

void ViewShowDeviceInfo() {
  if (LoaderRuns())
    ShowDeviceInLoader();
  else if (UpdaterRuns())
    ShowDeviceInUpdater();
}

int ViewErrorBox(const char* text, const char* caption, int flags) {
  return kit::ShowMessageBox(Utf8OfLatin1(text), Utf8OfLatin1(caption), flags);
}

void ViewSetBarPosition(BarHandle bar, int position) {
  if (bar != BarHandle::None) kit::SetBarPosition(ControlOf(bar), position);
}

void ViewSetBarMaximum(BarHandle bar, int maximum) {
  if (bar != BarHandle::None) kit::SetBarMaximum(ControlOf(bar), maximum);
}

void ViewSetBarSmooth(BarHandle bar, bool smooth) {
  if (bar != BarHandle::None) kit::SetBarSmooth(ControlOf(bar), smooth);
}

void ViewSetBarState(BarHandle bar, BarState state) {
  if (bar != BarHandle::None) kit::SetBarState(ControlOf(bar), state);
}

// The Updater window exists in every variant; these reach it whichever window runs.
void ViewSetUpdaterStatusText(StatusPanelEntry entry, const char* text) {
  if (Form1 == nullptr) return;
  kit::SetPanelText(TForm1::StatusBar1, StatusPanels[entry], Utf8OfLatin1(text));
  kit::Repaint(TForm1::StatusBar1);
}

void ViewHideUpdaterResult() {
  if (Form1 != nullptr) kit::SetVisible(TForm1::Label2, false);
}

const EngineView formView = {
    .showResult = ViewShowResult,
    .showProgress = ViewShowProgress,
    .setPlainMark = ViewSetPlainMark,
    .setBusy = ViewSetBusy,
    .setIdle = ViewSetIdle,
    .setStatusText = ViewSetStatusText,
    .showDeviceInfo = ViewShowDeviceInfo,
    .errorBox = ViewErrorBox,
    .setBarPosition = ViewSetBarPosition,
    .setBarMaximum = ViewSetBarMaximum,
    .setBarSmooth = ViewSetBarSmooth,
    .setBarState = ViewSetBarState,
    .setUpdaterStatusText = ViewSetUpdaterStatusText,
    .hideUpdaterResult = ViewHideUpdaterResult,
    .showStep = NoteEngineStep,  // for the record: the windows show the texts and the bar
};

}  // namespace

BarHandle BarHandleOf(ControlId bar) { return BarHandle{HandleValue(bar)}; }
StatusBarHandle StatusBarHandleOf(ControlId statusBar) {
  return StatusBarHandle{HandleValue(statusBar)};
}
ControlId ControlOf(BarHandle bar) { return ControlOfValue(static_cast<int32_t>(bar)); }
ControlId ControlOf(StatusBarHandle statusBar) {
  return ControlOfValue(static_cast<int32_t>(statusBar));
}

void InstallFormView() {
  InstallEngineView(&formView);
  InstallMessagePump(kit::ProcessMessages);
}
