// The version dialog: the firmware images built into the executable, one line per image
// with the board and preparation it is made for. Not modal; closing only hides it.
#pragma once

#include "forms/kit.h"

struct TForm4 {
  static constexpr FormId Id = FormId::Form4;
  static constexpr ControlId Self = {Id, Control::Self};
  static constexpr ControlId ListBox1 = {Id, Control::ListBox1};
  static constexpr ControlId Button1 = {Id, Control::Button1};  // "&Ok"

  TForm4();
  ~TForm4();
  TForm4(const TForm4&) = delete;
  TForm4& operator=(const TForm4&) = delete;

  // Runs each time the dialog passes from hidden to visible: the listing afresh.
  void FormShow();
  void Button1Click();
};
