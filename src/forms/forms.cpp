/*
 * Keeps one global instance per form and ties the widget kit to them. CreateForm has the kit build
 * a form's controls before constructing the form. DestroyForm deletes the form before the kit
 * drops its controls, then works out again which main window runs the engine. OnFormEvent sends
 * each reported event to the named handler of a form that exists; the per-form handlers use their
 * global without checking it, so they rely on that check. The application title is stored as given
 * and passed to the kit as UTF-8.
 */
#include "forms/forms.h"

#include "forms/SerialSetup.h"
#include "forms/loader_form.h"
#include "forms/updater_form.h"
#include "forms/upgrade_form.h"
#include "forms/version_dialog.h"

TForm1* Form1 = nullptr;
TForm3* Form3 = nullptr;
TForm4* Form4 = nullptr;
TForm5* Form5 = nullptr;
TForm6* Form6 = nullptr;

namespace {

// Kept in the program's 8-bit Latin-1 form, as the caller passed it; only the kit's copy is UTF-8.
std::string applicationTitle;

// The main window a form is, or null for the dialogs and forms that do not exist.
TMainForm* MainFormOf(FormId form) {
  switch (form) {
    case FormId::Form1: return Form1;
    case FormId::Form5: return Form5;
    case FormId::Form6: return Form6;
    default: return nullptr;
  }
}

// Takes only a double-click on Label1 and clicks on Button1, Button2 and S1; any other event
// returns false, reported back as not taken.
bool OnUpdaterEvent(Control control, FormEvent event) {
  if (event == FormEvent::DoubleClick && control == Control::Label1) {
    Form1->Label1DblClick();
    return true;
  }
  if (event != FormEvent::Click) return false;
  switch (control) {
    case Control::Button1: Form1->Button1Click(); return true;
    case Control::Button2: Form1->Button2Click(); return true;
    case Control::S1: Form1->S1Click(); return true;
    default: return false;
  }
}

bool OnUpgradeEvent(Control control, FormEvent event) {
  if (event != FormEvent::Click) return false;
  switch (control) {
    case Control::Button1: Form5->Button1Click(); return true;
    case Control::Button2: Form5->Button2Click(); return true;
    case Control::SerialPort1: Form5->SerialPort1Click(); return true;
    default: return false;
  }
}

bool OnLoaderEvent(Control control, FormEvent event) {
  if (event != FormEvent::Click) return false;
  switch (control) {
    case Control::Button1: Form6->Button1Click(); return true;
    case Control::Button2: Form6->Button2Click(); return true;
    case Control::ChangePort1: Form6->ChangePort1Click(); return true;
    default: return false;
  }
}

bool OnPortDialogEvent(Control control, FormEvent event) {
  // Show is taken only for the dialog itself; a Show reported for one of its controls is not
  // taken.
  if (event == FormEvent::Show && control == Control::Self) {
    Form3->FormShow();
    return true;
  }
  if (event != FormEvent::Click) return false;
  switch (control) {
    case Control::Button1: Form3->Button1Click(); return true;
    case Control::Button2: Form3->Button2Click(); return true;
    default: return false;
  }
}

bool OnVersionDialogEvent(Control control, FormEvent event) {
  if (event == FormEvent::Show && control == Control::Self) {
    Form4->FormShow();
    return true;
  }
  if (event == FormEvent::Click && control == Control::Button1) {
    Form4->Button1Click();
    return true;
  }
  return false;
}

}  // namespace

bool CreateForm(FormId form) {
  // A form that already exists returns true without being built again, so a second call makes no
  // second instance.
  if (FormExists(form)) return true;
  if (!kit::CreateForm(form)) return false;
  // Each form's creation sets its instance first, as the start-up's form creation does.
  switch (form) {
    // The pointer new returns is not kept here; the form is reached only through the global its
    // constructor sets, as TForm6's constructor does.
    case FormId::Form1: new TForm1; break;
    case FormId::Form3: new TForm3; break;
    case FormId::Form4: new TForm4; break;
    case FormId::Form5: new TForm5; break;
    case FormId::Form6: new TForm6; break;
  }
  return true;
}

void DestroyForm(FormId form) {
  if (!FormExists(form)) return;
  switch (form) {
    case FormId::Form1: delete Form1; break;
    case FormId::Form3: delete Form3; break;
    case FormId::Form4: delete Form4; break;
    case FormId::Form5: delete Form5; break;
    case FormId::Form6: delete Form6; break;
  }
  kit::DestroyForm(form);
  // Deleting runs the form's destructor, which for TForm6 nulls its global; RunningWindowOfForms
  // reads those globals, so it has to come after the delete to see the form gone.
  RunningWindow = RunningWindowOfForms();
}

bool FormExists(FormId form) {
  switch (form) {
    case FormId::Form1: return Form1 != nullptr;
    case FormId::Form3: return Form3 != nullptr;
    case FormId::Form4: return Form4 != nullptr;
    case FormId::Form5: return Form5 != nullptr;
    case FormId::Form6: return Form6 != nullptr;
  }
  return false;
}

MainWindow RunningWindowOfForms() {
  // Example: in the Loader variant Form1 and Form6 both exist and the Loader wins; once only Form1
  // is left, the Updater runs.
  if (Form6 != nullptr) return MainWindow::Loader;
  if (Form5 != nullptr) return MainWindow::Upgrade;
  if (Form1 != nullptr) return MainWindow::Updater;
  return MainWindow::None;
}

bool OnFormEvent(ControlId control, FormEvent event) {
  // A form that is gone never refuses a close and takes no other event.
  if (!FormExists(control.form)) return event == FormEvent::CloseQuery;
  // A CloseQuery on a control other than Self falls through to the form's handler, which takes
  // none.
  if (event == FormEvent::CloseQuery && control.control == Control::Self) {
    TMainForm* form = MainFormOf(control.form);
    return form == nullptr || form->CloseQuery();  // a dialog only hides
  }
  switch (control.form) {
    case FormId::Form1: return OnUpdaterEvent(control.control, event);
    case FormId::Form3: return OnPortDialogEvent(control.control, event);
    case FormId::Form4: return OnVersionDialogEvent(control.control, event);
    case FormId::Form5: return OnUpgradeEvent(control.control, event);
    case FormId::Form6: return OnLoaderEvent(control.control, event);
  }
  return false;
}

void SetApplicationTitle(const char* text) {
  // Null becomes an empty title.
  applicationTitle = text != nullptr ? text : "";
  kit::SetApplicationTitle(Utf8OfLatin1(applicationTitle.c_str()));
}

const std::string& ApplicationTitle() { return applicationTitle; }

void ResetForms() {
  // The dialogs first, then the main windows, the last created first.
  for (FormId form : {FormId::Form4, FormId::Form3, FormId::Form1, FormId::Form6, FormId::Form5})
    DestroyForm(form);
  // Only the stored title is emptied; the kit is not told, so its task-bar text stays until the
  // next SetApplicationTitle.
  applicationTitle.clear();
}
