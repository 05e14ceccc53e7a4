#include "forms/updater_form.h"

#include "catalogue/identity.h"
#include "engine/engine.h"
#include "forms/form_view.h"
#include "forms/forms.h"
#include "forms/program.h"
#include "protocol/decoder.h"
#include "remote/udp_listener.h"
#include "serial/channel.h"
#include "serial/remembered_port.h"
#include "settings/settings.h"

TForm1::TForm1() : TMainForm(Id, UpdaterSettings) {
  Form1 = this;
  // Hidden and inert for the whole run in the Loader and Upgrade variants.
  mainWindow = Form5 == nullptr && Form6 == nullptr;
  if (!mainWindow) return;
  SetUpEngine(MainWindow::Updater);

  // A port that cannot be bound ends the start-up with the socket's error, shown in place
  // of this window (the rest of the creation still runs: it only fills the window).
  std::string listenerError;
  if (!StartListener(&listenerError)) FailStartup(listenerError);

  if (IdentityHas("VT720") || IdentityHas("ZEN")) {
    kit::SetVisible(Image1, false);
    kit::SetVisible(Image2, false);
  } else {
    kit::SetVisible(Image1, false);
    kit::SetVisible(Image2, true);
  }
  kit::SetText(Self, Utf8OfLatin1(UpdaterTitle().c_str()));
  SetApplicationTitle(DisplayIdentity());
  kit::SetText(Label1, Utf8OfLatin1(DisplayIdentity()));
  LoadRememberedPort(UpdaterSettings);
  ShowPortStatus(StatusBarHandleOf(StatusBar1));
  kit::SetFocus(Button1);
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::Button1Click() { StartUpdate(ProgressBar1, StatusBar1); }

void TForm1::Button2Click() {
  kit::SetVisible(Button2, false);
  AbortRequested = true;
}

void TForm1::S1Click() {
  kit::SetVisible(Label2, false);
  kit::Repaint(Label2);
  kit::SetVisible(Label3, false);
  kit::Repaint(Label3);
  if (Form3 != nullptr) kit::ShowForm(FormId::Form3);
}

void TForm1::Label1DblClick() {
  if (Form4 == nullptr) return;
  kit::SetText({FormId::Form4, Control::Self}, VersionDialogCaption(kit::Text(Label1)));
  kit::ShowForm(FormId::Form4);
}
