#include "forms/loader_form.h"

#include "catalogue/identity.h"
#include "engine/engine.h"
#include "forms/forms.h"
#include "forms/session.h"
#include "protocol/decoder.h"
#include "protocol/search.h"
#include "serial/remembered_port.h"
#include "settings/settings.h"
#include "view/colours.h"

namespace {
// The prompt's look: black, italic, of the plain message height (a cell height in pixels).
constexpr FontSpec PromptFont = {25, false, true};
// The port dialog keeps this far right of the buttons, so that it covers neither.
constexpr int DialogGap = 8;
}  // namespace

TForm6::TForm6() : TMainForm(Id, LoaderSettings) {
  Form6 = this;
  SetUpEngine(MainWindow::Loader);

  kit::SetText(Self, Utf8OfLatin1(LoaderTitle().c_str()));
  SetApplicationTitle(DisplayIdentity());
  clearLabel();
  kit::SetText(Label5, Utf8OfLatin1(DisplayIdentity()));
  if (!LoadRememberedPortLoader()) kit::SetText(Label1, PortNotValidText);
  if (NVariant) {
    kit::SetVisible(Image1, false);
    kit::SetText(Self, kit::Text(Self) + "   -(N)-");
  } else {
    kit::SetVisible(Image1, true);
  }
  kit::SetFocus(Button1);
}

TForm6::~TForm6() {
  if (Form6 == this) Form6 = nullptr;
}

void TForm6::clearLabel() {
  kit::SetBarPosition(ProgressBar1, 0);
  kit::SetAlignment(Label1, Align::Left);
  kit::SetTextColour(Label1, ColourBlack);
  kit::SetFont(Label1, PromptFont);
  kit::SetText(Label1, "Push 'Update FW' button and connect a device");
  kit::SetText(Label6, "");
  kit::SetText(Label7, "");
}

void TForm6::Button1Click() { StartUpdate(ProgressBar1, StatusBar1); }

void TForm6::Button2Click() {
  SetIdle();
  AbortRequested = true;
  kit::SetBarState(ProgressBar1, BarState::Error);
}

void TForm6::ChangePort1Click() {
  if (Form3 != nullptr) {
    kit::UseToolWindow(FormId::Form3);
    // This window's top, right of the buttons (both lie at the left).
    const Rect dialog = kit::ScreenBounds({FormId::Form3, Control::Self});
    const int left = kit::ScreenBounds(Button1).right() + DialogGap;
    const int top = kit::ScreenBounds(Self).top;
    kit::SetBounds({FormId::Form3, Control::Self}, {left, top, dialog.width, dialog.height});
    kit::ShowForm(FormId::Form3);
  }
  // While a search or run is on, the message line, the fields and the bar are the run's.
  if (!EngineBusy()) clearLabel();
}
