// What the three main windows (Updater, Loader, Upgrade) share: the start button's update
// through the engine session, and closing: refused while the engine runs (it is asked to
// stop, and the window closes once it has), otherwise the port closed and remembered in the
// window's setting, once.
#pragma once

#include <cstdint>

#include "forms/kit.h"

struct TMainForm {
  virtual ~TMainForm();
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // The program's main window: the Updater window also exists, hidden and inert, in the
  // Loader and Upgrade variants.
  bool mainWindow = true;

  // A close of the window: false while the engine runs for it (the run is asked to stop
  // and the window closes when it has ended); otherwise FormClose, then true.
  bool CloseQuery();
  // Closes the port and writes "com" back, once, and only for the program's main window.
  void FormClose();

 protected:
  // settingsRoot: where the window remembers its port (settings/settings.h).
  TMainForm(FormId form, uint8_t settingsRoot);

  // A press of the start button: the engine's update with this window's bars, unless a
  // search or run is already on the stack. The window may be gone when this returns.
  void StartUpdate(ControlId bar, ControlId statusBar);
  void StartUpdate(ControlId bar, ControlId statusBar, ControlId imageBar);
  // Runs inside the session, before the engine: the window's own preparation.
  virtual void PrepareUpdate() {}

  FormId form_;

 private:
  void Update(ControlId bar, ControlId statusBar, const ControlId* imageBar);

  uint8_t settingsRoot_;
  bool remembered_ = false;
};
