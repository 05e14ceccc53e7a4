/*
 * Implements the engine's view over the Qt windows: a table of entries the engine calls to show
 * results, progress, the busy and idle states, device fields and bar changes. Each entry finds the
 * running main window through RunningWindow and the Form pointers, and does nothing for a window
 * that is gone or not running. Bars and status bars reach the engine as integer handles kept in a
 * table of guarded pointers. InstallWindowView installs the table, together with a message pump
 * that lets the engine process window events while it waits.
 */
#include "ui/window_view.h"

#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <cstdio>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/version_listing.h"
#include "platform/waiting.h"
#include "protocol/decoder.h"
#include "ui/colours.h"
#include "ui/form_kit.h"
#include "ui/forms.h"
#include "ui/loader_window.h"
#include "ui/progress.h"
#include "ui/status_bar.h"
#include "ui/updater_window.h"
#include "ui/upgrade_window.h"

namespace {

// The widgets the engine has handles for: handle n is entry n - 1. Entries are never
// reused, so a handle kept past its widget's life never reaches another widget.
std::vector<QPointer<QObject>> handleTable;

// Searches the table for the object first and adds a new entry only when it is not there; the
// first widget gets handle 1, and asking for it again returns 1. Null gives handle 0.
int32_t HandleIndex(QObject* object) {
  if (object == nullptr) return 0;
  for (size_t i = 0; i < handleTable.size(); ++i)
    if (handleTable[i] == object) return static_cast<int32_t>(i + 1);
  handleTable.emplace_back(object);
  return static_cast<int32_t>(handleTable.size());
}

QObject* ObjectOf(int32_t handle) {
  // Handle 0, a negative handle or one past the table's end gives null; a QPointer whose widget is
  // gone also reads as null.
  if (handle <= 0 || static_cast<size_t>(handle) > handleTable.size()) return nullptr;
  return handleTable[static_cast<size_t>(handle) - 1];
}

// The main windows, as long as they exist.
TForm6* Loader() { return RunningWindow == MainWindow::Loader ? Form6 : nullptr; }
TForm5* Upgrade() { return RunningWindow == MainWindow::Upgrade ? Form5 : nullptr; }
TForm1* Updater() { return RunningWindow == MainWindow::Updater ? Form1 : nullptr; }

// The Loader's message line: large bold for results and coloured messages, smaller plain
// for neutral ones. Cell heights in pixels; the line shows on the window's button face.
constexpr int LoaderLargeHeight = 32;
constexpr int LoaderPlainHeight = 25;

void WriteMessagePanel(TStatusBar* statusBar, const char* text) {
  statusBar->setPanelText(StatusPanels[MessagePanel], UiText(text));
}

// Swaps the stop button for the start button and gives it the focus. The start button is
// shown before it takes the focus: a hidden control cannot hold it.
void ShowStartButton(QPushButton* start, QPushButton* stop) {
  stop->hide();
  start->show();
  start->setFocus();
}

void ShowStopButton(QPushButton* start, QPushButton* stop) {
  stop->show();
  start->hide();
}

// The Updater's result and progress line.
void WriteUpdaterLine(TForm1* form, const char* text, uint32_t background, uint32_t textColour) {
  // Used for results (white text on the result colour) and for progress (black text).
  form->Label2->setText(UiText(text));
  form->Label2->show();
  SetBackgroundColour(form->Label2, background);
  SetTextColour(form->Label2, textColour, background);
}

void ViewShowResult(const char* text, uint32_t colour) {
  // The Loader re-enables Update FW, disables Abort, and shows the result centred in the large
  // type. The Upgrade window writes it to the message panel, and the Updater to its result line.
  if (TForm6* form = Loader()) {
    form->Button1->setEnabled(true);
    form->Button2->setEnabled(false);
    SetLabelCellHeight(form->Label1, LoaderLargeHeight, true);
    form->Label1->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    SetTextColour(form->Label1, colour, ColourButtonFace);
    form->Label1->setText(UiText(text));
    // Painted at once rather than at the next pass of the event loop.
    form->Label1->repaint();
  } else if (TForm5* form = Upgrade()) {
    ShowStartButton(form->Button1, form->Button2);
    WriteMessagePanel(form->StatusBar1, text);
  } else if (TForm1* form = Updater()) {
    WriteUpdaterLine(form, text, colour, ColourWhite);
    ShowStartButton(form->Button1, form->Button2);
  }
}

void ViewShowProgress(const char* text, uint32_t colour) {
  if (TForm6* form = Loader()) {
    // The button-face colour stands for a neutral message: it is drawn black in the smaller plain
    // type, while any other colour uses the large type.
    const uint32_t c = colour == ColourButtonFace ? ColourBlack : colour;
    SetTextColour(form->Label1, c, ColourButtonFace);
    if (c == ColourBlack)
      SetLabelCellHeight(form->Label1, LoaderPlainHeight, false);
    else
      SetLabelCellHeight(form->Label1, LoaderLargeHeight, true);
    form->Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    form->Label1->setText(UiText(text));
  } else if (TForm5* form = Upgrade()) {
    WriteMessagePanel(form->StatusBar1, text);
  } else if (TForm1* form = Updater()) {
    WriteUpdaterLine(form, text, colour, ColourBlack);
  }
}

void ViewSetPlainMark(uint8_t plain) {
  // A non-zero value marks silver and zero restores the button face; the Loader window has no
  // mark.
  const uint32_t colour = plain != 0 ? ColourSilver : ColourButtonFace;
  if (TForm5* form = Upgrade()) {
    SetBackgroundColour(form->Panel1, colour);
  } else if (TForm1* form = Updater()) {
    SetBackgroundColour(form->Label1, colour);
    SetTextColour(form->Label1, ColourBlack, colour);
  }
}

void ViewSetBusy() {
  if (TForm6* form = Loader()) {
    // "Abort" first: "Update FW" may hold the focus, which then moves on to "Abort".
    form->Button2->setEnabled(true);
    form->Button1->setEnabled(false);
  } else if (TForm5* form = Upgrade()) {
    // The device panel is cleared to a single blank as the run starts.
    form->StatusBar1->setPanelText(StatusPanels[DevicePanel], QStringLiteral(" "));
    ShowStopButton(form->Button1, form->Button2);
  } else if (TForm1* form = Updater()) {
    ShowStopButton(form->Button1, form->Button2);
  }
}

void ViewSetIdle() {
  if (TForm6* form = Loader()) {
    form->Button1->setEnabled(true);
    form->Button2->setEnabled(false);
    form->Button1->setFocus();
  } else if (TForm5* form = Upgrade()) {
    ShowStartButton(form->Button1, form->Button2);
  } else if (TForm1* form = Updater()) {
    ShowStartButton(form->Button1, form->Button2);
  }
}

void ViewSetStatusText(StatusBarHandle statusBar, StatusPanelEntry entry, const char* text) {
  // A stale handle, or one of the wrong type, gives null and the text is dropped.
  if (TStatusBar* bar = StatusBarOf(statusBar))
    bar->setPanelText(StatusPanels[entry], UiText(text));
}

// A neutral line of the Updater's device frame, shown and painted at once.
void ShowNeutralLine(QLabel* label, const char* text) {
  label->setText(UiText(text));
  label->show();
  SetBackgroundColour(label, ColourButtonFace);
  SetTextColour(label, ColourBlack, ColourButtonFace);
  label->repaint();
}

void ShowDeviceInLoader(TForm6* form) {
  // The Loader shows no device fields until a V record has been seen.
  if (!VRecordSeen) return;
  char text[64];
  // The preparation prints as two hex digits after the board name, so 5 becomes "0x05".
  std::snprintf(text, sizeof text, "%s - 0x%02x", BoardName(CurrentImage.print),
                DeviceInfo.preparation);
  form->Label6->setText(UiText(text));
  std::snprintf(text, sizeof text, "0x%02x", DeviceInfo.bootVersion);
  form->Label7->setText(UiText(text));
}

void ShowDeviceInUpdater(TForm1* form) {
  char line[64];
  // With a V record the board comes from DeviceInfo; without one, the board and the preparation
  // both come from CurrentImage.
  if (VRecordSeen)
    std::snprintf(line, sizeof line, "BIOS:%02x - %s - Preparation%02x", DeviceInfo.bootVersion,
                  BoardName(DeviceInfo.boardId), DeviceInfo.preparation);
  else
    std::snprintf(line, sizeof line, "BIOS:%02x - %s - Preparation%02x", DeviceInfo.bootVersion,
                  BoardName(CurrentImage.print), CurrentImage.preparation);
  ShowNeutralLine(form->Label3, line);

  // An erased R-record text (first byte 0xFF) shows empty.
  if (ExpectsRRecord(DeviceInfo.bootVersion)) {
    // The erased mark is cleared in RRecord itself, so later reads of the record also see empty
    // text.
    if (static_cast<uint8_t>(RRecord.text[0]) == 0xFF) RRecord.text[0] = '\0';
    ShowNeutralLine(form->Label4, RRecord.text);
  } else {
    form->Label4->hide();
  }
}

// The Upgrade window has no device fields, so nothing shows for it.
void ViewShowDeviceInfo() {
  if (TForm6* form = Loader())
    ShowDeviceInLoader(form);
  else if (TForm1* form = Updater())
    ShowDeviceInUpdater(form);
}

int ViewErrorBox(const char* text, const char* caption, int flags) {
  // Plain text, so markup characters show as written; returns the button the box was closed with.
  QMessageBox box(QMessageBox::NoIcon, UiText(caption), UiText(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  return box.exec();
}

void ViewSetBarPosition(BarHandle bar, int position) {
  // Each bar entry ignores a handle whose widget is gone or is not a progress bar.
  if (QProgressBar* b = BarOf(bar)) b->setValue(position);
}

void ViewSetBarMaximum(BarHandle bar, int maximum) {
  if (QProgressBar* b = BarOf(bar)) b->setMaximum(maximum);
}

void ViewSetBarSmooth(BarHandle bar, bool smooth) {
  if (QProgressBar* b = BarOf(bar)) SetBarSmooth(b, smooth);
}

void ViewSetBarState(BarHandle bar, BarState state) {
  if (QProgressBar* b = BarOf(bar)) SetBarState(b, state);
}

// The Updater window exists in every variant; these reach it whichever window runs.
void ViewSetUpdaterStatusText(StatusPanelEntry entry, const char* text) {
  // Does nothing before Form1 exists or after it has gone.
  if (Form1 == nullptr) return;
  Form1->StatusBar1->setPanelText(StatusPanels[entry], UiText(text));
  // Painted at once rather than at the next pass of the event loop.
  Form1->StatusBar1->repaint();
}

void ViewHideUpdaterResult() {
  if (Form1 != nullptr) Form1->Label2->hide();
}

void ProcessWindowMessages() {
  // Does nothing when no application object exists.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

// The entries are in the order of EngineView's fields; the last one, the steps, is null.
const EngineView windowView = {
    ViewShowResult,     ViewShowProgress,   ViewSetPlainMark,  ViewSetBusy,
    ViewSetIdle,        ViewSetStatusText,  ViewShowDeviceInfo,
    ViewErrorBox,       ViewSetBarPosition, ViewSetBarMaximum, ViewSetBarSmooth,
    ViewSetBarState,    ViewSetUpdaterStatusText, ViewHideUpdaterResult,
    nullptr,  // the steps: the windows show the texts and the bar only
};

}  // namespace

BarHandle HandleOf(QProgressBar* bar) { return BarHandle{HandleIndex(bar)}; }
StatusBarHandle HandleOf(TStatusBar* statusBar) { return StatusBarHandle{HandleIndex(statusBar)}; }

QProgressBar* BarOf(BarHandle handle) {
  // qobject_cast gives null when the handle names another kind of widget, for example a status-bar
  // handle passed as a bar.
  return qobject_cast<QProgressBar*>(ObjectOf(static_cast<int32_t>(handle)));
}

TStatusBar* StatusBarOf(StatusBarHandle handle) {
  return qobject_cast<TStatusBar*>(ObjectOf(static_cast<int32_t>(handle)));
}

void InstallWindowView() {
  // Also called by ResetProgramState, so the engine points at this view again after each reset.
  InstallEngineView(&windowView);
  InstallMessagePump(ProcessWindowMessages);
}
