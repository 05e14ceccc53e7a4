// Each main window over the Qt kit pressing its own buttons: a whole update against
// tarvik-devsim over a pty (the real serial layer), and, against the in-process device in
// virtual time, the buttons pressed from the keyboard and the Loader's port dialog placed
// clear of its buttons in the middle of a run.
#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QProgressBar>
#include <QPushButton>

#include "forms/SerialSetup.h"
#include "forms/loader_form.h"
#include "forms/session.h"
#include "forms/updater_form.h"
#include "serial/channel.h"
#include "support/ui_devsim.h"
#include "ui_qt/qt_colours.h"
#include "view/colours.h"

namespace {

using WindowRunTest = UiDevsimTest;

const MainWindow AllWindows[] = {MainWindow::Upgrade, MainWindow::Updater, MainWindow::Loader};

QColor TextColour(const QWidget* w) { return w->palette().color(QPalette::WindowText); }
QColor Background(const QWidget* w) { return w->palette().color(QPalette::Window); }

// The chip the simulator plays by default (0x48, 18F26k80) has its image in slot 9.
constexpr uint8_t Chip = 0x48;
constexpr int ChipSlot = 9;

TEST_F(WindowRunTest, EachWindowUpdatesTheDeviceToItsSuccessText) {
  const struct {
    MainWindow kind;
    const char* success;
  } cases[] = {
      {MainWindow::Upgrade, "Program OK"},
      {MainWindow::Updater, " Program Ok "},
      {MainWindow::Loader, "Successfully updated"},
  };
  const RunInput image = BuiltInImage(Chip, ChipSlot);
  for (const auto& c : cases) {
    SCOPED_TRACE(KindName(c.kind));
    DevsimProcess& device = startDevice({"--chip", "0x48"});
    const MainWindowUnderTest w = open(c.kind);
    w.start->click();

    EXPECT_EQ(w.message(), c.success);
    EXPECT_TRUE(w.startOffered());
    EXPECT_FALSE(EngineBusy());
    if (c.kind == MainWindow::Updater) {
      auto* line = Q<QLabel>(TForm1::Label2);
      EXPECT_EQ(Background(line), ToQColor(ColourGreen));
      EXPECT_EQ(TextColour(line), ToQColor(ColourWhite));
      EXPECT_EQ(w.window->focusWidget(), w.start);
    } else if (c.kind == MainWindow::Loader) {
      EXPECT_EQ(TextColour(Q<QLabel>(TForm6::Label1)), ToQColor(ColourGreen));
    }
    ClosePort(CurrentPort);
    ASSERT_EQ(device.stop(), 0);
    EXPECT_EQ(CompareWithDump(ExpectRun(image), ReadIntelHex(device.dumpPath())), "");
    restart();
  }
}

// The window made active, as a user's click or the window manager makes it: only then does
// Qt move the keyboard focus off a control that is hidden.
void Activate(QWidget* window) {
  window->activateWindow();
  for (int i = 0; i < 100 && QApplication::activeWindow() != window; ++i)
    QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), window);
}

// A key pressed and released, delivered where the window sends keys: its focus control.
void PressKey(QWidget* window, Qt::Key key) {
  QWidget* focus = window->focusWidget();
  ASSERT_NE(focus, nullptr) << "no control has the keyboard focus";
  const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
  QKeyEvent press(QEvent::KeyPress, key, modifiers);
  QKeyEvent release(QEvent::KeyRelease, key, modifiers);
  QCoreApplication::sendEvent(focus, &press);
  QCoreApplication::sendEvent(focus, &release);
}

// Whether the run has written a data block to the first device.
bool Writing(SimLink& link) {
  const auto& t = link.device()->transcript();
  return std::any_of(t.begin(), t.end(), [](const auto& e) { return e.kind == "block"; });
}

using KeyboardTest = VirtualTimeTest;

TEST_F(KeyboardTest, ReturnEnterAndSpacePressTheFocusedStartAndStopButtons) {
  const struct {
    Qt::Key key;
    bool stopByKey;  // else the device refuses a block five times
    const char* result;
  } endings[] = {
      {Qt::Key_Return, true, " User Abort !! "},
      {Qt::Key_Enter, false, " CHK Error !! "},
      {Qt::Key_Space, true, " User Abort !! "},
  };
  for (MainWindow kind : AllWindows) {
    for (const auto& e : endings) {
      SCOPED_TRACE(testing::Message() << KindName(kind) << " " << e.result);
      devsim::Config config;
      if (!e.stopByKey) config.faults = {{devsim::FaultKind::Refuse, 0, 2, 5}};
      link.connect(config);
      const MainWindowUnderTest w = open(kind);
      Activate(w.window);
      ASSERT_EQ(w.window->focusWidget(), w.start);
      bool sawStopFocused = false;
      link.when([&] { return Writing(link); },
                [&] {
                  sawStopFocused = w.window->focusWidget() == w.stop;
                  if (e.stopByKey) PressKey(w.window, e.key);
                });
      PressKey(w.window, e.key);
      EXPECT_TRUE(Writing(link));  // the key started a search, and the run began
      EXPECT_TRUE(sawStopFocused);
      EXPECT_EQ(w.message(), e.result);
      EXPECT_TRUE(w.startOffered());
      EXPECT_EQ(w.window->focusWidget(), w.start);  // after the red result too
      restart();
    }
  }
}

TEST_F(KeyboardTest, TheLoadersPortMenuDuringARunLeavesTheRunsMessagesAndClearsTheButtons) {
  link.connect(devsim::Config{});
  const MainWindowUnderTest w = open(MainWindow::Loader);
  QWidget* dialog = make(FormId::Form3);
  link.when([&] { return Writing(link) && w.bar->value() > 0; },
            [&] {
              const int position = w.bar->value();
              const QString hardware = Q<QLabel>(TForm6::Label6)->text();
              Q<QAction>(TForm6::ChangePort1)->trigger();
              EXPECT_TRUE(dialog->isVisible());
              EXPECT_EQ(Q<QLabel>(TForm6::Label1)->text(), " Programming... ");
              EXPECT_FALSE(Q<QLabel>(TForm6::Label1)->font().italic());
              EXPECT_EQ(Q<QLabel>(TForm6::Label6)->text(), hardware);
              EXPECT_FALSE(hardware.isEmpty());
              EXPECT_EQ(w.bar->value(), position);
              EXPECT_TRUE(w.stop->isEnabled());
              EXPECT_FALSE(CoversOnScreen(dialog, w.start));
              EXPECT_FALSE(CoversOnScreen(dialog, w.stop));
              Q<QPushButton>(TForm3::Button2)->click();  // Cancel
            });
  w.start->click();
  EXPECT_TRUE(dialog->isHidden());
  EXPECT_EQ(w.message(), "Successfully updated");
}

}  // namespace
