// Each main window pressing its own buttons against the in-process device in virtual time:
// the controls' texts, colours, enabled states and focus after each path.
#include "engine/engine.h"
#include "forms/loader_form.h"
#include "forms/session.h"
#include "forms/updater_form.h"
#include "forms/upgrade_form.h"
#include "support/forms_fixture.h"
#include "view/colours.h"

namespace {

using WindowRunTest = FormsTest;

// A main window's controls that the paths look at, by what they are for.
struct MainWindowControls {
  FormId form;
  ControlId start;    // "START", "&Update", "Update FW"
  ControlId stop;     // "STOP", "&Stop", "Abort"
  ControlId message;  // where the window's result shows
  int messagePanel;   // -1: a label; else the panel of a status bar
};

const MainWindowControls Upgrade = {FormId::Form5, TForm5::Button1, TForm5::Button2,
                                    TForm5::StatusBar1, 1};
const MainWindowControls Updater = {FormId::Form1, TForm1::Button1, TForm1::Button2,
                                    TForm1::Label2, -1};
const MainWindowControls Loader = {FormId::Form6, TForm6::Button1, TForm6::Button2,
                                   TForm6::Label1, -1};

std::string Message(RecordingKit& kit, const MainWindowControls& w) {
  return w.messagePanel >= 0 ? kit.panel(w.message, w.messagePanel) : kit.at(w.message).text;
}

// Whether the start button is offered: shown (Upgrade, Updater) or enabled (Loader).
bool StartOffered(RecordingKit& kit, const MainWindowControls& w) {
  return kit.showing(w.start) && kit.at(w.start).enabled;
}

TEST_F(WindowRunTest, EachWindowUpdatesTheDeviceToItsSuccessTextAndFocusesStartAgain) {
  const struct {
    MainWindowControls w;
    const char* success;
  } cases[] = {
      {Upgrade, "Program OK"},
      {Updater, " Program Ok "},
      {Loader, "Successfully updated"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.w.form));
    connect(Device());
    open(c.w.form);
    ASSERT_EQ(kit.focus, c.w.start);
    ASSERT_TRUE(kit.pressFocused());
    EXPECT_EQ(Message(kit, c.w), c.success);
    EXPECT_TRUE(StartOffered(kit, c.w));
    EXPECT_FALSE(EngineBusy());
    // A second run is one key away.
    EXPECT_EQ(kit.focus, c.w.start);
    if (c.w.form == FormId::Form1) {
      EXPECT_EQ(kit.at(TForm1::Label2).background, ColourGreen);
      EXPECT_EQ(kit.at(TForm1::Label2).textColour, ColourWhite);
    }
    if (c.w.form == FormId::Form6) {
      EXPECT_EQ(kit.at(TForm6::Label1).textColour, ColourGreen);
      EXPECT_TRUE(kit.at(TForm6::Label1).font.bold);
    }
    restart();
  }
}

}  // namespace
