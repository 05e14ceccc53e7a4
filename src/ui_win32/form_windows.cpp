/*
 * Builds Win32 windows for the forms from their designs and keeps them in a table of form slots
 * indexed by form id, where each KitControl holds its control's window. Form and panel windows
 * carry the form id in their user data, so FormProc and PanelProc find the KitForm and route
 * commands, colours and owner drawing through OnChildMessage to OnFormEvent. Control bounds are
 * kept in design pixels and scaled to the form's DPI at each layout; a DPI change reapplies fonts,
 * status-bar parts, window size and layout in that order. A form must be made by MakeFormWindow
 * before the lookups find it. RequestClose asks the forms before hiding a form, and
 * DestroyFormWindow clears the handles before the window goes.
 */
#include "ui_win32/form_windows.h"

#include <commctrl.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <vector>

#include "forms/forms.h"
#include "platform/wide_text.h"
#include "ui_win32/paint.h"
#include "view/colours.h"

namespace {

constexpr const wchar_t* FormClass = L"TarvikForm";
constexpr const wchar_t* PanelClass = L"TarvikPanel";

// A control's window id and its menu command: its designed name's number past the ids the
// dialog keys send (IDOK, IDCANCEL).
constexpr int FirstCommand = 100;
// Inverse of CommandOf: 100 gives the first control, while 99 or below, or 100 + ControlCount and
// above, give nothing, so IDOK and IDCANCEL never name a control.
std::optional<Control> ControlOfCommand(int command) {
  const int index = command - FirstCommand;
  if (index < 0 || index >= ControlCount) return std::nullopt;
  return static_cast<Control>(index);
}

// A drop-down list's window is this much higher than its closed box: the list it opens.
constexpr int DropDownHeight = 200;

// Indexed directly by form id; FindForm and FormOfKitWindow treat any id of 7 or more as no form.
constexpr size_t FormSlots = 7;  // forms are numbered 1 to 6
std::array<std::unique_ptr<KitForm>, FormSlots> forms;

// Set through SetFormHooks and SetMinimizeTarget. A null hook is skipped, and with no minimize
// target a form minimizes on its own.
FormClosedHook formClosed = nullptr;
FormActivatedHook formActivated = nullptr;
HWND minimizeTarget = nullptr;

// Zero until RegisterFormClasses succeeds; IsKitWindowClass compares class atoms against these
// before GWLP_USERDATA is read as a form id.
ATOM formAtom = 0;
ATOM panelAtom = 0;

// --- The screen's density, where the system can tell it per window.

using DpiForWindowFn = UINT(WINAPI*)(HWND);
using AdjustForDpiFn = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);

// Looks up an export of the loaded user32 at run time and gives null where the system lacks it;
// the cast through a plain function pointer turns FARPROC into the wanted signature.
template <class Fn>
Fn User32Function(const char* name) {
  const FARPROC f = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(f));
}

// Prefers the per-window DPI. Where that function is missing or returns 0, it falls back to the
// screen's vertical logical DPI, and to 96 if that is not positive.
unsigned DpiOf(HWND window) {
  static const auto dpiForWindow = User32Function<DpiForWindowFn>("GetDpiForWindow");
  if (dpiForWindow != nullptr) {
    const UINT dpi = dpiForWindow(window);
    if (dpi != 0) return dpi;
  }
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return dpi > 0 ? static_cast<unsigned>(dpi) : 96;
}

// Without the per-DPI function, AdjustWindowRectEx computes the frame and the dpi argument has no
// effect.
void AdjustForDpi(RECT* r, DWORD style, bool menu, DWORD exStyle, unsigned dpi) {
  static const auto adjust = User32Function<AdjustForDpiFn>("AdjustWindowRectExForDpi");
  if (adjust != nullptr)
    adjust(r, style, menu, exStyle, dpi);
  else
    AdjustWindowRectEx(r, style, menu, exStyle);
}

// --- Looking things up.

HWND WindowOf(const KitForm& form, Control control) {
  return control == Control::Self ? form.hwnd : form.at(control).hwnd;
}

// GCW_ATOM gives 0 when the query fails, and a kit atom is still 0 before registration; the zero
// check keeps such a window from matching an unregistered class.
bool IsKitWindowClass(HWND window) {
  const ATOM atom = static_cast<ATOM>(GetClassWord(window, GCW_ATOM));
  return atom != 0 && (atom == formAtom || atom == panelAtom);
}

KitForm* FormOfKitWindow(HWND window) {
  if (window == nullptr || !IsKitWindowClass(window)) return nullptr;
  // The form id stored at WM_NCCREATE; a value outside the slots, or an empty slot, gives null.
  const auto id = static_cast<size_t>(GetWindowLongPtrW(window, GWLP_USERDATA));
  return id < FormSlots ? forms[id].get() : nullptr;
}

