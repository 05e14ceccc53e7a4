// Window tests against tarvik-devsim: the forms (offscreen) press their own buttons, the
// real channel opens the simulator's pty through the test's ports folder, and the
// simulator's transcript and dumps show what reached the device.
#pragma once

#include <QString>

#include <memory>
#include <string>
#include <vector>

#include "support/built_in_image.h"
#include "support/devsim_process.h"
#include "support/expected_run.h"
#include "support/sim_link.h"
#include "support/ui_fixture.h"
#include "view/view.h"

class QMainWindow;
class QProgressBar;
class QPushButton;

// The three main windows, for tables of cases that each window has in its own way.
const char* KindName(MainWindow kind);

struct MainWindowUnderTest {
  MainWindow kind;
  QMainWindow* window;
  QPushButton* start;  // "START", "&Update", "Update FW"
  QPushButton* stop;   // "STOP", "&Stop", "Abort"
  QProgressBar* bar;   // the bar of searches and runs
  FormId form;
  // The window's result or message: the Upgrade's message panel, the Updater's result
  // line, the Loader's message line.
  QString message() const;
  // Whether the start button can be pressed (shown, or in the Loader enabled).
  bool startOffered() const;
};

class UiDevsimTest : public UiTest {
 protected:
  void TearDown() override;

  // Creates and shows a main window as the start-up does (the Updater as main window).
  MainWindowUnderTest open(MainWindow kind);

  // A simulator on a port of the test's ports folder, its files in a folder of its own.
  // The test fails (and the result is not usable) when it does not get ready.
  DevsimProcess& startDevice(std::vector<std::string> args, const std::string& port = "COM1");

 private:
  std::vector<std::unique_ptr<DevsimProcess>> devices_;
};

// Window tests against the in-process simulator in virtual time, for runs that wait long
// (a hundred probes of 100 ms): the windows open the port as always, and the link answers.
// The link outlives the windows, whose ports close at the end of each test.
class VirtualTimeTest : public UiDevsimTest {
 protected:
  SimLink link;
};
