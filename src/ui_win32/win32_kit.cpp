/*
 * Implements the widget kit's operations with Windows controls. Each operation turns a ControlId
 * into its form record through FindForm and FindControl, then acts on the native window or, for a
 * menu item (a record with no window), on the stored fields that RebuildMenu reads. Operations
 * that belong to one kind (progress bars, status bars, lists, label alignment) first check the
 * kind and do nothing for any other control. The operations are gathered in the WidgetKit table.
 * InstallWin32Kit initialises the common controls and registers the form classes before handing
 * that table to InstallWidgetKit, so it must run before any form is created.
 */
#include "ui_win32/win32_kit.h"

#include <commctrl.h>

#include <vector>

#include "platform/wide_text.h"
#include "ui_win32/app_window.h"
#include "ui_win32/form_windows.h"
#include "ui_win32/paint.h"
#include "view/colours.h"

namespace {

// Control::Self stands for the form's own window; any other control gives its stored hwnd, which
// is null for a menu item. A missing form gives null.
HWND Window(ControlId id) {
  KitForm* form = FindForm(id.form);
  if (form == nullptr) return nullptr;
  return id.control == Control::Self ? form->hwnd : form->at(id.control).hwnd;
}

// Falls back to Label when the control is not found, so a caller that needs a real kind must check
// FindControl first, as Is does.
ControlKind KindOf(ControlId id) {
  const KitControl* control = FindControl(id);
  return control != nullptr ? control->design->kind : ControlKind::Label;
}

// The FindControl check stops a missing control from passing as a Label through KindOf's fallback.
bool Is(ControlId id, ControlKind kind) { return FindControl(id) != nullptr && KindOf(id) == kind; }

std::wstring WindowText(HWND window) {
  // One extra character leaves room for the terminating null that GetWindowTextW always writes.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  // Trimmed to the count actually copied, which drops the null and any shortfall if the text
  // shrank between the two calls.
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// --- Forms.

bool CreateFormWindow(FormId form) { return MakeFormWindow(form, ApplicationWindow()); }

// The form is destroyed first so that AnyFormWindow no longer counts it. The application window,
// which holds the task-bar entry, goes with the last form.
void DestroyForm(FormId form) {
  DestroyFormWindow(form);
  if (!AnyFormWindow()) DestroyApplicationWindow();
}

// --- Texts, colours, fonts.

void SetText(ControlId id, const std::string& text) {
  KitForm* form = FindForm(id.form);
  if (form == nullptr) return;
  // A control without a window is a menu item: its text lives only in the record, and the menu is
  // rebuilt from the records to show it.
  if (KitControl* control = FindControl(id); control != nullptr && control->hwnd == nullptr) {
    control->text = text;  // a menu item
    RebuildMenu(*form);
    return;
  }
  // For Control::Self this sets the form's caption.
  if (HWND window = Window(id)) SetWindowTextW(window, WideText(text).c_str());
}

std::string Text(ControlId id) {
  if (const KitControl* control = FindControl(id); control != nullptr && control->hwnd == nullptr)
    return control->text;
  HWND window = Window(id);
  // Combo boxes, list boxes and status bars report an empty text; their contents go through the
  // item and panel operations instead.
  if (window == nullptr || Is(id, ControlKind::ComboBox) || Is(id, ControlKind::ListBox) ||
      Is(id, ControlKind::StatusBar))
    return {};
  return Utf8Text(WindowText(window));
}

void Redraw(HWND window) {
  // The new colour is only stored in the record, so the whole window and its children are
  // invalidated and erased for the change to show.
  RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void SetTextColour(ControlId id, uint32_t colour) {
  KitControl* control = FindControl(id);
  if (control == nullptr || control->hwnd == nullptr) return;
  control->textColour = colour;
  Redraw(control->hwnd);
}

void SetBackground(ControlId id, uint32_t colour) {
  KitControl* control = FindControl(id);
  if (control == nullptr || control->hwnd == nullptr) return;
  control->background = colour;
  Redraw(control->hwnd);
}

void SetFont(ControlId id, FontSpec font) {
  KitForm* form = FindForm(id.form);
  KitControl* control = FindControl(id);
  if (form == nullptr || control == nullptr) return;
  control->font = font;
  ApplyFont(*form, *control);
}

// Only labels take an alignment; for any other kind, or a missing control, nothing happens.
void SetAlignment(ControlId id, Align align) {
  if (!Is(id, ControlKind::Label)) return;
  HWND window = Window(id);
  // SS_TYPEMASK clears the static's type bits, so the new alignment replaces the old one instead
  // of combining with it. SS_LEFT is zero, so Left only clears.
  LONG style = GetWindowLongW(window, GWL_STYLE) & ~SS_TYPEMASK;
  style |= align == Align::Centre ? SS_CENTER : align == Align::Right ? SS_RIGHT : SS_LEFT;
  SetWindowLongW(window, GWL_STYLE, style);
  Redraw(window);
}

// --- State.

void SetEnabled(ControlId id, bool enabled) {
  KitForm* form = FindForm(id.form);
  KitControl* control = FindControl(id);
  if (form == nullptr || control == nullptr) return;
  if (control->hwnd == nullptr) {
    control->enabled = enabled;
    RebuildMenu(*form);
    return;
  }
  // The successor is looked up before EnableWindow changes the control. Enabling needs no
  // successor.
  const HWND next = enabled ? nullptr : NextFocus(*form, control->hwnd);
  EnableWindow(control->hwnd, enabled);
  if (!enabled) HandOnFocus(*form, control->hwnd, next);
}

void SetVisible(ControlId id, bool visible) {
  KitForm* form = FindForm(id.form);
  if (form == nullptr) return;
  // A form is shown through ShowFormWindow but hidden directly with SW_HIDE.
  if (id.control == Control::Self) {
    if (visible)
      ShowFormWindow(id.form);
    else
      ShowWindow(form->hwnd, SW_HIDE);
    return;
  }
  KitControl* control = FindControl(id);
  if (control == nullptr) return;
  if (control->hwnd == nullptr) {
    control->visible = visible;
    RebuildMenu(*form);
    return;
  }
  const HWND next = visible ? nullptr : NextFocus(*form, control->hwnd);
  // SW_SHOWNA shows the control without activating it.
  ShowWindow(control->hwnd, visible ? SW_SHOWNA : SW_HIDE);
  if (!visible) HandOnFocus(*form, control->hwnd, next);
}

void SetFocusTo(ControlId id) {
  KitForm* form = FindForm(id.form);
  HWND window = Window(id);
  // The form's own window is excluded; only its controls are focused, through FocusControl.
  if (form != nullptr && window != nullptr && window != form->hwnd) FocusControl(*form, window);
}

void Repaint(ControlId id) {
  HWND window = Window(id);
  if (window == nullptr) return;
  if (IsWindowVisible(window)) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    return;
  }
  // The place a hidden control held.
  HWND parent = GetParent(window);
  if (parent == nullptr) return;
  RECT r;
  GetWindowRect(window, &r);
  // GetWindowRect gives screen coordinates. Mapping the RECT as its two corner POINTs from the
  // screen (nullptr) into the parent gives client coordinates. Example: screen (300,200)-(400,220)
  // with the parent's client origin at screen (250,150) becomes (50,50)-(150,70).
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
  RedrawWindow(parent, &r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
}

// --- Places.

Rect RectOf(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

// Self gives the form's whole window rectangle on screen. A windowed control gives DesignBounds,
// and a menu item or missing control gives an empty Rect. RectOf turns edges into left, top,
// width, height, so {10,20,110,45} becomes {10,20,100,25}.
Rect Bounds(ControlId id) {
  KitForm* form = FindForm(id.form);
  if (form == nullptr) return {};
  if (id.control == Control::Self) {
    RECT r;
    GetWindowRect(form->hwnd, &r);
    return RectOf(r);
  }
  const KitControl* control = FindControl(id);
  if (control == nullptr || control->hwnd == nullptr) return {};
  return DesignBounds(*form, *control);
}

// Unlike Bounds, this is always the window's screen rectangle, for the form and for controls
// alike.
Rect ScreenBounds(ControlId id) {
  HWND window = Window(id);
  if (window == nullptr) return {};
  RECT r;
  GetWindowRect(window, &r);
  return RectOf(r);
}

void SetBounds(ControlId id, Rect bounds) {
  KitForm* form = FindForm(id.form);
  if (form == nullptr) return;
  // SWP_NOSIZE makes the 0, 0 size ignored, so only the position of a form changes.
  if (id.control == Control::Self) {  // a form keeps its size
    SetWindowPos(form->hwnd, nullptr, bounds.left, bounds.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return;
  }
  KitControl* control = FindControl(id);
  if (control != nullptr && control->hwnd != nullptr) PlaceControl(*form, *control, bounds);
}

// --- Bars.

HWND Bar(ControlId id) { return Is(id, ControlKind::ProgressBar) ? Window(id) : nullptr; }

void SetBarPosition(ControlId id, int position) {
  // Bar yields null for anything but a progress bar, so these calls do nothing on other kinds.
  if (HWND bar = Bar(id)) SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void SetBarMaximum(ControlId id, int maximum) {
  // PBM_SETRANGE32 sets the range to 0..maximum with 32-bit limits, which PBM_SETRANGE's 16-bit
  // words could not hold.
  if (HWND bar = Bar(id)) SendMessageW(bar, PBM_SETRANGE32, 0, maximum);
}

void SetBarSmooth(ControlId id, bool smooth) {
  HWND bar = Bar(id);
  if (bar == nullptr) return;
  const LONG style = GetWindowLongW(bar, GWL_STYLE);
  // The style bit is toggled in place and the bar redrawn so the new look shows at once.
  SetWindowLongW(bar, GWL_STYLE, smooth ? style | PBS_SMOOTH : style & ~PBS_SMOOTH);
  Redraw(bar);
}

// The state the themed bar shows (green, yellow, red); the classic look has only a colour.
void SetBarState(ControlId id, BarState state) {
  HWND bar = Bar(id);
  if (bar == nullptr) return;
  // Bar found the control, so FindControl is not null here. The state is recorded for
  // Win32BarState.
  FindControl(id)->barState = state;
  WPARAM themed = PBST_NORMAL;
  COLORREF classic = CLR_DEFAULT;
  if (state == BarState::Paused) {
    themed = PBST_PAUSED;
    classic = RGB(0xD9, 0xA4, 0x00);
  } else if (state == BarState::Error) {
    themed = PBST_ERROR;
    classic = RGB(0xC6, 0x28, 0x28);
  }
  // Both messages go out for every state so whichever look is active shows it; CLR_DEFAULT puts
  // the default bar colour back for Normal.
  SendMessageW(bar, PBM_SETSTATE, themed, 0);
  SendMessageW(bar, PBM_SETBARCOLOR, 0, static_cast<LPARAM>(classic));
}

void SetPanelText(ControlId id, int panel, const std::string& text) {
  // SB_SETTEXT's wParam carries the part index in its low byte and drawing flags above it, so
  // panels outside 0..255 are refused rather than misread.
  if (!Is(id, ControlKind::StatusBar) || panel < 0 || panel > 255) return;
  // The temporary wide string lives until the end of the full expression, and SendMessageW returns
  // only after the control has handled it.
  SendMessageW(Window(id), SB_SETTEXTW, static_cast<WPARAM>(panel),
               reinterpret_cast<LPARAM>(WideText(text).c_str()));
}

// --- Lists: a drop-down list box or a list box, with their own messages.

struct ListMessages {
  // Each field names one list operation, so the item functions are written once for both kinds and
  // MessagesOf picks the table.
  UINT reset, add, count, textLength, text, current, select;
};
constexpr ListMessages ComboMessages = {CB_RESETCONTENT, CB_ADDSTRING, CB_GETCOUNT,
                                        CB_GETLBTEXTLEN, CB_GETLBTEXT, CB_GETCURSEL, CB_SETCURSEL};
constexpr ListMessages ListBoxMessages = {LB_RESETCONTENT, LB_ADDSTRING, LB_GETCOUNT,
                                          LB_GETTEXTLEN,   LB_GETTEXT,   LB_GETCURSEL, LB_SETCURSEL};

const ListMessages* MessagesOf(ControlId id) {
  if (Is(id, ControlKind::ComboBox)) return &ComboMessages;
  if (Is(id, ControlKind::ListBox)) return &ListBoxMessages;
  return nullptr;
}

void ClearItems(ControlId id) {
  if (const ListMessages* m = MessagesOf(id)) SendMessageW(Window(id), m->reset, 0, 0);
}

void AddItem(ControlId id, const std::string& text) {
  if (const ListMessages* m = MessagesOf(id))
    SendMessageW(Window(id), m->add, 0, reinterpret_cast<LPARAM>(WideText(text).c_str()));
}

int ItemCount(ControlId id) {
  const ListMessages* m = MessagesOf(id);
  return m != nullptr ? static_cast<int>(SendMessageW(Window(id), m->count, 0, 0)) : 0;
}

std::string ItemText(ControlId id, int index) {
  const ListMessages* m = MessagesOf(id);
  // Out-of-range indices give an empty string; the upper bound costs one extra count message.
  if (m == nullptr || index < 0 || index >= ItemCount(id)) return {};
  HWND window = Window(id);
  const LRESULT length = SendMessageW(window, m->textLength, static_cast<WPARAM>(index), 0);
  // Covers an empty item and the -1 error value that both text-length messages return.
  if (length <= 0) return {};
  // Room for the terminator the control writes; the resize then keeps only the reported length.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  SendMessageW(window, m->text, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return Utf8Text(text);
}

int ItemIndex(ControlId id) {
  const ListMessages* m = MessagesOf(id);
  // -1 means either not a list or no selection, since CB_GETCURSEL and LB_GETCURSEL also return -1
  // for none.
  return m != nullptr ? static_cast<int>(SendMessageW(Window(id), m->current, 0, 0)) : -1;
}

void SetItemIndex(ControlId id, int index) {
  if (const ListMessages* m = MessagesOf(id))
    SendMessageW(Window(id), m->select, static_cast<WPARAM>(index), 0);
}

// --- Forms as a whole, the application.

void ShowForm(FormId form) { ShowFormWindow(form); }

void CloseForm(FormId form) { RequestClose(form); }

void UseToolWindow(FormId id) {
  if (KitForm* form = FindForm(id)) MakeToolWindow(*form);
}

// Each kit operation maps to its function here; InstallWin32Kit hands this table to
// InstallWidgetKit.
const WidgetKit win32Kit = {
    .createForm = CreateFormWindow,
    .destroyForm = DestroyForm,
    .setText = SetText,
    .text = Text,
    .setTextColour = SetTextColour,
    .setBackground = SetBackground,
    .setFont = SetFont,
    .setAlignment = SetAlignment,
    .setEnabled = SetEnabled,
    .setVisible = SetVisible,
    .setFocus = SetFocusTo,
    .repaint = Repaint,
    .bounds = Bounds,
    .screenBounds = ScreenBounds,
    .setBounds = SetBounds,
    .setBarPosition = SetBarPosition,
    .setBarMaximum = SetBarMaximum,
    .setBarSmooth = SetBarSmooth,
    .setBarState = SetBarState,
    .setPanelText = SetPanelText,
    .clearItems = ClearItems,
    .addItem = AddItem,
    .itemCount = ItemCount,
    .itemText = ItemText,
    .itemIndex = ItemIndex,
    .setItemIndex = SetItemIndex,
    .messageBox = ShowBox,
    .showForm = ShowForm,
    .closeForm = CloseForm,
    .useToolWindow = UseToolWindow,
    .setApplicationTitle = SetApplicationText,
    .processMessages = ProcessPendingMessages,
    .runMessageLoop = RunLoop,
};

}  // namespace

void InstallWin32Kit() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  // The standard classes, the bar classes (status bars among them) and progress bars are
  // registered together before any form window can create them.
  controls.dwICC = ICC_STANDARD_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS;
  InitCommonControlsEx(&controls);
  RegisterFormClasses();
  // Installed last, so no kit operation can run before the window classes exist.
  InstallWidgetKit(&win32Kit);
}

HWND Win32WindowOf(ControlId control) { return Window(control); }

UINT Win32CommandOf(ControlId menuItem) {
  const KitControl* control = FindControl(menuItem);
  if (control == nullptr || control->design->kind != ControlKind::MenuItem) return 0;
  // Non-menu controls give 0; a menu item's command comes from its control id through CommandOf.
  return static_cast<UINT>(CommandOf(menuItem.control));
}

HWND Win32ApplicationWindow() { return ApplicationWindow(); }

LabelColours Win32LabelColours(ControlId label) {
  KitForm* form = FindForm(label.form);
  const KitControl* control = FindControl(label);
  // With no such control, the answer is black on the button face, the neutral pair that
  // IsNeutralText recognises.
  if (form == nullptr || control == nullptr) return {ColourBlack, ColourButtonFace};
  // A label without its own background takes the parent's background.
  return {control->textColour, control->background.value_or(ParentBackground(*form, *control))};
}

BarState Win32BarState(ControlId bar) {
  const KitControl* control = FindControl(bar);
  // A missing control reads as Normal.
  return control != nullptr ? control->barState : BarState::Normal;
}

void RecordWin32MessageBoxes(Win32BoxRecorder recorder) { SetBoxRecorder(recorder); }
