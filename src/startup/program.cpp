/*
 * Runs one instance of the program. It takes the instance lock, creates the application, installs
 * the engine's window view, builds the windows and runs the message loop. A start-up failure or an
 * escaping exception becomes an error box. FailStartup keeps only the first failure, and
 * RunWindows shows it after every window has been built. ResetProgramState returns all shared
 * state to how it is at program start.
 */
#include "startup/program.h"

#include <QApplication>
#include <QMessageBox>
#include <exception>
#include <optional>
#include <string>

#include "engine/engine.h"
#include "platform/instance_lock.h"
#include "remote/udp_listener.h"
#include "serial/port_discovery.h"
#include "catalogue/identity.h"
#include "startup/stop_signals.h"
#include "ui/SerialSetup.h"
#include "ui/engine_session.h"
#include "ui/form_kit.h"
#include "ui/forms.h"
#include "ui/loader_window.h"
#include "ui/updater_window.h"
#include "ui/upgrade_window.h"
#include "ui/version_dialog.h"
#include "ui/window_view.h"

namespace {

// The first failure reported while the windows are created: set by FailStartup, cleared by
// ResetProgramState.
std::optional<QString> StartupFailure;

void ShowError(const QString& text, const QString& caption) {
  QMessageBox box(QMessageBox::Critical, caption, text, QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void ShowAlreadyRunning() {
  SetApplicationTitle("");
  QMessageBox box(QMessageBox::NoIcon, UiText(UpdaterTitle().c_str()),
                  QStringLiteral("Already in progress"), QMessageBox::Ok);
  box.setWindowFlag(Qt::WindowStaysOnTopHint);
  box.exec();
}

// Creates the windows in their order (main window, Updater, port dialog, version dialog)
// and runs the message loop until the main window closes.
void RunWindows() {
  QWidget* main = nullptr;
  // The Upgrade or Loader window is created before Form1, so that Form1's constructor sees Form5
  // or Form6 and stays a hidden, inert window.
  switch (ChooseMainWindow(ProductIdentity())) {
    case MainWindow::Upgrade: main = Form5 = new TForm5; break;
    case MainWindow::Loader: main = Form6 = new TForm6; break;
    case MainWindow::Updater:
    case MainWindow::None: break;
  }
  Form1 = new TForm1;
  if (main == nullptr) main = Form1;
  Form3 = new TForm3;
  Form4 = new TForm4;
  // Every window has been built before the failure shows, so each constructor has run in full; the
  // main window is then never shown.
  if (StartupFailure) {
    ShowError(*StartupFailure, UiText(ApplicationTitle().c_str()));
    return;
  }
  main->show();
  CloseOnStopSignals(main);
  QApplication::exec();
  ResetStopSignals();
}

}  // namespace

void FailStartup(const QString& message) {
  if (!StartupFailure) StartupFailure = message;
}

void ResetProgramState() {
  ResetEngineState();
  ReleaseInstanceLock();
  ResetListener();
  ResetPortDiscovery();
  ResetEngineSession();
  ResetForms();
  ResetStopSignals();
  StartupFailure.reset();
  InstallWindowView();
}

int RunProgram(int argc, char** argv) {
  // The lock is taken before the application object exists. When it is already taken, the
  // application is still created, so that the box can show.
  const int lock = AcquireInstanceLock("TARVIK.MUTEX");
  QApplication app(argc, argv);
  InstallWindowView();
  if (lock == InstanceLockTaken) {
    ShowAlreadyRunning();
    return 0;
  }
  try {
    RunWindows();
  } catch (const std::exception& e) {
    ShowError(QString::fromUtf8(e.what()), UiText(ApplicationTitle().c_str()));
  } catch (...) {
    ShowError(QString(), UiText(ApplicationTitle().c_str()));
  }
  ReleaseInstanceLock();
  return 0;
}
