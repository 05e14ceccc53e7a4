// The forms' windows as the Win32 kit makes them from their designs: each form a top-level
// window of its designed client size (menu bar and status bar outside it), its controls
// child windows (comctl32 version 6), placed in design pixels scaled to the window's screen
// density. What the kit keeps of each control (its placement, font, colours, a bar's look, a
// menu item's state) lives here, in one table, gone with the last form.
#pragma once

#include <windows.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "forms/designs.h"
#include "ui_win32/layout.h"
#include "view/view.h"  // BarState

struct KitControl {
  const ControlDesign* design = nullptr;  // null: the form has no such control
  HWND hwnd = nullptr;                    // null for menu items
  Rect base;                              // its place, in design pixels ...
  Size baseParent;                        // ... when its parent's client had this size
  FontSpec font;                          // height 0: the form's
  uint32_t textColour = 0;
  std::optional<uint32_t> background;     // none: its parent's
  BarState barState = BarState::Normal;
  std::string text;                       // a menu item's
  bool visible = true;                    // a menu item's
  bool enabled = true;                    // a menu item's
};

struct KitForm {
  FormId id;
  const FormDesign* design;
  HWND hwnd = nullptr;
  HMENU menu = nullptr;
  unsigned dpi = 96;
  // The control that takes the focus when the form is next activated.
  HWND focus = nullptr;
  std::array<KitControl, ControlCount> controls;

  KitControl& at(Control control) { return controls[static_cast<size_t>(control)]; }
  const KitControl& at(Control control) const { return controls[static_cast<size_t>(control)]; }
};

// The forms' windows that exist; null for a form not made.
KitForm* FindForm(FormId form);
KitControl* FindControl(ControlId control);
// The form a window of the kit belongs to (a form's window, a panel, a control); null for
// any other window.
KitForm* FormOfWindow(HWND window);
// The control a child window stands for; null for any other window.
KitControl* ControlOfWindow(HWND window);

// Makes a form's window and its controls, hidden, owned by owner. False if it could not.
bool MakeFormWindow(FormId form, HWND owner);
void DestroyFormWindow(FormId form);
bool AnyFormWindow();
// The forms' windows that show.
std::vector<HWND> VisibleFormWindows();

// The control's place now, in design pixels of its parent's client area.
Rect DesignBounds(const KitForm& form, const KitControl& control);
// Places a control anew (design pixels of its parent as it is now).
void PlaceControl(KitForm& form, KitControl& control, Rect bounds);
// Sets a control's font (height 0: the form's) at the form's density.
void ApplyFont(KitForm& form, KitControl& control);
// Rebuilds the menu bar from the menu items' states.
void RebuildMenu(KitForm& form);
// Gives the form the border of a tool window, keeping its client size.
void MakeToolWindow(KitForm& form);

// The focus: a control that is hidden or disabled hands it on to the next control in tab
// order (or to its form), so the keyboard always reaches the form; a form that is not the
// active window keeps the control to focus for when it is activated.
HWND NextFocus(KitForm& form, HWND leaving);
void HandOnFocus(KitForm& form, HWND leaving, HWND next);
void FocusControl(KitForm& form, HWND control);

// Colours of a static control on its parent, as WM_CTLCOLORSTATIC answers them.
uint32_t ParentBackground(KitForm& form, const KitControl& control);

// What the message loop is told by the forms' windows: a form's close went through (the
// loop ends when it was the main form's) and a form became active.
using FormClosedHook = void (*)(HWND form);
using FormActivatedHook = void (*)(HWND form);
void SetFormHooks(FormClosedHook closed, FormActivatedHook activated);
// Asks a form to close as its close box does: the forms decide; hidden when they agree.
void RequestClose(FormId form);
// A main form's minimize box minimizes the program through its application window (when
// there is one on the task bar).
void SetMinimizeTarget(HWND applicationWindow);

// A control's window id, which is also a menu item's command.
int CommandOf(Control control);

// The window classes; once per process.
bool RegisterFormClasses();
// A window class of the program's own: its procedure, the arrow cursor, a background, and
// for top-level windows the program's icon (resource 1) where the executable carries one.
ATOM RegisterProgramClass(const wchar_t* name, WNDPROC procedure, bool withIcon,
                          HBRUSH background);
