// The engine's view: with none installed, or with operations left out, nothing happens.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/view.h"

namespace {

// Texts received by the installed view's operations, in the order they were called.
std::vector<std::string> Shown;

// Calls each of the fourteen view operations once; ErrorBox must return 0 both when no view is
// installed and when the view lacks that operation.
void CallEveryOperation() {
  ShowResult("result", 255);
  ShowProgress("progress", 0);
  SetPlainMark(1);
  SetBusy();
  SetIdle();
  SetStatusText(StatusBarHandle{1}, MessagePanel, "text");
  ShowDeviceInfo();
  EXPECT_EQ(ErrorBox("text", "caption", 0), 0);
  SetBarPosition(BarHandle{1}, 5);
  SetBarMaximum(BarHandle{1}, 10);
  SetBarSmooth(BarHandle{1}, true);
  SetBarState(BarHandle{1}, BarState::Error);
  SetUpdaterStatusText(MessagePanel, "Resend 0");
  HideUpdaterResult();
}

TEST(EngineView, WithoutAViewEveryOperationDoesNothing) {
  InstallEngineView(nullptr);
  CallEveryOperation();
}

// The value-initialised view has only showResult and setStatusText set, so just two of the
// fourteen calls reach Shown. The view is uninstalled before the check because it lives on this
// stack frame.
TEST(EngineView, AViewGetsOnlyTheOperationsItHas) {
  EngineView view{};
  view.showResult = [](const char* text, uint32_t) { Shown.push_back(text); };
  view.setStatusText = [](StatusBarHandle, StatusPanelEntry, const char* text) {
    Shown.push_back(text);
  };
  InstallEngineView(&view);
  CallEveryOperation();
  InstallEngineView(nullptr);
  EXPECT_EQ(Shown, (std::vector<std::string>{"result", "text"}));
}

}  // namespace
