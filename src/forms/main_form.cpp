#include "forms/main_form.h"

#include "engine/engine.h"
#include "forms/form_view.h"
#include "forms/forms.h"
#include "forms/recording.h"
#include "forms/session.h"
#include "protocol/decoder.h"
#include "protocol/search.h"
#include "serial/remembered_port.h"

TMainForm::TMainForm(FormId form, uint8_t settingsRoot)
    : form_(form), settingsRoot_(settingsRoot) {}

TMainForm::~TMainForm() {
  // A window that goes while the engine runs for it: the engine stops at its next wait.
  if (mainWindow && EngineBusy()) AbortRequested = true;
}

void TMainForm::StartUpdate(ControlId bar, ControlId statusBar) {
  Update(bar, statusBar, nullptr);
}

void TMainForm::StartUpdate(ControlId bar, ControlId statusBar, ControlId imageBar) {
  Update(bar, statusBar, &imageBar);
}

void TMainForm::Update(ControlId bar, ControlId statusBar, const ControlId* imageBar) {
  const EngineSession session;
  if (!session) return;  // a stop or a result showed the start button while the engine runs
  PrepareUpdate();
  NoteStartPressed();
  const int16_t found = UpdateDevices(BarHandleOf(bar), StatusBarHandleOf(statusBar),
                                      imageBar != nullptr ? BarHandleOf(*imageBar) : BarHandle::None);
  if (found != SearchFound) NoteSearchEnded(found);
  // A record that lost a line says so once the start has ended, never in the middle of it.
  if (const std::string failure = TakeRecordFailure(); !failure.empty()) {
    kit::ShowMessageBox("The record did not take this device's line: " + failure,
                        Utf8OfLatin1(ApplicationTitle().c_str()), BoxIconError);
  }
}

bool TMainForm::CloseQuery() {
  if (mainWindow && CloseWhenIdle(form_)) return false;
  FormClose();
  return true;
}

void TMainForm::FormClose() {
  if (!mainWindow || remembered_) return;
  remembered_ = true;
  CloseAndRememberPort(settingsRoot_);
}
