// The widget kit: the one table of functions through which the forms reach their controls.
// A toolkit implements it (Qt on Linux, Win32 on Windows; the tests' recording kit), in the
// same style as the serial and waiting backends: the forms decide what a control shows and
// when, the kit how it looks. Controls are named by their form and their designed name.
//
// Texts cross the kit as UTF-8. With no kit installed, or an operation left null, an
// operation does nothing and a query gives an empty or zero answer.
#pragma once

#include <cstdint>
#include <string>

#include "view/view.h"  // BarState

// The forms, by their designed numbers: Form1 the Updater window, Form3 the port dialog,
// Form4 the version dialog, Form5 the Upgrade window, Form6 the Loader window.
enum class FormId : uint8_t { Form1 = 1, Form3 = 3, Form4 = 4, Form5 = 5, Form6 = 6 };

// The controls' designed names; Self is the form itself (its caption, its frame).
enum class Control : uint8_t {
  Self,
  MainMenu1, S1, ChangePort1, SerialPort1,
  Button1, Button2,
  Image1, Image2, Bevel1, Bevel2, Panel1,
  Label1, Label2, Label3, Label4, Label5, Label6, Label7,
  ProgressBar1, ProgressBar2, StatusBar1,
  ComboBox1, ComboBox2, ListBox1,
};
constexpr int ControlCount = static_cast<int>(Control::ListBox1) + 1;

struct ControlId {
  FormId form;
  Control control;
  friend bool operator==(const ControlId&, const ControlId&) = default;
};

// Pixels: a control's place in its parent's client area, or a form's frame on the screen.
struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int right() const { return left + width; }
  friend bool operator==(const Rect&, const Rect&) = default;
};

enum class Align : uint8_t { Left, Centre, Right };

// A font by its height in pixels: the character height when negative, the cell height
// (ascent + descent) when positive, as the design's platform counts them; 0 in a design:
// the form's font.
struct FontSpec {
  int height = 0;
  bool bold = false;
  bool italic = false;
  bool fixedPitch = false;  // every character as wide as the next, so columns line up
  friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

// Message box flags, in the values of the design's platform (combined with |).
enum : int { BoxOk = 0, BoxIconError = 0x10, BoxTopMost = 0x40000 };

// What the kit tells the forms of the user's doing (forms/forms.h, OnFormEvent).
enum class FormEvent : uint8_t {
  Click,        // a button pressed, a menu item chosen
  DoubleClick,  // a label double-clicked
  Show,         // a form passed from hidden to visible
  CloseQuery,   // the user asks a form to close: the forms say whether it may
};

struct WidgetKit {
  // Builds a form's controls from its design (forms/designs.h), hidden; false if it could
  // not. A destroyed form's controls are gone; operations on them do nothing.
  bool (*createForm)(FormId form);
  void (*destroyForm)(FormId form);

  void (*setText)(ControlId control, const std::string& text);
  std::string (*text)(ControlId control);
  void (*setTextColour)(ControlId control, uint32_t colour);
  void (*setBackground)(ControlId control, uint32_t colour);
  void (*setFont)(ControlId control, FontSpec font);
  void (*setAlignment)(ControlId control, Align align);
  void (*setEnabled)(ControlId control, bool enabled);
  void (*setVisible)(ControlId control, bool visible);
  void (*setFocus)(ControlId control);
  // Paints the control (or the place a hidden control held) at once.
  void (*repaint)(ControlId control);
  Rect (*bounds)(ControlId control);
  Rect (*screenBounds)(ControlId control);
  void (*setBounds)(ControlId control, Rect bounds);

  void (*setBarPosition)(ControlId bar, int position);
  void (*setBarMaximum)(ControlId bar, int maximum);
  void (*setBarSmooth)(ControlId bar, bool smooth);
  void (*setBarState)(ControlId bar, BarState state);
  void (*setPanelText)(ControlId statusBar, int panel, const std::string& text);

  // Combo and list boxes.
  void (*clearItems)(ControlId list);
  void (*addItem)(ControlId list, const std::string& text);
  int (*itemCount)(ControlId list);
  std::string (*itemText)(ControlId list, int index);
  int (*itemIndex)(ControlId list);  // -1: none selected
  void (*setItemIndex)(ControlId list, int index);

  // A modal message box with an OK button; the button pressed.
  int (*messageBox)(const std::string& text, const std::string& caption, int flags);
  // Shows a form without making it modal and brings it to the front.
  void (*showForm)(FormId form);
  // Closes a form as its close box does: the kit asks the forms (CloseQuery) first.
  void (*closeForm)(FormId form);
  // A dialog's tool-window border, kept from then on.
  void (*useToolWindow)(FormId form);
  // The task-bar text of the program.
  void (*setApplicationTitle)(const std::string& text);

  // Handles the pending user input (the engine's waits call it between their sleeps).
  void (*processMessages)();
  // Shows the main form and handles user input until it has closed.
  void (*runMessageLoop)(FormId mainForm);
};

// Installs a kit; nullptr: none.
void InstallWidgetKit(const WidgetKit* kit);

// The installed kit's operations (nothing happens without a kit).
namespace kit {
bool CreateForm(FormId form);
void DestroyForm(FormId form);
void SetText(ControlId control, const std::string& text);
std::string Text(ControlId control);
void SetTextColour(ControlId control, uint32_t colour);
void SetBackground(ControlId control, uint32_t colour);
void SetFont(ControlId control, FontSpec font);
void SetAlignment(ControlId control, Align align);
void SetEnabled(ControlId control, bool enabled);
void SetVisible(ControlId control, bool visible);
void SetFocus(ControlId control);
void Repaint(ControlId control);
Rect Bounds(ControlId control);
Rect ScreenBounds(ControlId control);
void SetBounds(ControlId control, Rect bounds);
void SetBarPosition(ControlId bar, int position);
void SetBarMaximum(ControlId bar, int maximum);
void SetBarSmooth(ControlId bar, bool smooth);
void SetBarState(ControlId bar, BarState state);
void SetPanelText(ControlId statusBar, int panel, const std::string& text);
void ClearItems(ControlId list);
void AddItem(ControlId list, const std::string& text);
int ItemCount(ControlId list);
std::string ItemText(ControlId list, int index);
int ItemIndex(ControlId list);
void SetItemIndex(ControlId list, int index);
int ShowMessageBox(const std::string& text, const std::string& caption, int flags);
void ShowForm(FormId form);
void CloseForm(FormId form);
void UseToolWindow(FormId form);
void SetApplicationTitle(const std::string& text);
void ProcessMessages();
void RunMessageLoop(FormId mainForm);
}  // namespace kit

// The program's 8-bit texts (device bytes, the identity) are Latin-1: each byte one
// character. This is their UTF-8 for the kit. Null gives "".
std::string Utf8OfLatin1(const char* text);
