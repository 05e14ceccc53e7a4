// A widget kit for the forms' tests, without any toolkit: it builds each form's controls
// from its design and keeps what every operation did to them (texts, colours, fonts,
// visibility, focus, bars, panels, lists, message boxes), and plays the user: a press, a
// double-click, a key on the focused button, a form's close box. Message boxes are recorded,
// never shown. Installed for its lifetime.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "forms/designs.h"
#include "forms/kit.h"

struct RecordedControl {
  ControlKind kind = ControlKind::Label;
  Control parent = Control::Self;
  std::string text;
  uint32_t textColour = 0;                // the program's encoding
  std::optional<uint32_t> background;     // none: the form's
  FontSpec font;
  Align align = Align::Left;
  bool visible = true;
  bool enabled = true;
  Rect bounds;
  int position = 0;  // progress bars
  std::vector<int> positions;  // every position set, in order
  int maximum = 100;
  bool smooth = true;
  BarState state = BarState::Normal;
  std::vector<std::string> panels;  // status bars
  std::vector<std::string> items;   // combo and list boxes
  int itemIndex = -1;
  bool toolWindow = false;  // forms
  int repaints = 0;
  friend bool operator==(const RecordedControl&, const RecordedControl&) = default;
};

// Failure messages name a control as "Form5.Button1" would, by its form and its number.
inline void PrintTo(const ControlId& id, std::ostream* out) {
  *out << "Form" << static_cast<int>(id.form) << ".control" << static_cast<int>(id.control);
}

struct RecordedBox {
  std::string text;
  std::string caption;
  int flags = 0;
};

class RecordingKit {
 public:
  RecordingKit();
  ~RecordingKit();
  RecordingKit(const RecordingKit&) = delete;
  RecordingKit& operator=(const RecordingKit&) = delete;

  static RecordingKit* current();

  // A control of a form that exists (the test fails on any other).
  RecordedControl& at(ControlId control);
  const RecordedControl& at(ControlId control) const;
  bool exists(FormId form) const { return forms.count(form) != 0; }
  // Whether a control shows: it, the controls it lies on and its form are visible.
  bool showing(ControlId control) const;
  std::string panel(ControlId statusBar, int index) const;

  // The control with the keyboard focus; none when the focused control was hidden or
  // disabled (as on the design's platform: nothing moves the focus on by itself).
  std::optional<ControlId> focus;
  std::vector<RecordedBox> boxes;
  std::string applicationTitle;
  // Forms in the order they were shown and closed (hidden), e.g. "show Form3".
  std::vector<std::string> log;

  // The user. Each returns whether the control could take it (showing and enabled).
  bool press(ControlId control);
  bool doubleClick(ControlId control);
  // Return (or Space) on the focused control: presses it when it is a button.
  bool pressFocused();
  // The form's close box: the forms decide; true when the form closed.
  bool close(FormId form);
  // Picks an entry of a combo box as the user does.
  void choose(ControlId list, int index);

  // Runs during the message loop (RunMessageLoop), after the main form is shown; the loop
  // ends when the main form has closed or, should the actions not close it, after them.
  std::vector<std::function<void()>> loopActions;
  FormId loopForm = FormId::Form1;
  bool loopRan = false;
  int messageRounds = 0;

  // Every control of the forms that exist.
  std::map<FormId, std::map<Control, RecordedControl>> forms;
};
