// The Win32 kit's operations on real Windows controls under Wine: each form built from its
// design at its size, labels as plain text in the program's colours, fonts by character or
// cell height, bars and their looks, lists, the focus when the focused button goes, the
// dialog keys, the application window that carries the task-bar title.
#include <windows.h>
#include <commctrl.h>

#include "forms/SerialSetup.h"
#include "forms/designs.h"
#include "forms/loader_form.h"
#include "forms/updater_form.h"
#include "forms/upgrade_form.h"
#include "forms/version_dialog.h"
#include "ui_win32/win32_kit.h"
#include "view/colours.h"
#include "win32_fixture.h"

namespace {

using Win32KitTest = Win32Test;

std::string ClassOf(HWND window) {
  wchar_t name[64] = L"";
  GetClassNameW(window, name, 64);
  std::string s;
  for (const wchar_t* p = name; *p != 0; ++p) s += static_cast<char>(*p);
  return s;
}

const char* ClassOfKind(ControlKind kind) {
  switch (kind) {
    case ControlKind::Button: return "Button";
    case ControlKind::Label:
    case ControlKind::Image:
    case ControlKind::Bevel: return "Static";
    case ControlKind::Panel: return "TarvikPanel";
    case ControlKind::ProgressBar: return "msctls_progress32";
    case ControlKind::StatusBar: return "msctls_statusbar32";
    case ControlKind::ComboBox: return "ComboBox";
    case ControlKind::ListBox: return "ListBox";
    case ControlKind::MenuItem: break;
  }
  return "";
}

TEST_F(Win32KitTest, EachFormIsBuiltFromItsDesignAtItsSize) {
  for (FormId id : AllForms) {
    SCOPED_TRACE(static_cast<int>(id));
    const FormDesign& design = DesignOf(id);
    ASSERT_TRUE(kit::CreateForm(id));  // the controls alone, none of the form's rules
    HWND form = W({id, Control::Self});
    EXPECT_EQ(WindowText(form), design.caption);
    int statusHeight = 0;
    for (const ControlDesign& c : design.controls) {
      SCOPED_TRACE(static_cast<int>(c.name));
      const ControlId control{id, c.name};
      if (c.kind == ControlKind::MenuItem) {
        wchar_t text[64] = L"";
        GetMenuStringW(GetMenu(form), Win32CommandOf(control), text, 64, MF_BYCOMMAND);
        std::string item;
        for (const wchar_t* p = text; *p != 0; ++p) item += static_cast<char>(*p);
        EXPECT_EQ(item, c.text);
        continue;
      }
      HWND window = W(control);
      EXPECT_STRCASEEQ(ClassOf(window).c_str(), ClassOfKind(c.kind));
      EXPECT_EQ((GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0, c.visible);
      EXPECT_EQ(IsWindowEnabled(window) != FALSE, c.enabled);
      if (c.kind == ControlKind::StatusBar) {
        // Each panel at least as wide as designed (wider for a font of wider letters), and
        // all of them on the form.
        int edges[8] = {};
        const int parts = static_cast<int>(
            SendMessageW(window, SB_GETPARTS, 8, reinterpret_cast<LPARAM>(edges)));
        int count = 0;
        for (int width : c.panels) {
          if (width == 0) break;
          EXPECT_GE(edges[count] - (count > 0 ? edges[count - 1] : 0), width);
          ++count;
        }
        EXPECT_EQ(parts, count);
        if (c.visible) {
          statusHeight = PlaceOf(control).bottom - PlaceOf(control).top;
          EXPECT_LE(edges[count - 1], ClientSize(form).cx);
        }
        continue;
      }
      const RECT r = PlaceOf(control);
      EXPECT_EQ(r.left, c.bounds.left);
      EXPECT_EQ(r.top, c.bounds.top);
      if (!c.autoSize) {
        EXPECT_EQ(r.right - r.left, c.bounds.width);
      }
      if (c.kind != ControlKind::ComboBox) {
        EXPECT_EQ(r.bottom - r.top, c.bounds.height);
      }
    }
    // The designed client area (wider only for a status bar's wider panels); the menu bar
    // above it and the status bar below it.
    const SIZE client = ClientSize(form);
    if (statusHeight > 0) {
      EXPECT_GE(client.cx, design.clientWidth);
    } else {
      EXPECT_EQ(client.cx, design.clientWidth);
    }
    EXPECT_EQ(client.cy, design.clientHeight + statusHeight);
    EXPECT_EQ(GetWindow(form, GW_OWNER), Win32ApplicationWindow());
  }
}

TEST_F(Win32KitTest, LabelsShowTheProgramsBytesAsPlainTextInTheProgramsColours) {
  make(FormId::Form1);
  // A device's R-record text: Latin-1 bytes, one of them not ASCII, and an ampersand.
  kit::SetText(TForm1::Label4, Utf8OfLatin1("R&D Ger\xE4t <b>"));
  EXPECT_EQ(TextOf(TForm1::Label4), "R&D Ger\xC3\xA4t <b>");
  EXPECT_EQ(kit::Text(TForm1::Label4), "R&D Ger\xC3\xA4t <b>");
  EXPECT_NE(GetWindowLongW(W(TForm1::Label4), GWL_STYLE) & SS_NOPREFIX, 0);

  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const struct {
    uint32_t text;
    uint32_t background;
    Drawn drawn;
  } cases[] = {
      // Black on the button face is the neutral text: the system's button text colour.
      {ColourBlack, ColourButtonFace, {GetSysColor(COLOR_BTNTEXT), face}},
      {ColourWhite, ColourRed, {RGB(255, 255, 255), RGB(255, 0, 0)}},
      {ColourWhite, ColourGreen, {RGB(255, 255, 255), RGB(0, 128, 0)}},
      {ColourBlack, ColourSilver, {RGB(0, 0, 0), RGB(192, 192, 192)}},
      {ColourRed, ColourButtonFace, {RGB(255, 0, 0), face}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.text << " on " << c.background);
    kit::SetTextColour(TForm1::Label2, c.text);
    kit::SetBackground(TForm1::Label2, c.background);
    const Drawn drawn = DrawnColours(TForm1::Label2);
    EXPECT_EQ(drawn.text, c.drawn.text);
    EXPECT_EQ(drawn.background, c.drawn.background);
    const LabelColours held = Win32LabelColours(TForm1::Label2);
    EXPECT_EQ(held.text, c.text);
    EXPECT_EQ(held.background, c.background);
  }
  // A label without a background of its own takes its parent's.
  make(FormId::Form6);
  EXPECT_EQ(DrawnColours(TForm6::Label1).background, face);
}

TEST_F(Win32KitTest, FontsHaveTheirCharacterOrCellHeightAndStyle) {
  make(FormId::Form6);
  const struct {
    FontSpec font;
  } cases[] = {{{25, false, true}}, {{32, true, false}}, {{-33, true, false}}, {{-11, false, false}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font.height);
    kit::SetFont(TForm6::Label1, c.font);
    const LOGFONTW f = FontOf(TForm6::Label1);
    EXPECT_EQ(f.lfHeight, c.font.height);  // at 96 dots per inch
    EXPECT_EQ(f.lfWeight, c.font.bold ? FW_BOLD : FW_NORMAL);
    EXPECT_EQ(f.lfItalic != 0, c.font.italic);
    // The font the system draws with has that height.
    HDC dc = GetDC(W(TForm6::Label1));
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(W(TForm6::Label1), WM_GETFONT, 0, 0)));
    TEXTMETRICW m{};
    GetTextMetricsW(dc, &m);
    SelectObject(dc, old);
    ReleaseDC(W(TForm6::Label1), dc);
    // A pixel either way is the font's own rounding; a cell height taken for a character
    // height (or the other way round) is several pixels off.
    if (c.font.height > 0) {
      EXPECT_NEAR(m.tmHeight, c.font.height, 1);
    } else {
      EXPECT_NEAR(m.tmHeight - m.tmInternalLeading, -c.font.height, 1);
    }
  }
  // The designed fonts: START's large bold type; the version listing's fixed pitch.
  make(FormId::Form5);
  EXPECT_EQ(FontOf(TForm5::Button1).lfHeight, -33);
  EXPECT_EQ(FontOf(TForm5::Button1).lfWeight, FW_BOLD);
  make(FormId::Form4);
  EXPECT_EQ(FontOf(TForm4::ListBox1).lfPitchAndFamily & 3, FIXED_PITCH);
}

