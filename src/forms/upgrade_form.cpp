#include "forms/upgrade_form.h"

#include "catalogue/identity.h"
#include "engine/engine.h"
#include "forms/form_view.h"
#include "forms/forms.h"
#include "forms/program.h"
#include "protocol/decoder.h"
#include "protocol/run.h"
#include "remote/udp_listener.h"
#include "serial/channel.h"
#include "serial/remembered_port.h"
#include "settings/settings.h"

TForm5::TForm5() : TMainForm(Id, UpgradeSettings) {
  Form5 = this;
  SetUpEngine(MainWindow::Upgrade);

  // A port that cannot be bound ends the start-up with the socket's error, shown in place
  // of this window (the rest of the creation still runs: it only fills the window).
  std::string listenerError;
  if (!StartListener(&listenerError)) FailStartup(listenerError);

  kit::SetText(Self, Utf8OfLatin1(UpgradeTitle().c_str()));
  SetApplicationTitle(DisplayIdentity());
  LoadRememberedPort(UpgradeSettings);
  ShowPortStatus(StatusBarHandleOf(StatusBar1));
  if (MultiImageMode) {
    Rect bar = kit::Bounds(ProgressBar1);
    bar.width -= kit::Bounds(ProgressBar2).width + ImageBarGap;
    kit::SetBounds(ProgressBar1, bar);
    kit::SetVisible(ProgressBar2, true);
  }
  kit::SetFocus(Button1);
}

TForm5::~TForm5() {
  if (Form5 == this) Form5 = nullptr;
}

void TForm5::Button1Click() { StartUpdate(ProgressBar1, StatusBar1, ProgressBar2); }

void TForm5::Button2Click() {
  SetIdle();
  AbortRequested = true;
}

void TForm5::SerialPort1Click() {
  if (Form3 != nullptr) kit::ShowForm(FormId::Form3);
}
