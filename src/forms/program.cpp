#include "forms/program.h"

#include <exception>
#include <optional>

#include "catalogue/identity.h"
#include "engine/engine.h"
#include "forms/form_view.h"
#include "forms/forms.h"
#include "forms/recording.h"
#include "forms/session.h"
#include "platform/instance_lock.h"
#include "remote/udp_listener.h"
#include "serial/port_discovery.h"

namespace {

std::optional<std::string> startupFailure;

void ShowError(const std::string& text) {
  kit::ShowMessageBox(text, Utf8OfLatin1(ApplicationTitle().c_str()), BoxIconError);
}

// Creates the forms in their order (main window, Updater, port dialog, version dialog), starts
// the record and the trace the arguments ask for, and handles the user's input until the main
// window closes. 0, or 2 when the record or the trace cannot be made.
int RunForms(const std::vector<std::string>& arguments) {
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
      return 0;
    }
  }
  if (startupFailure) {
    ShowError(*startupFailure);
    return 0;
  }
  std::string error;
  if (!StartWindowRecording(arguments, &error)) {
    ShowError(error);
    return 2;
  }
  kit::RunMessageLoop(main);
  return 0;
}

}  // namespace

void FailStartup(const std::string& message) {
  if (!startupFailure) startupFailure = message;
}

int RunProgram(const std::vector<std::string>& arguments) {
  const int lock = AcquireInstanceLock("TARVIK.MUTEX");
  InstallFormView();
  if (lock == InstanceLockTaken) {
    SetApplicationTitle("");
    kit::ShowMessageBox("Already in progress", Utf8OfLatin1(UpdaterTitle().c_str()), BoxTopMost);
    return 0;
  }
  // What the platform throws (out of memory, say) is shown, and the program ends.
  int code = 0;
  try {
    code = RunForms(arguments);
  } catch (const std::exception& e) {
    ShowError(e.what());
  } catch (...) {
    ShowError("");
  }
  ResetForms();
  ResetWindowRecording();
  ReleaseInstanceLock();
  return code;
}

void ResetProgramState() {
  ResetForms();
  ResetEngineState();
  ReleaseInstanceLock();
  ResetListener();
  ResetPortDiscovery();
  ResetEngineSession();
  ResetWindowRecording();
  startupFailure.reset();
  InstallFormView();
}