TEST_F(Win32KitTest, AlignmentSetsTheLabelsSide) {
  make(FormId::Form6);
  for (const auto& [align, style] : {std::pair{Align::Centre, SS_CENTER},
                                     std::pair{Align::Right, SS_RIGHT},
                                     std::pair{Align::Left, SS_LEFT}}) {
    kit::SetAlignment(TForm6::Label1, align);
    EXPECT_EQ(GetWindowLongW(W(TForm6::Label1), GWL_STYLE) & SS_TYPEMASK, static_cast<LONG>(style));
  }
}

TEST_F(Win32KitTest, BarsTakeTheirPositionMaximumSmoothnessAndState) {
  make(FormId::Form5);
  kit::SetBarMaximum(TForm5::ProgressBar1, 300);
  kit::SetBarPosition(TForm5::ProgressBar1, 120);
  EXPECT_EQ(BarMaximum(TForm5::ProgressBar1), 300);
  EXPECT_EQ(BarPosition(TForm5::ProgressBar1), 120);
  const auto smooth = [] { return (GetWindowLongW(W(TForm5::ProgressBar1), GWL_STYLE) & PBS_SMOOTH) != 0; };
  EXPECT_TRUE(smooth());  // as designed
  kit::SetBarSmooth(TForm5::ProgressBar1, false);
  EXPECT_FALSE(smooth());
  // The classic look (Wine's) shows the state in the bar's colour; a themed bar in its own.
  const struct {
    BarState state;
    COLORREF classic;
  } looks[] = {{BarState::Paused, RGB(0xD9, 0xA4, 0x00)},
               {BarState::Error, RGB(0xC6, 0x28, 0x28)},
               {BarState::Normal, CLR_DEFAULT}};
  for (const auto& look : looks) {
    kit::SetBarState(TForm5::ProgressBar1, look.state);
    EXPECT_EQ(Win32BarState(TForm5::ProgressBar1), look.state);
    EXPECT_EQ(static_cast<COLORREF>(SendMessageW(W(TForm5::ProgressBar1), PBM_GETBARCOLOR, 0, 0)),
              look.classic);
  }
  make(FormId::Form1);  // the Updater's bar is stepped as designed
  EXPECT_EQ(GetWindowLongW(W(TForm1::ProgressBar1), GWL_STYLE) & PBS_SMOOTH, 0);
}

