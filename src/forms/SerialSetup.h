// The port dialog "Setup": lists the serial ports present, preselects the current one, and
// on OK makes the chosen port current and reopens the channel: at once, or once a search or
// run that is on the stack has ended. Not modal; closing only hides it, and every showing
// lists the ports afresh.
#pragma once

#include <cstdint>

#include "forms/kit.h"

struct TForm3 {
  static constexpr FormId Id = FormId::Form3;
  static constexpr ControlId Self = {Id, Control::Self};
  static constexpr ControlId Label1 = {Id, Control::Label1};        // "Port :"
  static constexpr ControlId ComboBox1 = {Id, Control::ComboBox1};  // friendly names
  static constexpr ControlId Button1 = {Id, Control::Button1};      // "&Ok"
  static constexpr ControlId Button2 = {Id, Control::Button2};      // "&Cancel"
  static constexpr ControlId ComboBox2 = {Id, Control::ComboBox2};  // port names, never shown

  TForm3();
  ~TForm3();
  TForm3(const TForm3&) = delete;
  TForm3& operator=(const TForm3&) = delete;

  // Runs on every showing: relists the ports and preselects the one chosen last.
  void FormShow();
  void Button1Click();
  void Button2Click();

  void FillPortLists();
  // The position of the entry whose port name is COM<port + 1> (any case); 0 when absent.
  int16_t FindPortEntry(int16_t port);
  // The port index of an entry's port name; an empty or missing entry gives 0.
  int16_t PortOfEntry(int16_t entry);
};
