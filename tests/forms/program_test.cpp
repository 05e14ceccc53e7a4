// The program's start-up over the recording kit: one instance only, the forms in their
// order, the main window's message loop, and the end when the main window closes.
#include "forms/SerialSetup.h"
#include "forms/forms.h"
#include "forms/main_windows.h"
#include "forms/program.h"
#include "forms/program_fixture.h"
#include "forms/version_dialog.h"
#include "platform/instance_lock.h"
#include "serial/channel.h"

namespace {

TEST_F(ProgramTest, RunsTheWindowTheIdentityChoosesUntilItClosesAlsoWithItsDialogsOpen) {
  bool ran = false;
  kit.loopActions = {
      [&] {
        ran = true;
        // Every form exists; only the main window shows, and the Updater stays inert.
        EXPECT_TRUE(kit.showing(TForm5::Self));
        EXPECT_EQ(Form6, nullptr);
        ASSERT_NE(Form1, nullptr);
        EXPECT_FALSE(Form1->mainWindow);
        for (FormId form : {FormId::Form1, FormId::Form3, FormId::Form4}) {
          EXPECT_TRUE(kit.exists(form));
          EXPECT_FALSE(kit.showing({form, Control::Self}));
        }
        EXPECT_EQ(kit.focus, TForm5::Button1);
        CurrentPort = 4;
      },
      [&] {
        EXPECT_TRUE(kit.press(TForm5::SerialPort1));
        kit::ShowForm(FormId::Form4);
        EXPECT_TRUE(kit.showing(TForm3::Self));
        EXPECT_TRUE(kit.showing(TForm4::Self));
      },
      [&] { EXPECT_TRUE(kit.close(FormId::Form5)); },
      [&] { ADD_FAILURE() << "the loop went on after the main window closed"; },
  };
  EXPECT_EQ(RunProgram({"tarvik"}), 0);
  EXPECT_TRUE(ran);
  EXPECT_EQ(kit.loopForm, FormId::Form5);
  EXPECT_TRUE(kit.boxes.empty());
  EXPECT_EQ(Remembered(UpgradeSettings), "4");
  // The forms are gone, and with them the lock: the next start runs.
  EXPECT_TRUE(kit.forms.empty());
  EXPECT_EQ(Form5, nullptr);
  EXPECT_EQ(Form1, nullptr);
  EXPECT_EQ(AcquireInstanceLock(LockName), InstanceLockHeld);
  ReleaseInstanceLock();
}

TEST_F(ProgramTest, ASecondStartShowsOnlyTheAlreadyInProgressBox) {
  const OtherInstance other = otherInstance();
  ASSERT_TRUE(other.holds());
  EXPECT_EQ(RunProgram({"tarvik"}), 0);
  ASSERT_EQ(kit.boxes.size(), 1u);
  EXPECT_EQ(kit.boxes[0].text, "Already in progress");
  // The Updater's title, whatever window the build runs, on a box with one OK button.
  EXPECT_EQ(kit.boxes[0].caption, "Updater 2.7 - KAP DL 01.24.04.00   [ Sep 23 2014 ]");
  EXPECT_EQ(kit.boxes[0].flags, BoxTopMost);
  EXPECT_EQ(kit.applicationTitle, "");
  EXPECT_FALSE(kit.loopRan);
  EXPECT_TRUE(kit.forms.empty());
}

}  // namespace