TEST_F(Win32KitTest, ListsAndPanelsKeepTheirTexts) {
  make(FormId::Form3);
  kit::AddItem(TForm3::ComboBox1, "COM5  USB \xE2\x86\x94 RS-485");
  kit::AddItem(TForm3::ComboBox1, "COM7  Port & more");
  EXPECT_EQ(kit::ItemCount(TForm3::ComboBox1), 2);
  EXPECT_EQ(kit::ItemText(TForm3::ComboBox1, 0), "COM5  USB \xE2\x86\x94 RS-485");
  EXPECT_EQ(kit::ItemText(TForm3::ComboBox1, 2), "");
  EXPECT_EQ(kit::ItemIndex(TForm3::ComboBox1), -1);
  kit::SetItemIndex(TForm3::ComboBox1, 1);
  EXPECT_EQ(kit::ItemIndex(TForm3::ComboBox1), 1);
  kit::ClearItems(TForm3::ComboBox1);
  EXPECT_EQ(kit::ItemCount(TForm3::ComboBox1), 0);

  make(FormId::Form5);
  kit::SetPanelText(TForm5::StatusBar1, 3, "Found 258 \xC3\xA4");
  EXPECT_EQ(PanelText(TForm5::StatusBar1, 3), "Found 258 \xC3\xA4");
}

