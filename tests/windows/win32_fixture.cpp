/*
 * Sets up the Win32 test fixture and the helpers that read controls back. SetUp and TearDown run
 * the same reset: it clears program state, reinstalls the kit and destroys forms the kit made
 * alone. It then routes message boxes into a list answering IDOK, swaps in memory settings and the
 * listed ports, and drains waiting messages. Helpers reach a control through W, which fails the
 * test when the control has no window, and return texts converted from UTF-16 to UTF-8.
 */
#include "win32_fixture.h"

#include <windows.h>
#include <commctrl.h>

#include <utility>

#include "forms/designs.h"
#include "forms/forms.h"
#include "forms/program.h"
#include "platform/wide_text.h"
#include "settings/settings.h"
#include "support/memory_stores.h"
#include "ui_win32/win32_kit.h"

namespace {

// Shared by RecordBox and Boxes(), and cleared on every reset.
std::vector<RecordedBox> boxes;

int RecordBox(const std::string& text, const std::string& caption, int flags) {
  boxes.push_back({text, caption, flags});
  // Answers IDOK at once, so code that waits on a box carries on as if a user confirmed it.
  return IDOK;
}

void ResetEverything() {
  // Program state goes first so forms are gone and ports closed before the kit is installed again.
  ResetProgramState();  // the forms go, every port closes
  InstallWin32Kit();
  for (FormId form : AllForms) kit::DestroyForm(form);  // those made by the kit alone
  RecordWin32MessageBoxes(RecordBox);
  boxes.clear();
  InstallMemorySettings();
  InstallListedPorts();
  // Handles messages posted by the teardown above before the test starts.
  HandleMessages();
}

}  // namespace

void Win32Test::SetUp() { ResetEverything(); }

void Win32Test::TearDown() {
  ResetEverything();
  // Uninstalls the recorder and memory stores so none outlives the test.
  RecordWin32MessageBoxes(nullptr);
  UninstallMemorySettings();
  UninstallListedPorts();
}

void Win32Test::make(FormId form) { ASSERT_TRUE(CreateForm(form)); }

void Win32Test::open(FormId form) {
  make(form);
  kit::ShowForm(form);
  HandleMessages();
  EXPECT_EQ(GetActiveWindow(), W({form, Control::Self}));
}

const std::vector<RecordedBox>& Win32Test::Boxes() { return boxes; }

HWND W(ControlId control) {
  HWND window = Win32WindowOf(control);
  EXPECT_NE(window, nullptr) << "Form" << static_cast<int>(control.form) << " control "
                             << static_cast<int>(control.control);
  return window;
}

std::string WindowText(HWND window) {
  // Allows one extra character for the terminator, then cuts the string to the count actually
  // copied.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Utf8Text(text);
}

std::string TextOf(ControlId control) { return WindowText(W(control)); }

std::string PanelText(ControlId statusBar, int panel) {
  HWND bar = W(statusBar);
  const LRESULT length = SendMessageW(bar, SB_GETTEXTLENGTHW, static_cast<WPARAM>(panel), 0);
  // The low word of the reply is the text length; the high word carries drawing flags.
  std::wstring text(static_cast<size_t>(LOWORD(length)) + 1, L'\0');
  SendMessageW(bar, SB_GETTEXTW, static_cast<WPARAM>(panel), reinterpret_cast<LPARAM>(text.data()));
  text.resize(LOWORD(length));
  return Utf8Text(text);
}

int BarPosition(ControlId bar) { return static_cast<int>(SendMessageW(W(bar), PBM_GETPOS, 0, 0)); }
int BarMaximum(ControlId bar) {
  // With FALSE, PBM_GETRANGE returns the upper limit.
  return static_cast<int>(SendMessageW(W(bar), PBM_GETRANGE, FALSE, 0));
}

bool Shown(ControlId control) { return IsWindowVisible(W(control)) != FALSE; }
bool Enabled(ControlId control) { return IsWindowEnabled(W(control)) != FALSE; }

LOGFONTW FontOf(ControlId control) {
  LOGFONTW font{};
  const auto handle = reinterpret_cast<HFONT>(SendMessageW(W(control), WM_GETFONT, 0, 0));
  EXPECT_NE(GetObjectW(handle, sizeof font, &font), 0);
  return font;
}

Drawn DrawnColours(ControlId label) {
  HWND window = W(label);
  HDC dc = CreateCompatibleDC(nullptr);
  // A memory DC takes the colours the parent sets while answering, as it would during painting.
  SendMessageW(GetParent(window), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
               reinterpret_cast<LPARAM>(window));
  const Drawn drawn{GetTextColor(dc), GetBkColor(dc)};
  DeleteDC(dc);
  return drawn;
}

RECT PlaceOf(ControlId control) {
  HWND window = W(control);
  RECT r;
  GetWindowRect(window, &r);
  // Maps the screen rectangle's two corners into the parent's client coordinates.
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

SIZE ClientSize(HWND window) {
  RECT r;
  GetClientRect(window, &r);
  return {r.right - r.left, r.bottom - r.top};
}

void PressKey(WPARAM key) {
  HWND focus = GetFocus();
  ASSERT_NE(focus, nullptr) << "no control has the keyboard focus";
  const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
  PostMessageW(focus, WM_KEYDOWN, key, 1 | (static_cast<LPARAM>(scan) << 16));
  // lParam holds a repeat count of 1 and the scan code in bits 16–23. The key-up message also sets
  // bits 30 and 31, for previous state and transition.
  PostMessageW(focus, WM_KEYUP, key, 1 | (static_cast<LPARAM>(scan) << 16) | (static_cast<LPARAM>(3) << 30));
  HandleMessages();
}

void HandleMessages() { kit::ProcessMessages(); }
