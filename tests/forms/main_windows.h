// The three main windows as the forms' tests look at them: their controls by what they are
// for, so that one table of cases can run through every window.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "forms/loader_form.h"
#include "forms/updater_form.h"
#include "forms/upgrade_form.h"
#include "settings/settings.h"
#include "support/recording_kit.h"

struct MainWindowUnderTest {
  const char* name;
  FormId form;
  ControlId start;      // "START", "&Update", "Update FW"
  ControlId stop;       // "STOP", "&Stop", "Abort"
  ControlId message;    // where the window's results show
  int messagePanel;     // -1: the message is a label; else a panel of that status bar
  ControlId bar;        // the progress bar of searches and runs
  ControlId statusBar;  // the bar the engine writes (hidden in the Loader)
  ControlId portMenu;   // the menu item that opens the port dialog
  uint8_t settingsRoot;
};

inline const MainWindowUnderTest Upgrade = {
    "Upgrade", FormId::Form5, TForm5::Button1, TForm5::Button2, TForm5::StatusBar1, 1,
    TForm5::ProgressBar1, TForm5::StatusBar1, TForm5::SerialPort1, UpgradeSettings};
inline const MainWindowUnderTest Updater = {
    "Updater", FormId::Form1, TForm1::Button1, TForm1::Button2, TForm1::Label2, -1,
    TForm1::ProgressBar1, TForm1::StatusBar1, TForm1::S1, UpdaterSettings};
inline const MainWindowUnderTest Loader = {
    "Loader", FormId::Form6, TForm6::Button1, TForm6::Button2, TForm6::Label1, -1,
    TForm6::ProgressBar1, TForm6::StatusBar1, TForm6::ChangePort1, LoaderSettings};

inline const MainWindowUnderTest AllMainWindows[] = {Upgrade, Updater, Loader};

inline std::string Message(const RecordingKit& kit, const MainWindowUnderTest& w) {
  return w.messagePanel >= 0 ? kit.panel(w.message, w.messagePanel) : kit.at(w.message).text;
}

// A button the user can press: shown (Upgrade, Updater swap theirs) and enabled (the
// Loader's are always shown).
inline bool Offered(const RecordingKit& kit, ControlId button) {
  return kit.showing(button) && kit.at(button).enabled;
}

// Idle as the user meets it: the start button offered and holding the keyboard focus, so
// that Return starts the next run; the stop button not offered.
inline testing::AssertionResult IdleWithStartFocused(const RecordingKit& kit,
                                                     const MainWindowUnderTest& w) {
  if (!Offered(kit, w.start)) return testing::AssertionFailure() << "start not offered";
  if (Offered(kit, w.stop)) return testing::AssertionFailure() << "stop still offered";
  if (kit.focus != w.start) return testing::AssertionFailure() << "start not focused";
  return testing::AssertionSuccess();
}
