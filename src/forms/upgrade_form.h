// The Upgrade window: a START/STOP screen whose status bar carries every message. In "TRI"
// builds one START writes every built-in image and a second bar counts the images.
#pragma once

#include "forms/main_form.h"

struct TForm5 : TMainForm {
  static constexpr FormId Id = FormId::Form5;
  static constexpr ControlId Self = {Id, Control::Self};
  static constexpr ControlId SerialPort1 = {Id, Control::SerialPort1};  // "Serial Port"
  static constexpr ControlId Panel1 = {Id, Control::Panel1};    // tinted by the image's mark
  static constexpr ControlId Button1 = {Id, Control::Button1};  // "START"
  static constexpr ControlId Button2 = {Id, Control::Button2};  // "STOP", same place
  static constexpr ControlId ProgressBar1 = {Id, Control::ProgressBar1};  // search and run
  static constexpr ControlId ProgressBar2 = {Id, Control::ProgressBar2};  // the images
  static constexpr ControlId StatusBar1 = {Id, Control::StatusBar1};

  // The gap ProgressBar1 leaves before ProgressBar2 in multi-image mode.
  static constexpr int ImageBarGap = 5;

  TForm5();
  ~TForm5() override;

  // START: one search and at most one run; in multi-image mode search and write again while
  // the run reports images still to write. Ignored while a loop is on the stack.
  void Button1Click();
  // STOP: back to idle at once, and the running search or run stops at its next wait.
  void Button2Click();
  void SerialPort1Click();
};
