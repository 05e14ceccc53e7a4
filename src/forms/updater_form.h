// The Updater window: the main window of the general builds. One start button, the product
// identity, a result line, two device-information lines, a progress bar and a status bar.
// In the Loader and Upgrade builds it exists but stays hidden and inert.
#pragma once

#include "forms/main_form.h"

struct TForm1 : TMainForm {
  static constexpr FormId Id = FormId::Form1;
  static constexpr ControlId Self = {Id, Control::Self};
  static constexpr ControlId S1 = {Id, Control::S1};            // "&Change port"
  static constexpr ControlId Button1 = {Id, Control::Button1};  // "&Update"
  static constexpr ControlId Button2 = {Id, Control::Button2};  // "&Stop", same place
  static constexpr ControlId Image1 = {Id, Control::Image1};    // logos, top right
  static constexpr ControlId Image2 = {Id, Control::Image2};
  static constexpr ControlId Label1 = {Id, Control::Label1};  // the identity
  static constexpr ControlId Label3 = {Id, Control::Label3};  // device-information line
  static constexpr ControlId Label4 = {Id, Control::Label4};  // bootloader text line
  static constexpr ControlId Label2 = {Id, Control::Label2};  // result and progress line
  static constexpr ControlId ProgressBar1 = {Id, Control::ProgressBar1};
  static constexpr ControlId StatusBar1 = {Id, Control::StatusBar1};  // port, message, device, extra

  // The creation: only as the program's main window does it go beyond its controls.
  TForm1();
  ~TForm1() override;

  // "&Update": a search and, when a device answered, a run. Ignored while one is on the
  // stack.
  void Button1Click();
  // "&Stop": hides itself; the running search or run stops at its next wait and reports.
  void Button2Click();
  void S1Click();
  void Label1DblClick();
};
