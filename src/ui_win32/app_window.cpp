#include "ui_win32/app_window.h"

#include <vector>

#include "forms/forms.h"
#include "platform/wide_text.h"
#include "ui_win32/form_windows.h"

namespace {

constexpr const wchar_t* ApplicationClass = L"TarvikApplication";
// Posted to the application window: activate the form that was active last.
constexpr UINT ActivateFormMessage = WM_APP + 1;
// At most this many messages per call of ProcessPendingMessages: painting and timers must
// not keep a wait of the engine from going on.
constexpr int MessagesPerRound = 256;

HWND application = nullptr;
std::wstring applicationText;
HWND loopForm = nullptr;      // the main form while the message loop runs
HWND lastActiveForm = nullptr;
std::vector<HWND> minimizedForms;  // the forms that showed when the program was minimized
MessageBoxRecorder boxRecorder = nullptr;

bool Shows(HWND window) { return window != nullptr && IsWindow(window) && IsWindowVisible(window); }

void OnFormClosed(HWND form) {
  if (form == loopForm) PostQuitMessage(0);
}

void OnFormActivated(HWND form) { lastActiveForm = form; }

LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_ACTIVATE:
      // The task-bar entry or Alt+Tab chose the program: its form takes over.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0)
        PostMessageW(window, ActivateFormMessage, 0, 0);
      return 0;
    case ActivateFormMessage: {
      HWND form = Shows(lastActiveForm) ? lastActiveForm : loopForm;
      if (Shows(form) && !IsIconic(window)) SetForegroundWindow(form);
      return 0;
    }
    case WM_SIZE:
      // The forms go with the program when it is minimized and come back when restored.
      if (wParam == SIZE_MINIMIZED) {
        minimizedForms = VisibleFormWindows();
        for (HWND form : minimizedForms) ShowWindow(form, SW_HIDE);
      } else if (!minimizedForms.empty()) {
        for (HWND form : minimizedForms)
          if (IsWindow(form)) ShowWindow(form, SW_SHOWNA);
        minimizedForms.clear();
        PostMessageW(window, ActivateFormMessage, 0, 0);
      }
      return 0;
    case WM_CLOSE:  // the task-bar entry's Close: the main form's close box
      if (loopForm != nullptr) PostMessageW(loopForm, WM_CLOSE, 0, 0);
      return 0;
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      // The session ends: the main form closes as its close box closes it (a run is asked
      // to stop, the port is given back, the setting written) before the system ends us.
      if (wParam != FALSE && loopForm != nullptr) {
        SendMessageW(loopForm, WM_CLOSE, 0, 0);
        for (int i = 0; i < 200 && IsWindowVisible(loopForm); ++i) {
          ProcessPendingMessages();
          Sleep(10);
        }
      }
      return 0;
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

bool RegisterApplicationClass() {
  // The task bar shows this window's icon for the program.
  static ATOM atom = 0;
  if (atom == 0) atom = RegisterProgramClass(ApplicationClass, ApplicationProc, true, nullptr);
  return atom != 0;
}

// Return (and the keypad's Enter) on a focused button presses it, as Space does; outside a
// dialog the system leaves those keys to the window.
bool PressFocusedButton(const MSG& m) {
  if (m.message != WM_KEYDOWN || m.wParam != VK_RETURN) return false;
  HWND focus = GetFocus();
  KitControl* control = ControlOfWindow(focus);
  if (control == nullptr || control->design->kind != ControlKind::Button) return false;
  const bool repeated = (m.lParam & (1L << 30)) != 0;
  if (!repeated && IsWindowEnabled(focus) && IsWindowVisible(focus))
    SendMessageW(GetParent(focus), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(focus), BN_CLICKED),
                 reinterpret_cast<LPARAM>(focus));
  return true;
}

void Dispatch(MSG& m) {
  if (PressFocusedButton(m)) return;
  // Tab, the arrows, Escape and the controls' letters, as in a dialog.
  KitForm* form = FormOfWindow(m.hwnd);
  if (form != nullptr && form->hwnd != nullptr && IsDialogMessageW(form->hwnd, &m)) return;
  TranslateMessage(&m);
  DispatchMessageW(&m);
}

}  // namespace

HWND ApplicationWindow() {
  if (application != nullptr) return application;
  if (!RegisterApplicationClass()) return nullptr;
  // No size and no frame: only its task-bar entry shows.
  const int x = GetSystemMetrics(SM_CXSCREEN) / 2;
  const int y = GetSystemMetrics(SM_CYSCREEN) / 2;
  application = CreateWindowExW(0, ApplicationClass, applicationText.c_str(),
                                WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX, x, y, 0, 0, nullptr,
                                nullptr, GetModuleHandleW(nullptr), nullptr);
  SetFormHooks(OnFormClosed, OnFormActivated);
  SetMinimizeTarget(application);
  return application;
}

void SetApplicationText(const std::string& text) {
  applicationText = WideText(text);
  if (application != nullptr) SetWindowTextW(application, applicationText.c_str());
}

void DestroyApplicationWindow() {
  if (application == nullptr) return;
  DestroyWindow(application);
  application = nullptr;
  lastActiveForm = nullptr;
  minimizedForms.clear();
  SetMinimizeTarget(nullptr);
}

void ShowFormWindow(FormId id) {
  KitForm* form = FindForm(id);
  if (form == nullptr) return;
  if (!IsWindowVisible(form->hwnd)) {
    OnFormEvent({id, Control::Self}, FormEvent::Show);
    form = FindForm(id);
    if (form == nullptr) return;
  }
  ShowWindow(form->hwnd, IsIconic(form->hwnd) ? SW_RESTORE : SW_SHOW);
  SetForegroundWindow(form->hwnd);
  BringWindowToTop(form->hwnd);
}

void RunLoop(FormId mainForm) {
  KitForm* form = FindForm(mainForm);
  if (form == nullptr) return;
  loopForm = form->hwnd;
  if (HWND app = ApplicationWindow()) ShowWindow(app, SW_SHOWNOACTIVATE);
  ShowFormWindow(mainForm);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) Dispatch(m);
  loopForm = nullptr;
  if (application != nullptr) ShowWindow(application, SW_HIDE);
}

void ProcessPendingMessages() {
  MSG m;
  for (int i = 0; i < MessagesPerRound && PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));  // for the message loop further up
      return;
    }
    Dispatch(m);
  }
}

int ShowBox(const std::string& text, const std::string& caption, int flags) {
  if (boxRecorder != nullptr) return boxRecorder(text, caption, flags);
  HWND active = GetActiveWindow();
  HWND owner = FormOfWindow(active) != nullptr ? active : nullptr;
  return MessageBoxW(owner, WideText(text).c_str(), WideText(caption).c_str(),
                     static_cast<UINT>(flags) | MB_OK);
}

void SetBoxRecorder(MessageBoxRecorder recorder) { boxRecorder = recorder; }