TEST_F(Win32KitTest, TheFocusedButtonHandsTheFocusOnWhenItGoes) {
  // START hidden (busy): STOP, shown first, takes the focus, so Return and Space reach it.
  open(FormId::Form5);
  ASSERT_EQ(GetFocus(), W(TForm5::Button1));
  kit::SetVisible(TForm5::Button2, true);
  kit::SetVisible(TForm5::Button1, false);
  EXPECT_EQ(GetFocus(), W(TForm5::Button2));
  // STOP hidden with nothing else to take it: the form keeps the keyboard.
  kit::SetVisible(TForm5::Button2, false);
  EXPECT_EQ(GetFocus(), W(TForm5::Self));
  kit::SetVisible(TForm5::Button1, true);
  kit::SetFocus(TForm5::Button1);
  EXPECT_EQ(GetFocus(), W(TForm5::Button1));
  restart();

  // "Update FW" disabled after "Abort" was enabled: "Abort" takes it.
  open(FormId::Form6);
  ASSERT_EQ(GetFocus(), W(TForm6::Button1));
  kit::SetEnabled(TForm6::Button2, true);
  kit::SetEnabled(TForm6::Button1, false);
  EXPECT_EQ(GetFocus(), W(TForm6::Button2));
}

TEST_F(Win32KitTest, DialogKeysMoveInTabOrderAndPressTheFocusedButton) {
  open(FormId::Form3);
  kit::SetFocus(TForm3::Button1);
  ASSERT_EQ(GetFocus(), W(TForm3::Button1));
  // The designed order: Ok, Cancel, the port list (the hidden list is skipped), Ok again.
  for (ControlId next : {TForm3::Button2, TForm3::ComboBox1, TForm3::Button1}) {
    PressKey(VK_TAB);
    EXPECT_EQ(GetFocus(), W(next));
  }
  for (WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_SPACE}, WPARAM{VK_ESCAPE}}) {
    SCOPED_TRACE(key);
    kit::ShowForm(FormId::Form3);
    HandleMessages();
    kit::SetFocus(TForm3::Button2);  // Cancel, which closes the dialog
    PressKey(key);
    EXPECT_FALSE(IsWindowVisible(W(TForm3::Self)));
  }
}

