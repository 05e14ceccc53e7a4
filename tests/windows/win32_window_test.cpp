// The release's main window over the Win32 kit, built once per window variant (the releases
// under test choose the Upgrade, Updater or Loader window): the program's start-up and
// message loop, and whole updates pressed through the kit, with the controls read back as
// Windows shows them after success, refusal, no device and STOP. The updates through a COM
// port run against tarvik-devsim through Wine's COM links, when the test is given the ports
// (TARVIK_TEST_COM: a device that takes the update; TARVIK_TEST_REFUSING_COM: one that
// refuses a block five times); the others against the in-process device in virtual time.
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "catalogue/identity.h"
#include "forms/forms.h"
#include "forms/loader_form.h"
#include "forms/program.h"
#include "forms/session.h"
#include "forms/updater_form.h"
#include "forms/upgrade_form.h"
#include "serial/channel.h"
#include "settings/settings.h"
#include "support/sim_link.h"
#include "ui_win32/win32_kit.h"
#include "view/colours.h"
#include "win32_fixture.h"

namespace {

// What differs from window to window.
struct MainWindowUnderTest {
  MainWindow kind;
  FormId form;
  const char* caption;
  const char* identity;
  uint8_t settingsRoot;
  ControlId start;    // "START", "&Update", "Update FW"
  ControlId stop;     // "STOP", "&Stop", "Abort"
  ControlId bar;
  ControlId message;  // where the result shows: a status bar's message panel, or a label
  bool messageInPanel;
  const char* success;
};

const MainWindowUnderTest Windows[] = {
    {MainWindow::Upgrade, FormId::Form5, "Upgrade 1.1 -   KAP DL 01.24.04.00   - Sep 23 2014",
     "KAP DL 01.24.04.00", UpgradeSettings, TForm5::Button1, TForm5::Button2,
     TForm5::ProgressBar1, TForm5::StatusBar1, true, "Program OK"},
    {MainWindow::Updater, FormId::Form1, "Updater 2.7 - SOL BX 02.10.00   [ Mar 04 2021 ]",
     "SOL BX 02.10.00", UpdaterSettings, TForm1::Button1, TForm1::Button2, TForm1::ProgressBar1,
     TForm1::Label2, false, " Program Ok "},
    {MainWindow::Loader, FormId::Form6,
     "Loader 1.0 -   QIX LD 03.01.00   - Jan 15 2019   -(N)-", "QIX LD 03.01.00", LoaderSettings,
     TForm6::Button1, TForm6::Button2, TForm6::ProgressBar1, TForm6::Label1, false,
     "Successfully updated"},
};

// This release's window.
const MainWindowUnderTest& ThisWindow() {
  const MainWindow kind = ChooseMainWindow(ProductIdentity());
  return *std::find_if(std::begin(Windows), std::end(Windows),
                       [kind](const MainWindowUnderTest& v) { return v.kind == kind; });
}

std::string Message(const MainWindowUnderTest& v) {
  return v.messageInPanel ? PanelText(v.message, MessagePanel) : TextOf(v.message);
}

// The start button offered again: shown and enabled, and holding the keyboard focus, so
// the next run is one key away.
void ExpectStartOffered(const MainWindowUnderTest& v) {
  EXPECT_TRUE(Shown(v.start));
  EXPECT_TRUE(Enabled(v.start));
  EXPECT_EQ(GetFocus(), W(v.start));
  if (v.kind == MainWindow::Loader) {
    EXPECT_FALSE(Enabled(v.stop));
  } else {
    EXPECT_FALSE(Shown(v.stop));
  }
}

class Win32WindowTest : public Win32Test {
 protected:
  // The forms as the start-up creates them (main window, Updater, port dialog, version
  // dialog), the main one shown and active.
  void startUp() {
    for (FormId form : {variant.form, FormId::Form1, FormId::Form3, FormId::Form4}) make(form);
    open(variant.form);
  }
  void press(ControlId button) { SendMessageW(W(button), BM_CLICK, 0, 0); }

  const MainWindowUnderTest& variant = ThisWindow();
};

// The program's own start: the forms in their order, the main window shown with its caption
// and the application window with the identity as the task-bar title, every other form
// hidden; the loop ends when the main window closes, and the port is remembered.
TEST_F(Win32WindowTest, TheProgramShowsItsMainWindowUntilItCloses) {
  static const MainWindowUnderTest* v = nullptr;
  static bool checked = false;
  v = &variant;
  checked = false;
  SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR timer, DWORD) {
    KillTimer(nullptr, timer);
    HWND main = W({v->form, Control::Self});
    EXPECT_EQ(WindowText(main), v->caption);
    EXPECT_TRUE(IsWindowVisible(main));
    EXPECT_EQ(WindowText(Win32ApplicationWindow()), v->identity);
    EXPECT_TRUE(IsWindowVisible(Win32ApplicationWindow()));
    for (FormId other : {FormId::Form1, FormId::Form3, FormId::Form4}) {
      if (other != v->form) {
        EXPECT_FALSE(IsWindowVisible(W({other, Control::Self})));
      }
    }
    EXPECT_EQ(GetFocus(), W(v->start));
    checked = true;
    PostMessageW(main, WM_CLOSE, 0, 0);
  });
  EXPECT_EQ(RunProgram({"tarvik"}), 0);
  EXPECT_TRUE(checked);
  EXPECT_FALSE(FormExists(variant.form));
  EXPECT_EQ(Remembered(variant.settingsRoot), "0");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Win32WindowTest, ASecondStartShowsOnlyTheAlreadyInProgressBox) {
  const HANDLE first = CreateMutexA(nullptr, TRUE, "TARVIK.MUTEX");  // another instance
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(RunProgram({"tarvik"}), 0);
  CloseHandle(first);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Already in progress");
  EXPECT_EQ(Boxes()[0].caption, UpdaterTitle());  // the Updater's title whatever the window
  EXPECT_EQ(Boxes()[0].flags, MB_TOPMOST);
  EXPECT_FALSE(FormExists(variant.form));
}

