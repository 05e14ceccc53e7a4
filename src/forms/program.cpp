#include "forms/program.h"

#include <exception>
#include <optional>

#include "catalogue/identity.h"
#include "engine/engine.h"
#include "forms/form_view.h"
#include "forms/forms.h"
#include "forms/session.h"
#include "platform/instance_lock.h"
#include "remote/udp_listener.h"
#include "serial/port_discovery.h"

namespace {

std::optional<std::string> startupFailure;

void ShowError(const std::string& text) {
  kit::ShowMessageBox(text, Utf8OfLatin1(ApplicationTitle().c_str()), BoxIconError);
}

// Creates the forms in their order (main window, Updater, port dialog, version dialog) and
// handles the user's input until the main window closes.
void RunForms() {
  FormId main = FormId::Form1;
  switch (ChooseMainWindow(ProductIdentity())) {
    case MainWindow::Upgrade: main = FormId::Form5; break;
    case MainWindow::Loader: main = FormId::Form6; break;
    case MainWindow::Updater:
    case MainWindow::None: break;
  }
  for (FormId form : {main, FormId::Form1, FormId::Form3, FormId::Form4}) {
    if (!CreateForm(form)) {
      ShowError("The window could not be created.");
      return;
    }
  }
  if (startupFailure) {
    ShowError(*startupFailure);
    return;
  }
  kit::RunMessageLoop(main);
}

}  // namespace

void FailStartup(const std::string& message) {
  if (!startupFailure) startupFailure = message;
}

int RunProgram() {
  const int lock = AcquireInstanceLock("TARVIK.MUTEX");
  InstallFormView();
  if (lock == InstanceLockTaken) {
    SetApplicationTitle("");
    kit::ShowMessageBox("Already in progress", Utf8OfLatin1(UpdaterTitle().c_str()), BoxTopMost);
    return 0;
  }
  // What the platform throws (out of memory, say) is shown, and the program ends.
  try {
    RunForms();
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError("");
  }
  ResetForms();
  ReleaseInstanceLock();
  return 0;
}

void ResetProgramState() {
  ResetForms();
  ResetEngineState();
  ReleaseInstanceLock();
  ResetListener();
  ResetPortDiscovery();
  ResetEngineSession();
  startupFailure.reset();
  InstallFormView();
}
