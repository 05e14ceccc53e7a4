// The forms as designed: each form's frame and its controls with their kind, place, text,
// font and first state. A kit builds a form's widgets from its design (and may adapt what
// is its own business, such as panel widths for the font it draws with); the forms' rules
// change them from there. One description, so that every toolkit builds the same forms.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "forms/kit.h"

enum class ControlKind : uint8_t {
  MenuItem,     // an item of the form's main menu bar
  Button,
  Label,        // a static text; opaque when it has a background
  Image,        // a logo
  Bevel,        // a lowered frame drawn behind the controls on it
  Panel,        // a lowered panel with its own background, holding controls
  ProgressBar,
  StatusBar,    // fixed-width text panels along the bottom of the form
  ComboBox,     // a drop-down list
  ListBox,
};

// The logos an image shows.
enum class Logo : uint8_t { None, Chip, Arrow };

// The sides of its parent a control keeps its distance to when the parent grows: anchored
// left and right, it grows with the parent.
enum : uint8_t { AnchorLeft = 1, AnchorTop = 2, AnchorRight = 4, AnchorBottom = 8 };
constexpr uint8_t AnchorTopLeft = AnchorLeft | AnchorTop;
constexpr uint8_t AnchorWide = AnchorLeft | AnchorTop | AnchorRight;
constexpr uint8_t AnchorAll = AnchorLeft | AnchorTop | AnchorRight | AnchorBottom;

struct ControlDesign {
  Control name;
  ControlKind kind;
  Rect bounds = {};            // in the parent's client area
  const char* text = "";       // caption, item text
  FontSpec font = {};          // height 0: the form's font
  Align align = Align::Left;
  bool visible = true;
  bool enabled = true;
  std::optional<uint32_t> background = {};  // an opaque control's own colour
  Control parent = Control::Self;
  uint8_t anchors = AnchorTopLeft;
  Logo logo = Logo::None;
  bool wordWrap = false;       // a label's long text breaks into lines
  bool autoSize = false;       // a label at least as wide as its text
  bool smooth = true;          // a progress bar's continuous look (else stepped)
  std::array<int, 5> panels = {};  // a status bar's panel widths; 0 ends the list
  int tabOrder = -1;           // the Tab key's order among the form's controls; -1: none
};

enum class Border : uint8_t {
  Single,             // fixed size: caption, system menu, minimize box
  SingleMaximizable,  // the same with a maximize box
  Dialog,             // fixed size: caption and close box
  Sizeable,           // an ordinary window
};

struct FormDesign {
  FormId id;
  const char* caption;
  int clientWidth;   // the client area, without menu bar and status bar
  int clientHeight;
  Border border;
  FontSpec font;
  std::optional<Rect> place;  // where the form opens (left, top), if designed
  bool dialog;       // a dialog that other forms show (else a main window)
  std::span<const ControlDesign> controls;
};

const FormDesign& DesignOf(FormId form);
// A control's design in its form; nullptr when the form has no such control.
const ControlDesign* DesignOf(ControlId control);

// The layout rules every kit follows.
struct Size {
  int width = 0;
  int height = 0;
  friend bool operator==(const Size&, const Size&) = default;
};
// The size a control's design is laid out on: its form's client area, or its panel.
Size DesignedParentSize(FormId form, const ControlDesign& control);
// A control placed at base when its parent was baseParent keeps its distances to the
// anchored sides of a parent that is now parent; anchored on both opposite sides, it grows
// with the parent.
Rect Anchored(Rect base, Size baseParent, Size parent, uint8_t anchors);
// The controls of a form with a designed tab order, in that order.
std::vector<Control> TabOrder(const FormDesign& form);
// Status panels were designed for the design platform's 8-point font, whose letters A-Z and
// a-z are 6 pixels wide on average at 96 dots per inch. A bar whose font has wider letters
// widens its panels alike, so that their texts fit as designed; never narrower than designed.
// The scale for a font whose letters are averageLetterWidth wide at 96 dots per inch.
constexpr const char* PanelMeasureLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int PanelMeasureLetterCount = 52;
double PanelScale(double averageLetterWidth);

// The forms there are, in the order the start-up creates them.
constexpr std::array<FormId, 5> AllForms = {FormId::Form5, FormId::Form6, FormId::Form1,
                                            FormId::Form3, FormId::Form4};