// A menu item's command, Alt with its letter, and a double-click on a label reach the forms.
TEST_F(Win32KitTest, MenusLettersAndDoubleClicksReachTheForms) {
  open(FormId::Form5);
  make(FormId::Form3);
  make(FormId::Form4);
  SendMessageW(W(TForm5::Self), WM_COMMAND, MAKEWPARAM(Win32CommandOf(TForm5::SerialPort1), 0), 0);
  EXPECT_TRUE(IsWindowVisible(W(TForm3::Self)));  // "Serial Port" shows the port dialog
  kit::CloseForm(FormId::Form3);
  ASSERT_FALSE(IsWindowVisible(W(TForm3::Self)));

  open(FormId::Form1);  // the Updater's "&Change port", by its letter
  const UINT scan = MapVirtualKeyW('C', MAPVK_VK_TO_VSC);
  const LPARAM alt = 1 | (static_cast<LPARAM>(scan) << 16) | (static_cast<LPARAM>(1) << 29);
  PostMessageW(W(TForm1::Self), WM_SYSKEYDOWN, 'C', alt);
  PostMessageW(W(TForm1::Self), WM_SYSKEYUP, 'C', alt | (static_cast<LPARAM>(3) << 30));
  HandleMessages();
  EXPECT_TRUE(IsWindowVisible(W(TForm3::Self)));

  // A double-click on the identity label opens the version dialog with the build stamp.
  PostMessageW(W(TForm1::Label1), WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  PostMessageW(W(TForm1::Label1), WM_LBUTTONUP, 0, MAKELPARAM(5, 5));
  HandleMessages();
  EXPECT_TRUE(IsWindowVisible(W(TForm4::Self)));
  const std::string caption = TextOf(TForm4::Self);
  EXPECT_EQ(caption.substr(caption.size() - 29), "   [ 15:00:15 - Sep 23 2014 ]") << caption;
}

TEST_F(Win32KitTest, AToolWindowKeepsItsClientSize) {
  make(FormId::Form3);
  HWND dialog = W(TForm3::Self);
  const SIZE before = ClientSize(dialog);
  kit::UseToolWindow(FormId::Form3);
  EXPECT_NE(GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);
  EXPECT_EQ(ClientSize(dialog).cx, before.cx);
  EXPECT_EQ(ClientSize(dialog).cy, before.cy);
}

TEST_F(Win32KitTest, AnchoredControlsFollowAResizedForm) {
  make(FormId::Form4);
  HWND dialog = W(TForm4::Self);
  const RECT list = PlaceOf(TForm4::ListBox1);
  const RECT ok = PlaceOf(TForm4::Button1);
  RECT w;
  GetWindowRect(dialog, &w);
  SetWindowPos(dialog, nullptr, 0, 0, w.right - w.left + 100, w.bottom - w.top + 50,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  const RECT grown = PlaceOf(TForm4::ListBox1);
  EXPECT_EQ(grown.left, list.left);
  EXPECT_EQ(grown.right, list.right + 100);
  EXPECT_EQ(grown.bottom, list.bottom + 50);
  const RECT moved = PlaceOf(TForm4::Button1);
  EXPECT_EQ(moved.left, ok.left + 100);
  EXPECT_EQ(moved.top, ok.top + 50);
  EXPECT_EQ(moved.right - moved.left, ok.right - ok.left);
}

TEST_F(Win32KitTest, TheApplicationWindowCarriesTheTitleAndHidesItsFormsWhenMinimized) {
  open(FormId::Form5);
  HWND application = Win32ApplicationWindow();
  HWND form = W(TForm5::Self);
  kit::SetApplicationTitle("KAP DL 01.24.04.00");
  EXPECT_EQ(WindowText(application), "KAP DL 01.24.04.00");
  // The forms have no task-bar entry of their own: they are owned, not application windows.
  EXPECT_EQ(GetWindow(form, GW_OWNER), application);
  EXPECT_EQ(GetWindowLongW(form, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0);
  EXPECT_EQ(GetWindowLongW(application, GWL_EXSTYLE) & WS_EX_TOOLWINDOW, 0);

  ShowWindow(application, SW_SHOWNOACTIVATE);  // as the message loop shows it
  SendMessageW(form, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  HandleMessages();
  EXPECT_TRUE(IsIconic(application));
  EXPECT_FALSE(IsWindowVisible(form));
  ShowWindow(application, SW_RESTORE);
  HandleMessages();
  EXPECT_TRUE(IsWindowVisible(form));
}

}  // namespace

namespace {

using Win32DensityTest = Win32Test;

// On a screen of more dots per inch (the test is run with Wine's LogPixels at 144 as well),
// a program aware of the density per monitor, as the window's manifest declares it, gets its
// forms, controls and fonts scaled.
TEST_F(Win32DensityTest, FormsControlsAndFontsScaleWithTheScreensDensity) {
  using AwarenessFn = BOOL(WINAPI*)(DPI_AWARENESS_CONTEXT);
  const FARPROC f = GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetProcessDpiAwarenessContext");
  if (f != nullptr)
    reinterpret_cast<AwarenessFn>(reinterpret_cast<void (*)()>(f))(
        DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (dpi == 96) GTEST_SKIP() << "the screen has 96 dots per inch";
  const auto scaled = [dpi](int pixels) { return MulDiv(pixels, dpi, 96); };

  make(FormId::Form5);
  const SIZE client = ClientSize(W(TForm5::Self));
  const RECT bar = PlaceOf(TForm5::StatusBar1);
  EXPECT_GE(client.cx, scaled(580));
  EXPECT_EQ(client.cy, scaled(146) + (bar.bottom - bar.top));
  const RECT start = PlaceOf(TForm5::Button1);  // in Panel1
  EXPECT_EQ(start.left, scaled(8));
  EXPECT_EQ(start.bottom - start.top, scaled(80));
  EXPECT_EQ(FontOf(TForm5::Button1).lfHeight, -scaled(33));
  const RECT progress = PlaceOf(TForm5::ProgressBar1);
  EXPECT_EQ(progress.top, scaled(114));
  // The kit's places stay in design pixels.
  EXPECT_EQ(kit::Bounds(TForm5::ProgressBar1).top, 114);
}

}  // namespace