// "COM11" -> "10": the remembered port of a COM name.
std::string RememberedPortOf(const std::string& com) {
  return std::to_string(std::atoi(com.c_str() + 3) - 1);
}

TEST_F(Win32WindowTest, StartThroughTheKitUpdatesTheDeviceOnAComPort) {
  const char* port = std::getenv("TARVIK_TEST_COM");
  if (port == nullptr) GTEST_SKIP() << "no COM port with a device given (TARVIK_TEST_COM)";
  Remember(variant.settingsRoot, RememberedPortOf(port).c_str());
  startUp();
  press(variant.start);
  EXPECT_EQ(Message(variant), variant.success);
  ExpectStartOffered(variant);
  if (variant.kind == MainWindow::Updater) {
    const Drawn line = DrawnColours(TForm1::Label2);
    EXPECT_EQ(line.text, RGB(255, 255, 255));
    EXPECT_EQ(line.background, RGB(0, 128, 0));
    EXPECT_EQ(PanelText(TForm1::StatusBar1, PortPanel), port);
  } else if (variant.kind == MainWindow::Upgrade) {
    EXPECT_EQ(PanelText(TForm5::StatusBar1, PortPanel), port);
  } else {
    EXPECT_EQ(DrawnColours(TForm6::Label1).text, RGB(0, 128, 0));
    EXPECT_EQ(TextOf(TForm6::Label7), "0x05");  // the bootloader's version
  }
  EXPECT_TRUE(Boxes().empty());
  ClosePort(CurrentPort);
}

TEST_F(Win32WindowTest, ARefusedBlockEndsInTheRedErrorText) {
  const char* port = std::getenv("TARVIK_TEST_REFUSING_COM");
  if (port == nullptr) GTEST_SKIP() << "no COM port with a refusing device given";
  Remember(variant.settingsRoot, RememberedPortOf(port).c_str());
  startUp();
  press(variant.start);
  EXPECT_EQ(Message(variant), " CHK Error !! ");
  ExpectStartOffered(variant);
  if (variant.kind == MainWindow::Updater) {
    const Drawn line = DrawnColours(TForm1::Label2);
    EXPECT_EQ(line.text, RGB(255, 255, 255));
    EXPECT_EQ(line.background, RGB(255, 0, 0));
  } else if (variant.kind == MainWindow::Loader) {
    EXPECT_EQ(DrawnColours(TForm6::Label1).text, RGB(255, 0, 0));
    EXPECT_EQ(FontOf(TForm6::Label1).lfWeight, FW_BOLD);
    EXPECT_EQ(GetWindowLongW(W(TForm6::Label1), GWL_STYLE) & SS_TYPEMASK, SS_CENTER);
  }
  ClosePort(CurrentPort);
}

// The in-process device in virtual time: a hundred probes cost no real time.
class Win32VirtualTimeTest : public Win32WindowTest {
 protected:
  static devsim::Config Device() {
    devsim::Config c;
    c.timeModel = true;
    return c;
  }
  bool writing() {
    const auto& t = link.device()->transcript();
    return std::any_of(t.begin(), t.end(), [](const auto& e) { return e.kind == "block"; });
  }
  SimLink link;
};

TEST_F(Win32VirtualTimeTest, ASearchWithoutADeviceEndsWithTheStartButtonOffered) {
  link.disconnect();  // the port opens, nothing answers
  startUp();
  press(variant.start);
  ExpectStartOffered(variant);
  switch (variant.kind) {
    case MainWindow::Upgrade:
      EXPECT_EQ(PanelText(TForm5::StatusBar1, MessagePanel), "Device not Found");
      break;
    case MainWindow::Updater:
      EXPECT_EQ(PanelText(TForm1::StatusBar1, MessagePanel), "Device not Found");
      EXPECT_FALSE(Shown(TForm1::Label2));
      break;
    default:
      EXPECT_EQ(TextOf(TForm6::Label1), "The device is not find.");
      EXPECT_EQ(DrawnColours(TForm6::Label1).text, RGB(0, 0, 0));
      EXPECT_EQ(FontOf(TForm6::Label1).lfWeight, FW_NORMAL);
      break;
  }
}

// The keyboard alone: Return starts, STOP holds the focus during the run and Space on it
// stops; START holds the focus again, so a second Return runs a whole update.
TEST_F(Win32VirtualTimeTest, TheKeyboardStartsStopsAndStartsAgain) {
  link.connect(Device());
  startUp();
  ASSERT_EQ(GetFocus(), W(variant.start));
  bool stopFocused = false;
  link.when([&] { return writing(); },
            [&] {
              stopFocused = GetFocus() == W(variant.stop);
              PressKey(VK_SPACE);
            });
  PressKey(VK_RETURN);
  EXPECT_TRUE(writing());
  EXPECT_TRUE(stopFocused);
  EXPECT_EQ(Message(variant), " User Abort !! ");
  ExpectStartOffered(variant);
  if (variant.kind == MainWindow::Loader) {
    EXPECT_EQ(Win32BarState(variant.bar), BarState::Error);
  }

  link.connect(Device());
  PressKey(VK_RETURN);
  EXPECT_EQ(Message(variant), variant.success);
  ExpectStartOffered(variant);
  EXPECT_FALSE(EngineBusy());
}

}  // namespace