// --- Sizes.

int StatusBarHeight(const KitForm& form) {
  // Reads the WS_VISIBLE style bit rather than IsWindowVisible, so the bar counts while its form
  // is still hidden; no bar or a hidden bar gives 0.
  const KitControl& bar = form.at(Control::StatusBar1);
  if (bar.hwnd == nullptr || (GetWindowLongW(bar.hwnd, GWL_STYLE) & WS_VISIBLE) == 0) return 0;
  RECT r;
  GetWindowRect(bar.hwnd, &r);
  return r.bottom - r.top;
}

// A parent's client area for its controls, in design pixels: a form's without its status
// bar.
Size ParentDesignSize(const KitForm& form, Control parent) {
  HWND window = WindowOf(form, parent);
  RECT r{};
  if (window != nullptr) GetClientRect(window, &r);
  // The status bar's outer height is taken off only for the form itself; a panel gives its
  // controls its whole client area.
  int height = r.bottom - r.top;
  if (parent == Control::Self) height -= StatusBarHeight(form);
  return {UnscaledFromDpi(r.right - r.left, form.dpi), UnscaledFromDpi(height, form.dpi)};
}

void MoveControl(KitForm& form, KitControl& control) {
  // Menu items have no window, and the status bar places itself when it gets WM_SIZE, so neither
  // is moved here.
  if (control.hwnd == nullptr || control.design->kind == ControlKind::StatusBar) return;
  Rect r = ScaledToDpi(DesignBounds(form, control), form.dpi);
  // The combo box window must include its open list, so DropDownHeight, scaled at the same DPI, is
  // added to the scaled designed box.
  if (control.design->kind == ControlKind::ComboBox) r.height += ScaledToDpi(DropDownHeight, form.dpi);
  SetWindowPos(control.hwnd, nullptr, r.left, r.top, r.width, r.height,
               SWP_NOZORDER | SWP_NOACTIVATE);
}

// Places every control that lies on the parent, for the parent's size now.
void LayOut(KitForm& form, Control parent) {
  // Moves only the direct children of parent; controls lying on a panel are placed when that panel
  // gets its own WM_SIZE.
  for (KitControl& control : form.controls)
    if (control.design != nullptr && control.design->parent == parent) MoveControl(form, control);
}

// The panels' scale for the status bar's font, measured at the bar's density.
double PanelScale(HWND bar, unsigned dpi) {
  // Measures the average letter width in the bar's font at its real DPI, then brings it back to 96
  // DPI before ::PanelScale. For example, letters averaging 9 pixels at 144 DPI pass 9 * 96 / 144
  // = 6.
  HDC dc = GetDC(bar);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(bar, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, PanelMeasureLetters, PanelMeasureLetterCount, &size);
  SelectObject(dc, old);
  ReleaseDC(bar, dc);
  return ::PanelScale(size.cx / static_cast<double>(PanelMeasureLetterCount) * 96.0 / dpi);
}

// The status bar's panels in screen pixels, and their total width.
int SetStatusParts(KitForm& form) {
  KitControl& bar = form.at(Control::StatusBar1);
  if (bar.hwnd == nullptr) return 0;
  const double scale = PanelScale(bar.hwnd, form.dpi);
  int edges[5];
  int count = 0;
  int right = 0;
  // Each panel's width is scaled and rounded, then added to a running total, and that total is
  // scaled to DPI as the panel's right edge. Widths 100 and 50 at scale 1.2 give totals 120 and
  // 180. A width of 0 or less ends the list.
  for (int width : bar.design->panels) {
    if (width <= 0) break;
    right += static_cast<int>(width * scale + 0.5);
    edges[count++] = ScaledToDpi(right, form.dpi);
  }
  // SB_SETPARTS takes the count and the right edges. The function returns the last edge, which is
  // the panels' total width, or 0 when there is no bar or no panel.
  SendMessageW(bar.hwnd, SB_SETPARTS, count, reinterpret_cast<LPARAM>(edges));
  SendMessageW(bar.hwnd, WM_SIZE, 0, 0);  // its height for its font
  return count > 0 ? edges[count - 1] : 0;
}

