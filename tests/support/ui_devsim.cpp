/*
 * Opens the three main windows through UiTest and finds each one's start button, stop button and
 * progress bar by their designed controls. It also starts simulator processes, which it keeps
 * until TearDown.
 */
#include "support/ui_devsim.h"

#include <QDir>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include "forms/loader_form.h"
#include "forms/updater_form.h"
#include "forms/upgrade_form.h"
#include "ui_qt/status_bar.h"

// MainWindow::None gives an empty string.
const char* KindName(MainWindow kind) {
  switch (kind) {
    case MainWindow::Upgrade: return "Upgrade";
    case MainWindow::Updater: return "Updater";
    case MainWindow::Loader: return "Loader";
    case MainWindow::None: break;
  }
  return "";
}

QString MainWindowUnderTest::message() const {
  switch (kind) {
    // Panel 1 of the Upgrade window's status bar holds its message.
    case MainWindow::Upgrade: return Q<TStatusBar>(TForm5::StatusBar1)->panelText(1);
    case MainWindow::Updater: return Q<QLabel>(TForm1::Label2)->text();
    case MainWindow::Loader: return Q<QLabel>(TForm6::Label1)->text();
    case MainWindow::None: break;
  }
  return {};
}

bool MainWindowUnderTest::startOffered() const {
  // The Loader disables its start button, while the other two windows hide theirs.
  return kind == MainWindow::Loader ? start->isEnabled() : !start->isHidden();
}

MainWindowUnderTest UiDevsimTest::open(MainWindow kind) {
  // Form1 is only a placeholder. For None, the struct is returned with every widget null and no
  // window opened.
  MainWindowUnderTest w{kind, nullptr, nullptr, nullptr, nullptr, FormId::Form1};
  switch (kind) {
    case MainWindow::Upgrade: w.form = FormId::Form5; break;
    case MainWindow::Updater: w.form = FormId::Form1; break;
    case MainWindow::Loader: w.form = FormId::Form6; break;
    case MainWindow::None: return w;
  }
  // qobject_cast gives null when the form's window is not a QMainWindow.
  w.window = qobject_cast<QMainWindow*>(UiTest::open(w.form));
  w.start = Q<QPushButton>({w.form, Control::Button1});
  w.stop = Q<QPushButton>({w.form, Control::Button2});
  w.bar = Q<QProgressBar>({w.form, Control::ProgressBar1});
  return w;
}

void UiDevsimTest::TearDown() {
  UiTest::TearDown();  // the windows go and the ports close before their devices stop
  // The devices are stopped only after the base TearDown has closed the windows and ports.
  devices_.clear();
}

DevsimProcess& UiDevsimTest::startDevice(std::vector<std::string> args, const std::string& port) {
  // Each port gets its own output folder, e.g. "devsim-COM1" in the test's folder.
  const std::string output = tempPath("devsim-" + port);
  QDir().mkpath(QString::fromStdString(output));
  auto device = std::make_unique<DevsimProcess>();
  DevsimOptions options;
  options.portsDir = portsDir();
  options.port = port;
  options.outputDir = output;
  options.args = std::move(args);
  std::string error;
  // A failed start is reported, but the device is still kept and returned.
  EXPECT_TRUE(device->start(options, &error)) << error;
  devices_.push_back(std::move(device));
  return *devices_.back();
}

