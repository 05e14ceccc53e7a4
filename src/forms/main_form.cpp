#include "forms/main_form.h"

#include "engine/engine.h"
#include "forms/form_view.h"
#include "forms/session.h"
#include "protocol/decoder.h"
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
  UpdateDevices(BarHandleOf(bar), StatusBarHandleOf(statusBar),
                imageBar != nullptr ? BarHandleOf(*imageBar) : BarHandle::None);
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