// The window's size for the designed client area (and the status bar below it) at the
// form's density; left and top as given, or kept.
void SizeToDesign(KitForm& form, const POINT* topLeft) {
  // As wide as the status bar's panels, should they need more than the design.
  const int panels = StatusBarHeight(form) > 0 ? SetStatusParts(form) : 0;
  // The designed client width, widened when the panels need more; the height adds the bar's real
  // height below the designed client area.
  const int width = std::max(ScaledToDpi(form.design->clientWidth, form.dpi), panels);
  const int height = ScaledToDpi(form.design->clientHeight, form.dpi) + StatusBarHeight(form);
  const auto style = static_cast<DWORD>(GetWindowLongW(form.hwnd, GWL_STYLE));
  const auto exStyle = static_cast<DWORD>(GetWindowLongW(form.hwnd, GWL_EXSTYLE));
  RECT r = {0, 0, width, height};
  // Grows the client rectangle by the frame, the caption and a one-line menu bar at the form's
  // DPI, giving the outer size.
  AdjustForDpi(&r, style, form.menu != nullptr, exStyle, form.dpi);
  // SWP_FRAMECHANGED makes the system recompute the frame, which a changed window style, as in
  // MakeToolWindow, only takes on this way.
  UINT flags = SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED;
  POINT at{0, 0};
  // Without a top-left the window keeps its place and only its size changes.
  if (topLeft != nullptr)
    at = *topLeft;
  else
    flags |= SWP_NOMOVE;
  SetWindowPos(form.hwnd, nullptr, at.x, at.y, r.right - r.left, r.bottom - r.top, flags);
  // A menu bar that wrapped takes more than one line: grow by what the client area lacks.
  RECT client;
  GetClientRect(form.hwnd, &client);
  // If the design is 300 high and the client area came out 281 because the menu took two lines,
  // the window grows by 19.
  const int lacking = height - (client.bottom - client.top);
  if (lacking > 0) {
    RECT w;
    GetWindowRect(form.hwnd, &w);
    SetWindowPos(form.hwnd, nullptr, 0, 0, w.right - w.left, w.bottom - w.top + lacking,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Where a form first opens: its designed place, or the middle of the work area.
POINT FirstPlace(KitForm& form) {
  // A designed place is used as given, with no DPI scaling.
  if (form.design->place) return {form.design->place->left, form.design->place->top};
  RECT work{};
  const HMONITOR monitor = MonitorFromWindow(form.hwnd, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info))
    work = info.rcWork;
  else
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  RECT w;
  GetWindowRect(form.hwnd, &w);
  // Centres the current outer size in the monitor's work area; a window larger than the work area
  // goes to its top-left corner, not off it. With a work area 1920 wide and a window 640 wide, the
  // left edge is 640.
  return {work.left + std::max(0L, ((work.right - work.left) - (w.right - w.left)) / 2),
          work.top + std::max(0L, ((work.bottom - work.top) - (w.bottom - w.top)) / 2)};
}

// --- Building a form from its design.

DWORD FormStyle(Border border) {
  // Border chooses the caption boxes; any value outside the cases gets a sizable overlapped
  // window.
  switch (border) {
    case Border::Single: return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    case Border::SingleMaximizable:
      return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
    case Border::Dialog: return WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU;
    case Border::Sizeable: return WS_OVERLAPPEDWINDOW;
  }
  return WS_OVERLAPPEDWINDOW;
}

DWORD LabelAlignment(Align align) {
  switch (align) {
    case Align::Centre: return SS_CENTER;
    case Align::Right: return SS_RIGHT;
    case Align::Left:
    default: return SS_LEFT;
  }
}

struct WindowClass {
  const wchar_t* className;
  DWORD style;
  DWORD exStyle;
};

// Menu items get no class name; MakeControl returns for them before asking.
WindowClass ClassOf(const ControlDesign& design) {
  switch (design.kind) {
    case ControlKind::Button: return {L"BUTTON", WS_TABSTOP | BS_PUSHBUTTON, 0};
    case ControlKind::Label: {
      // Plain text ('&' is a character); a single line centred vertically unless it wraps.
      DWORD style = SS_NOPREFIX | SS_NOTIFY | LabelAlignment(design.align);
      // SS_CENTERIMAGE is what centres a single line vertically; a wrapping label keeps its text
      // at the top.
      if (!design.wordWrap) style |= SS_CENTERIMAGE;
      return {L"STATIC", style, 0};
    }
    case ControlKind::Image: return {L"STATIC", SS_OWNERDRAW, 0};
    case ControlKind::Bevel: return {L"STATIC", SS_OWNERDRAW, 0};  // its inside painted too
    case ControlKind::Panel: return {PanelClass, WS_CLIPCHILDREN, WS_EX_CONTROLPARENT};
    case ControlKind::ProgressBar:
      return {PROGRESS_CLASSW, design.smooth ? static_cast<DWORD>(PBS_SMOOTH) : 0u, 0};
    case ControlKind::StatusBar: return {STATUSCLASSNAMEW, 0, 0};
    // A list to choose from, with no typing.
    case ControlKind::ComboBox: return {WC_COMBOBOXW, WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 0};
    case ControlKind::ListBox:
      return {WC_LISTBOXW, WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT,
              WS_EX_CLIENTEDGE};
    case ControlKind::MenuItem: break;
  }
  return {nullptr, 0, 0};
}

// A label that sizes itself to its text: at least as wide as the text in its font.
int TextWidth(HWND window, const std::wstring& text, unsigned dpi) {
  // The text's width in the window's current font, converted from device to design pixels;
  // ApplyFont must already have set that font.
  HDC dc = GetDC(window);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(window, dc);
  return UnscaledFromDpi(size.cx, dpi);
}

void MakeControl(KitForm& form, KitControl& control) {
  const ControlDesign& design = *control.design;
  if (design.kind == ControlKind::MenuItem) return;
  // The parent must already have a window: the form, or a panel made earlier in design order.
  // Otherwise the control gets none.
  HWND parent = WindowOf(form, design.parent);
  if (parent == nullptr) return;
  const WindowClass kind = ClassOf(design);
  DWORD style = WS_CHILD | WS_CLIPSIBLINGS | kind.style;
  if (design.visible) style |= WS_VISIBLE;
  if (!design.enabled) style |= WS_DISABLED;
  const std::wstring text = WideText(design.text);
  // The window id is the control's command, which ControlOfWindow maps back. The creation
  // parameter is the form id, which only the kit's own classes, such as the panel, store.
  control.hwnd = CreateWindowExW(
      kind.exStyle, kind.className, text.c_str(), style, 0, 0, 0, 0, parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(CommandOf(design.name))),
      GetModuleHandleW(nullptr), reinterpret_cast<void*>(static_cast<INT_PTR>(form.id)));
  if (control.hwnd == nullptr) return;
  ApplyFont(form, control);
  // Auto-size only ever widens the base width, to the text measured in the font just applied; a
  // wider designed width is kept.
  if (design.autoSize) control.base.width = std::max(control.base.width, TextWidth(control.hwnd, text, form.dpi));
  // Range 0 to 100, so a position is a percentage.
  if (design.kind == ControlKind::ProgressBar) SendMessageW(control.hwnd, PBM_SETRANGE32, 0, 100);
}

// Copies each menu item's designed text, visibility and enabled state into its KitControl, where
// later changes go. The menu bar is created only when the design has at least one menu item.
void MakeMenu(KitForm& form) {
  for (KitControl& control : form.controls) {
    if (control.design == nullptr || control.design->kind != ControlKind::MenuItem) continue;
    control.text = control.design->text;
    control.visible = control.design->visible;
    control.enabled = control.design->enabled;
    if (form.menu == nullptr) form.menu = CreateMenu();
  }
  if (form.menu != nullptr) RebuildMenu(form);
}

// Later controls lie above earlier ones (labels above their bevels): a bevel goes to the
// bottom. Controls with a designed tab order follow each other in it.
void OrderControls(KitForm& form) {
  // HWND_BOTTOM puts each bevel under all its siblings, so labels lying on it are painted above
  // it.
  for (KitControl& control : form.controls)
    if (control.hwnd != nullptr && control.design->kind == ControlKind::Bevel)
      SetWindowPos(control.hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Placing each tabbed control directly after its predecessor in z-order makes Tab follow the
  // designed order. A pair with a missing window is skipped, which breaks the chain there.
  const std::vector<Control> tabbed = TabOrder(*form.design);
  for (size_t i = 1; i < tabbed.size(); ++i) {
    HWND before = form.at(tabbed[i - 1]).hwnd;
    HWND after = form.at(tabbed[i]).hwnd;
    if (before != nullptr && after != nullptr)
      SetWindowPos(after, before, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

// --- Messages the forms' windows and panels share: their controls' commands and colours.

void OnCommand(KitForm& form, WPARAM wParam, LPARAM lParam) {
  const int command = LOWORD(wParam);
  const int code = HIWORD(wParam);
  // IDCANCEL with lParam 0 is Escape from the dialog keys; only forms designed as dialogs close on
  // it, and other forms ignore it.
  if (command == IDCANCEL && lParam == 0) {  // Escape, from the dialog keys
    if (form.design->dialog) RequestClose(form.id);
    return;
  }
  // A command that names no control, or a control that has no design, is dropped.
  const std::optional<Control> name = ControlOfCommand(command);
  if (!name) return;
  const KitControl& control = form.at(*name);
  if (control.design == nullptr) return;
  const ControlId id{form.id, *name};
  switch (control.design->kind) {
    case ControlKind::MenuItem:
      // A menu command has lParam 0, whereas a control's notification carries its window, so only
      // real menu picks click a menu item.
      if (lParam == 0) OnFormEvent(id, FormEvent::Click);
      break;
    case ControlKind::Button:
      if (code == BN_CLICKED) OnFormEvent(id, FormEvent::Click);
      break;
    case ControlKind::Label:
      if (code == STN_DBLCLK) OnFormEvent(id, FormEvent::DoubleClick);
      break;
    default: break;
  }
}

// Children unknown to the kit get the button-face brush. A kit control uses its own background, or
// its parent's when it has none; TextColorOn picks the text colour for it, and the returned brush
// paints that background.
LRESULT OnControlColour(KitForm& form, HDC dc, HWND child) {
  KitControl* control = ControlOfWindow(child);
  if (control == nullptr) return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  const uint32_t background = control->background.value_or(ParentBackground(form, *control));
  SetTextColor(dc, TextColorOn(control->textColour, background));
  SetBkColor(dc, ColorOf(background));
  return reinterpret_cast<LRESULT>(BrushOf(background));
}

// The owner-drawn statics: logos, and bevels (a sunken frame on the parent's background).
void OnDrawItem(KitForm& form, const DRAWITEMSTRUCT& item) {
  KitControl* control = ControlOfWindow(item.hwndItem);
  if (control == nullptr) return;
  // Logos and bevels paint on the parent's background, not on the control's own.
  const uint32_t background = ParentBackground(form, *control);
  if (control->design->kind == ControlKind::Image) {
    PaintLogo(item.hDC, item.rcItem, control->design->logo, ColorOf(background));
  } else if (control->design->kind == ControlKind::Bevel) {
    RECT r = item.rcItem;
    FillRect(item.hDC, &r, BrushOf(background));
    DrawEdge(item.hDC, &r, EDGE_ETCHED, BF_RECT);
  }
}

// Shared by FormProc and PanelProc, so controls on a panel report to the same form. Returning true
// means the message is handled and *result holds the answer.
bool OnChildMessage(KitForm& form, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(form, wParam, lParam);
      *result = 0;
      return true;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
      *result = OnControlColour(form, reinterpret_cast<HDC>(wParam), reinterpret_cast<HWND>(lParam));
      return true;
    case WM_DRAWITEM:
      OnDrawItem(form, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      *result = TRUE;
      return true;
    default: return false;
  }
}

// lpCreateParams is the form id passed to CreateWindowExW; storing it at WM_NCCREATE makes it
// available to every later message.
void StoreFormId(HWND window, LPARAM lParam) {
  const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
  SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
}

// The order matters. Fonts come first, so the status bar's parts and height are measured in the
// new fonts. Then the window is sized at the suggested top-left, and last the controls are laid
// out for the new client area.
void ApplyDpi(KitForm& form, unsigned dpi, const RECT& suggested) {
  form.dpi = dpi;
  for (KitControl& control : form.controls)
    if (control.hwnd != nullptr) ApplyFont(form, control);
  SetStatusParts(form);
  const POINT at{suggested.left, suggested.top};
  SizeToDesign(form, &at);
  LayOut(form, Control::Self);
  RedrawWindow(form.hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
}

void OnActivate(KitForm& form, WPARAM wParam) {
  // On deactivation the child that holds the focus is remembered, so reactivation returns to it.
  if (LOWORD(wParam) == WA_INACTIVE) {
    HWND focus = GetFocus();
    if (focus != nullptr && IsChild(form.hwnd, focus)) form.focus = focus;
    return;
  }
  if (HIWORD(wParam) != 0) return;  // activated while minimized
  if (formActivated != nullptr) formActivated(form.hwnd);
  // The remembered control is used only while it is still a visible, enabled child; otherwise the
  // first tab stop, and with none the form itself.
  HWND wanted = form.focus;
  if (wanted == nullptr || !IsChild(form.hwnd, wanted) || !IsWindowVisible(wanted) ||
      !IsWindowEnabled(wanted))
    wanted = GetNextDlgTabItem(form.hwnd, nullptr, FALSE);
  SetFocus(wanted != nullptr ? wanted : form.hwnd);
}

LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The user data is stored before the lookup. Messages that arrive before form->hwnd is set
  // during creation, or after DestroyFormWindow has cleared it, go to the default procedure.
  if (message == WM_NCCREATE) StoreFormId(window, lParam);
  KitForm* form = FormOfKitWindow(window);
  if (form == nullptr || form->hwnd != window) return DefWindowProcW(window, message, wParam, lParam);
  LRESULT result = 0;
  if (OnChildMessage(*form, message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_SIZE:
      // A minimize leaves the layout alone. Otherwise the status bar re-docks first, so
      // StatusBarHeight is current when the controls are placed.
      if (wParam != SIZE_MINIMIZED) {
        if (HWND bar = form->at(Control::StatusBar1).hwnd) SendMessageW(bar, WM_SIZE, 0, 0);
        LayOut(*form, Control::Self);
      }
      return 0;
    case WM_ACTIVATE:
      OnActivate(*form, wParam);
      return 0;
    // The close box only asks: RequestClose lets the forms refuse, and it hides the form rather
    // than destroying it.
    case WM_CLOSE:
      RequestClose(form->id);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of the command are the system's own, hence the mask. A non-dialog form's
      // minimize is redirected to the target while that target shows; otherwise the default
      // procedure minimizes the form itself.
      if ((wParam & 0xFFF0) == SC_MINIMIZE && !form->design->dialog && minimizeTarget != nullptr &&
          IsWindowVisible(minimizeTarget)) {
        ShowWindow(minimizeTarget, SW_MINIMIZE);
        return 0;
      }
      break;
    case WM_DPICHANGED:
      // The new DPI is in wParam, and lParam points at the system's suggested window rectangle.
      ApplyDpi(*form, HIWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

// The panel's own background, or button face when it has none, with a sunken edge drawn over it.
void PaintPanel(KitForm& form, HWND panel, HDC dc) {
  KitControl* control = ControlOfWindow(panel);
  RECT r;
  GetClientRect(panel, &r);
  const uint32_t background =
      control != nullptr ? control->background.value_or(ColourButtonFace) : ColourButtonFace;
  FillRect(dc, &r, BrushOf(background));
  DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
}

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) StoreFormId(window, lParam);
  KitForm* form = FormOfKitWindow(window);
  if (form == nullptr) return DefWindowProcW(window, message, wParam, lParam);
  LRESULT result = 0;
  if (OnChildMessage(*form, message, wParam, lParam, &result)) return result;
  switch (message) {
    // Returning 1 tells the system the background is erased, so nothing else paints over the
    // panel's fill.
    case WM_ERASEBKGND:
      PaintPanel(*form, window, reinterpret_cast<HDC>(wParam));
      return 1;
    case WM_PRINTCLIENT:
      PaintPanel(*form, window, reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_SIZE:
      // A panel's size change places the controls lying on it; the panel's control name is their
      // parent.
      if (KitControl* panel = ControlOfWindow(window)) LayOut(*form, panel->design->name);
      return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool CanFocus(HWND window) {
  return window != nullptr && IsWindowVisible(window) && IsWindowEnabled(window);
}

}  // namespace

// --- The table.

int CommandOf(Control control) { return FirstCommand + static_cast<int>(control); }

// Any id at or past FormSlots, or a slot not made yet, gives null.
KitForm* FindForm(FormId form) {
  const auto index = static_cast<size_t>(form);
  return index < FormSlots ? forms[index].get() : nullptr;
}

// Self has no KitControl, and a control the form's design lacks keeps a null design, so both give
// null.
KitControl* FindControl(ControlId control) {
  KitForm* form = FindForm(control.form);
  if (form == nullptr || control.control == Control::Self) return nullptr;
  KitControl& c = form->at(control.control);
  return c.design != nullptr ? &c : nullptr;
}

// A kit window itself, or else the top-level window it lies in, so any window inside a form finds
// that form.
KitForm* FormOfWindow(HWND window) {
  if (window == nullptr) return nullptr;
  if (KitForm* form = FormOfKitWindow(window)) return form;
  return FormOfKitWindow(GetAncestor(window, GA_ROOT));
}

KitControl* ControlOfWindow(HWND window) {
  KitForm* form = FormOfWindow(window);
  if (form == nullptr || window == form->hwnd) return nullptr;
  // The control name comes from the window id, and the handle must match the table's, so a window
  // that merely shares an id is not taken for the control.
  const std::optional<Control> name = ControlOfCommand(GetDlgCtrlID(window));
  if (!name) return nullptr;
  KitControl& control = form->at(*name);
  return control.hwnd == window ? &control : nullptr;
}

std::vector<HWND> VisibleFormWindows() {
  std::vector<HWND> shown;
  for (const auto& form : forms)
    if (form != nullptr && form->hwnd != nullptr && IsWindowVisible(form->hwnd))
      shown.push_back(form->hwnd);
  return shown;
}

bool AnyFormWindow() {
  return std::any_of(forms.begin(), forms.end(), [](const auto& f) { return f != nullptr; });
}

// Loads icon resource 1 at the default large size and at the small-icon metrics; a null background
// leaves erasing to the window procedure.
ATOM RegisterProgramClass(const wchar_t* name, WNDPROC procedure, bool withIcon,
                          HBRUSH background) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  WNDCLASSEXW c{};
  c.cbSize = sizeof c;
  c.lpfnWndProc = procedure;
  c.hInstance = instance;
  c.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  c.hbrBackground = background;
  c.lpszClassName = name;
  if (withIcon) {
    c.hIcon = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON, 0, 0,
                                            LR_DEFAULTSIZE));
    c.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                              GetSystemMetrics(SM_CXSMICON),
                                              GetSystemMetrics(SM_CYSMICON), 0));
  }
  return RegisterClassExW(&c);
}

// Each class is registered at most once; a failed registration leaves its atom at 0, so a later
// call tries again.
bool RegisterFormClasses() {
  if (formAtom == 0)
    formAtom = RegisterProgramClass(FormClass, FormProc, true,
                                    reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
  if (panelAtom == 0) panelAtom = RegisterProgramClass(PanelClass, PanelProc, false, nullptr);
  return formAtom != 0 && panelAtom != 0;
}

bool MakeFormWindow(FormId id, HWND owner) {
  // A form that already exists is left as it is and counts as success.
  if (FindForm(id) != nullptr) return true;
  if (!RegisterFormClasses()) return false;
  auto made = std::make_unique<KitForm>();
  KitForm& form = *made;
  form.id = id;
  form.design = &DesignOf(id);
  // Each designed control's state starts from its design; names that are not in the design keep a
  // null design, which the lookups treat as absent.
  for (const ControlDesign& design : form.design->controls) {
    KitControl& control = form.at(design.name);
    control.design = &design;
    control.base = design.bounds;
    control.baseParent = DesignedParentSize(id, design);
    control.font = design.font;
    control.background = design.background;
  }
  // Stored before any window is made, so the window procedures can find the form from the id their
  // windows carry.
  forms[static_cast<size_t>(id)] = std::move(made);

  MakeMenu(form);
  DWORD exStyle = WS_EX_CONTROLPARENT;
  if (form.design->border == Border::Dialog) exStyle |= WS_EX_DLGMODALFRAME;
  const std::wstring caption = WideText(form.design->caption);
  form.hwnd = CreateWindowExW(exStyle, FormClass, caption.c_str(),
                              FormStyle(form.design->border) | WS_CLIPCHILDREN, 0, 0, 100, 100,
                              owner, form.menu, GetModuleHandleW(nullptr),
                              reinterpret_cast<void*>(static_cast<INT_PTR>(id)));
  // On failure the menu, which no window owns yet, is destroyed and the slot emptied, so a later
  // call can try again.
  if (form.hwnd == nullptr) {
    if (form.menu != nullptr) DestroyMenu(form.menu);
    forms[static_cast<size_t>(id)].reset();
    return false;
  }
  // The DPI is read from the real window, and both the first font and every later scaling use it.
  form.dpi = DpiOf(form.hwnd);
  SendMessageW(form.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(form.design->font, form.dpi)), FALSE);
  // In design order, so each panel exists before the controls on it.
  for (const ControlDesign& design : form.design->controls) MakeControl(form, form.at(design.name));
  // Z-order and tab order come first, then the status parts. The size follows, since it needs the
  // bar's height and panel widths, then the place, since centring needs the final size, and last
  // the layout for the final client area.
  OrderControls(form);
  SetStatusParts(form);
  SizeToDesign(form, nullptr);
  const POINT place = FirstPlace(form);
  SetWindowPos(form.hwnd, nullptr, place.x, place.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  LayOut(form, Control::Self);
  return true;
}

void DestroyFormWindow(FormId id) {
  KitForm* form = FindForm(id);
  if (form == nullptr) return;
  const HWND window = form->hwnd;
  form->hwnd = nullptr;  // messages of its going find no form
  for (KitControl& control : form->controls) control.hwnd = nullptr;
  DestroyWindow(window);  // its controls and its menu with it
  forms[static_cast<size_t>(id)].reset();
  // Once no form is left, the shared painting resources are released.
  if (!AnyFormWindow()) ReleasePaintResources();
}

Rect DesignBounds(const KitForm& form, const KitControl& control) {
  // The status bar places itself, so its bounds are read back from the window, mapped into the
  // form's client coordinates and converted to design pixels.
  if (control.design->kind == ControlKind::StatusBar && control.hwnd != nullptr) {
    RECT r;
    GetWindowRect(control.hwnd, &r);
    MapWindowPoints(nullptr, form.hwnd, reinterpret_cast<POINT*>(&r), 2);
    return {UnscaledFromDpi(r.left, form.dpi), UnscaledFromDpi(r.top, form.dpi),
            UnscaledFromDpi(r.right - r.left, form.dpi), UnscaledFromDpi(r.bottom - r.top, form.dpi)};
  }
  // Other controls get their base bounds, moved and stretched by Anchored from the parent size
  // they were based on to the parent's size now.
  return Anchored(control.base, control.baseParent, ParentDesignSize(form, control.design->parent),
                  control.design->anchors);
}

void PlaceControl(KitForm& form, KitControl& control, Rect bounds) {
  // The new bounds become the base, recorded against the parent's current size, so later anchoring
  // moves the control from here.
  control.base = bounds;
  control.baseParent = ParentDesignSize(form, control.design->parent);
  MoveControl(form, control);
}

void ApplyFont(KitForm& form, KitControl& control) {
  if (control.hwnd == nullptr) return;
  HFONT font = nullptr;
  // The control's own font when it has a height, otherwise the status bar's font for a status bar,
  // or else the form's designed font, each at the form's DPI.
  if (control.font.height != 0)
    font = FontOf(control.font, form.dpi);
  else if (control.design->kind == ControlKind::StatusBar)
    font = StatusFontOf(form.dpi);
  else
    font = FontOf(form.design->font, form.dpi);
  SendMessageW(control.hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

void RebuildMenu(KitForm& form) {
  // Rebuilt from scratch on each change: all items are deleted, then the visible ones are appended
  // in design order, with disabled ones grayed.
  if (form.menu == nullptr) return;
  while (GetMenuItemCount(form.menu) > 0) DeleteMenu(form.menu, 0, MF_BYPOSITION);
  for (const ControlDesign& design : form.design->controls) {
    const KitControl& item = form.at(design.name);
    if (design.kind != ControlKind::MenuItem || !item.visible) continue;
    const std::wstring text = WideText(item.text);
    AppendMenuW(form.menu, MF_STRING | (item.enabled ? MF_ENABLED : MF_GRAYED),
                static_cast<UINT_PTR>(CommandOf(design.name)), text.c_str());
  }
  // Redraws the menu bar, since changes to an existing window's menu otherwise do not show.
  if (form.hwnd != nullptr) DrawMenuBar(form.hwnd);
}

void MakeToolWindow(KitForm& form) {
  const LONG exStyle = GetWindowLongW(form.hwnd, GWL_EXSTYLE);
  // Done once: a form that is already a tool window is left alone. Otherwise the dialog frame is
  // dropped and the window resized, since the new frame changes the outer size.
  if ((exStyle & WS_EX_TOOLWINDOW) != 0) return;
  SetWindowLongW(form.hwnd, GWL_EXSTYLE, (exStyle | WS_EX_TOOLWINDOW) & ~WS_EX_DLGMODALFRAME);
  SizeToDesign(form, nullptr);
}

// A successor is wanted only when the focus, or the form's remembered focus, is on or inside the
// leaving control. It is the next tab stop after it, or none when the leaving control is the only
// one.
HWND NextFocus(KitForm& form, HWND leaving) {
  HWND focus = GetFocus();
  const bool holds = focus != nullptr && (focus == leaving || IsChild(leaving, focus));
  const bool kept = form.focus != nullptr && (form.focus == leaving || IsChild(leaving, form.focus));
  if (!holds && !kept) return nullptr;
  HWND next = GetNextDlgTabItem(form.hwnd, leaving, FALSE);
  return next != leaving ? next : nullptr;
}

void HandOnFocus(KitForm& form, HWND leaving, HWND next) {
  // A successor that cannot take the focus, or that is the leaving control or lies inside it, is
  // dropped.
  if (next != nullptr && (!CanFocus(next) || next == leaving || IsChild(leaving, next))) next = nullptr;
  if (form.focus != nullptr && (form.focus == leaving || IsChild(leaving, form.focus)))
    form.focus = next;
  // The focus is moved only in the active window; an inactive form just keeps the updated
  // remembered focus for OnActivate.
  if (GetActiveWindow() != form.hwnd) return;
  // Lost: nowhere, still on the control or in it, or handed by the system to a parent of it.
  HWND focus = GetFocus();
  const bool lost = focus == nullptr || focus == leaving || IsChild(leaving, focus) ||
                    IsChild(focus, leaving);
  if (lost) SetFocus(next != nullptr ? next : form.hwnd);
}

void FocusControl(KitForm& form, HWND control) {
  // A control that does not show yet (its form is hidden) gets the focus when it shows.
  form.focus = control;
  if (GetActiveWindow() == form.hwnd && CanFocus(control)) SetFocus(control);
}

// Controls on the form get button face; controls on a panel take the panel's background, or button
// face when it has none.
uint32_t ParentBackground(KitForm& form, const KitControl& control) {
  if (control.design->parent == Control::Self) return ColourButtonFace;
  const KitControl& parent = form.at(control.design->parent);
  return parent.background.value_or(ColourButtonFace);
}

void SetFormHooks(FormClosedHook closed, FormActivatedHook activated) {
  formClosed = closed;
  formActivated = activated;
}

void SetMinimizeTarget(HWND applicationWindow) { minimizeTarget = applicationWindow; }

void RequestClose(FormId id) {
  if (FindForm(id) == nullptr) return;
  // The forms' CloseQuery may refuse, and it may also destroy the form, hence the second lookup. A
  // closed form is only hidden, and then the closed hook runs; the application window's hook ends
  // the message loop for the main form.
  if (!OnFormEvent({id, Control::Self}, FormEvent::CloseQuery)) return;
  KitForm* form = FindForm(id);  // the forms may have let it go meanwhile
  if (form == nullptr) return;
  ShowWindow(form->hwnd, SW_HIDE);
  if (formClosed != nullptr) formClosed(form->hwnd);
}
