// The Loader window: a single-device screen in large type, with "Update FW" and "Abort", the
// fields "FW :", "HW :" and "BS :", one message line and a progress bar. Its status bar
// exists for the engine but is never shown.
#pragma once

#include "forms/main_form.h"

struct TForm6 : TMainForm {
  static constexpr FormId Id = FormId::Form6;
  static constexpr ControlId Self = {Id, Control::Self};
  static constexpr ControlId ChangePort1 = {Id, Control::ChangePort1};  // "&Change Port"
  static constexpr ControlId Button1 = {Id, Control::Button1};  // "Update FW"
  static constexpr ControlId Button2 = {Id, Control::Button2};  // "Abort"
  static constexpr ControlId Image1 = {Id, Control::Image1};    // logo below the buttons
  static constexpr ControlId Label5 = {Id, Control::Label5};    // "FW :" value: the identity
  static constexpr ControlId Label6 = {Id, Control::Label6};    // "HW :" value
  static constexpr ControlId Label7 = {Id, Control::Label7};    // "BS :" value
  static constexpr ControlId Label1 = {Id, Control::Label1};    // the message line
  static constexpr ControlId ProgressBar1 = {Id, Control::ProgressBar1};
  static constexpr ControlId StatusBar1 = {Id, Control::StatusBar1};  // never shown

  TForm6();
  ~TForm6() override;

  // Resets the message line to the prompt, empties "HW :" and "BS :", zeroes the bar.
  void clearLabel();
  // "Update FW": a search and, by its result, a run or the window's own message. Ignored
  // while one is on the stack.
  void Button1Click();
  // "Abort": back to idle at once, the bar in its error state; the running search or run
  // stops at its next wait and reports.
  void Button2Click();
  // "&Change Port": the port dialog as a tool window at this window's top, right of the
  // buttons; the message line is reset to the prompt unless a search or run is on.
  void ChangePort1Click();

 protected:
  // Every start begins on the prompt.
  void PrepareUpdate() override { clearLabel(); }
};
