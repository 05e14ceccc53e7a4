/*
 * Holds the designed forms as constant tables, with the layout rules kits apply to them. Each
 * form's controls live in a static array that its FormDesign entry views through a span, so
 * DesignOf finds a form by id and a control by form and name. DesignedParentSize gives the size a
 * design's bounds were laid out on, Anchored moves or stretches those bounds when that parent is
 * resized, PanelScale widens status panels for a wider font, and TabOrder derives the Tab sequence
 * from the tabOrder fields.
 */
#include "forms/designs.h"

#include <algorithm>

#include "view/colours.h"

namespace {

using enum Control;
using enum ControlKind;

// Every main window's text: 12 pixels; the port dialog's 11.
constexpr FontSpec FormFont = {.height = -12};

// The Updater window: one start button, the identity, the device and result lines, a bar.
constexpr ControlDesign UpdaterControls[] = {
    {.name = S1, .kind = MenuItem, .text = "&Change port"},
    {.name = Button1, .kind = Button, .bounds = {8, 8, 100, 30}, .text = "&Update"},
    {.name = Button2, .kind = Button, .bounds = {8, 8, 100, 30}, .text = "&Stop",
     .visible = false},
    {.name = Image1, .kind = Image, .bounds = {416, 4, 56, 36},
     .anchors = AnchorTop | AnchorRight, .logo = Logo::Chip},
    {.name = Image2, .kind = Image, .bounds = {416, 4, 56, 36}, .visible = false,
     .anchors = AnchorTop | AnchorRight, .logo = Logo::Arrow},
    {.name = Bevel1, .kind = Bevel, .bounds = {8, 46, 464, 60}, .anchors = AnchorWide},
    {.name = Label1, .kind = Label, .bounds = {10, 48, 460, 56}, .font = {-26, true},
     .align = Align::Centre, .background = ColourButtonFace, .anchors = AnchorWide},
    {.name = Bevel2, .kind = Bevel, .bounds = {8, 112, 464, 84}, .anchors = AnchorWide},
    {.name = Label3, .kind = Label, .bounds = {10, 114, 460, 22}, .font = {-14, true},
     .align = Align::Centre, .visible = false, .background = ColourButtonFace,
     .anchors = AnchorWide},
    {.name = Label4, .kind = Label, .bounds = {10, 136, 460, 18}, .font = {-11, true},
     .align = Align::Centre, .visible = false, .background = ColourButtonFace,
     .anchors = AnchorWide},
    {.name = Label2, .kind = Label, .bounds = {10, 156, 460, 38}, .font = {-18, true},
     .align = Align::Centre, .visible = false, .background = ColourButtonFace,
     .anchors = AnchorWide},
    {.name = ProgressBar1, .kind = ProgressBar, .bounds = {8, 204, 464, 20},
     .anchors = AnchorWide, .smooth = false},
    {.name = StatusBar1, .kind = StatusBar, .panels = {50, 130, 100, 50}},
};

// The Loader window: large type, "Update FW" and "Abort", three fields, one message line.
constexpr FontSpec LoaderButtonFont = {-16, true};
// Plain 22-pixel text for the field captions and the HW and BS values; the FW value spells out its
// own bold font instead.
constexpr FontSpec FieldFont = {-22};
// Abort starts disabled, so only Update FW can be pressed before a run; the status bar is built
// hidden but still has its five panels designed.
constexpr ControlDesign LoaderControls[] = {
    {.name = ChangePort1, .kind = MenuItem, .text = "&Change Port"},
    {.name = Button1, .kind = Button, .bounds = {8, 8, 150, 44}, .text = "Update FW",
     .font = LoaderButtonFont},
    {.name = Button2, .kind = Button, .bounds = {8, 60, 150, 44}, .text = "Abort",
     .font = LoaderButtonFont, .enabled = false},
    {.name = Image1, .kind = Image, .bounds = {47, 116, 72, 52}, .logo = Logo::Chip},
    {.name = Bevel1, .kind = Bevel, .bounds = {168, 8, 484, 160}},
    {.name = Label2, .kind = Label, .bounds = {178, 20, 90, 36}, .text = "FW :",
     .font = FieldFont, .align = Align::Right},
    {.name = Label5, .kind = Label, .bounds = {276, 20, 366, 36}, .text = "-",
     .font = {-22, true}, .align = Align::Centre},
    {.name = Label3, .kind = Label, .bounds = {178, 68, 90, 36}, .text = "HW :",
     .font = FieldFont, .align = Align::Right},
    {.name = Label6, .kind = Label, .bounds = {276, 68, 366, 36}, .text = "-",
     .font = FieldFont, .align = Align::Centre},
    {.name = Label4, .kind = Label, .bounds = {178, 116, 90, 36}, .text = "BS :",
     .font = FieldFont, .align = Align::Right},
    {.name = Label7, .kind = Label, .bounds = {276, 116, 366, 36}, .text = "-",
     .font = FieldFont, .align = Align::Centre},
    // Two lines of the large type fit, so a long message wraps instead of being cut.
    {.name = Label1, .kind = Label, .bounds = {8, 176, 644, 84}, .font = {25, false, true},
     .wordWrap = true},
    {.name = ProgressBar1, .kind = ProgressBar, .bounds = {8, 268, 644, 22}},
    {.name = StatusBar1, .kind = StatusBar, .visible = false,
     .panels = {50, 220, 100, 140, 20}},
};

// The Upgrade window: START and STOP in one place on a tinted panel, the bars, the status bar.
constexpr ControlDesign UpgradeControls[] = {
    {.name = SerialPort1, .kind = MenuItem, .text = "Serial Port"},
    {.name = Panel1, .kind = Panel, .bounds = {8, 8, 564, 96},
     .background = ColourButtonFace, .anchors = AnchorWide},
    {.name = Button1, .kind = Button, .bounds = {8, 8, 548, 80}, .text = "START",
     .font = {-33, true}, .parent = Panel1, .anchors = AnchorWide},
    {.name = Button2, .kind = Button, .bounds = {8, 8, 548, 80}, .text = "STOP",
     .font = {-33, true}, .visible = false, .parent = Panel1, .anchors = AnchorWide},
    {.name = ProgressBar1, .kind = ProgressBar, .bounds = {8, 114, 564, 22},
     .anchors = AnchorWide},
    {.name = ProgressBar2, .kind = ProgressBar, .bounds = {414, 114, 158, 22},
     .visible = false, .anchors = AnchorTop | AnchorRight},
    {.name = StatusBar1, .kind = StatusBar, .panels = {50, 220, 100, 140, 20}},
};

// The port dialog "Setup".
constexpr ControlDesign SetupControls[] = {
    {.name = Label1, .kind = Label, .bounds = {9, 19, 25, 13}, .text = "Port :",
     .autoSize = true},
    {.name = ComboBox1, .kind = ComboBox, .bounds = {41, 16, 408, 21}, .tabOrder = 2},
    {.name = Button1, .kind = Button, .bounds = {293, 56, 75, 25}, .text = "&Ok", .tabOrder = 0},
    {.name = Button2, .kind = Button, .bounds = {373, 56, 75, 25}, .text = "&Cancel",
     .tabOrder = 1},
    {.name = ComboBox2, .kind = ComboBox, .bounds = {0, 56, 41, 21}, .visible = false,
     .tabOrder = 3},
};

// The version dialog: the listing in a monospaced font, so that its columns line up.
constexpr ControlDesign VersionControls[] = {
    {.name = ListBox1, .kind = ListBox, .bounds = {8, 8, 504, 251},
     .font = {.height = -11, .fixedPitch = true}, .anchors = AnchorAll},
    {.name = Button1, .kind = Button, .bounds = {437, 267, 75, 25}, .text = "&Ok",
     .anchors = AnchorRight | AnchorBottom},
};

// Fields in order: id, caption, client width and height, border, font, opening place, whether it
// is a dialog, and the control table. Only the Setup dialog has a place, and only its left and top
// count.
constexpr FormDesign Designs[] = {
    {FormId::Form1, "RELEASE", 480, 232, Border::Single, FormFont, {}, false, UpdaterControls},
    {FormId::Form3, "Setup", 456, 94, Border::Dialog, {-11}, Rect{136, 107, 0, 0}, true,
     SetupControls},
    {FormId::Form4, "Version ..", 520, 300, Border::Sizeable, FormFont, {}, true,
     VersionControls},
    {FormId::Form5, "Upgrade", 580, 146, Border::SingleMaximizable, FormFont, {}, false,
     UpgradeControls},
    {FormId::Form6, "Loader", 660, 298, Border::Single, FormFont, {}, false, LoaderControls},
};

}  // namespace

const FormDesign& DesignOf(FormId form) {
  // A linear scan of the five designs; the first entry with the id wins.
  for (const FormDesign& design : Designs)
    if (design.id == form) return design;
  return Designs[0];  // every FormId has a design
}

const ControlDesign* DesignOf(ControlId control) {
  // Only the named form's table is searched, so the same Control name in another form never
  // matches.
  for (const ControlDesign& design : DesignOf(control.form).controls)
    if (design.name == control.control) return &design;
  return nullptr;
}

// A control whose parent is Self was laid out on its form's client area; one on a panel, on that
// panel's designed width and height. A parent name the form lacks gives a zero size.
Size DesignedParentSize(FormId form, const ControlDesign& control) {
  if (control.parent == Control::Self) return {DesignOf(form).clientWidth, DesignOf(form).clientHeight};
  const ControlDesign* panel = DesignOf({form, control.parent});
  return panel != nullptr ? Size{panel->bounds.width, panel->bounds.height} : Size{};
}

// Only the change in parent size matters: dx and dy are how far the parent grew, negative when it
// shrank. For example, the Updater's Label1 at {10, 48, 460, 56} with AnchorWide, on a form
// widened from 480 to 580, gets dx = 100 and width 560; Image1, anchored top and right, keeps
// width 56 and moves from left 416 to 516.
Rect Anchored(Rect base, Size baseParent, Size parent, uint8_t anchors) {
  const int dx = parent.width - baseParent.width;
  const int dy = parent.height - baseParent.height;
  Rect r = base;
  // Right and left together stretch the width; right alone shifts the control; left alone or
  // neither leaves it where it was designed.
  if ((anchors & AnchorRight) != 0) {
    if ((anchors & AnchorLeft) != 0)
      r.width += dx;
    else
      r.left += dx;
  }
  // The same rule vertically, with bottom and top.
  if ((anchors & AnchorBottom) != 0) {
    if ((anchors & AnchorTop) != 0)
      r.height += dy;
    else
      r.top += dy;
  }
  return r;
}

// Example: a font averaging 7.5 pixels per letter gives 7.5 / 6 = 1.25, so a 100-pixel panel
// becomes 125; one averaging 5 pixels gives about 0.83, raised to 1.
double PanelScale(double averageLetterWidth) {
  constexpr double DesignedAverageLetterWidth = 6.0;
  return std::max(1.0, averageLetterWidth / DesignedAverageLetterWidth);
}

// Controls with tabOrder -1 are left out. The stable sort keeps design order among equal tabOrder
// values; the Setup dialog's values 0 to 3 give Button1, Button2, ComboBox1, then the hidden
// ComboBox2.
std::vector<Control> TabOrder(const FormDesign& form) {
  std::vector<const ControlDesign*> tabbed;
  for (const ControlDesign& control : form.controls)
    if (control.tabOrder >= 0) tabbed.push_back(&control);
  std::stable_sort(tabbed.begin(), tabbed.end(), [](const ControlDesign* a, const ControlDesign* b) {
    return a->tabOrder < b->tabOrder;
  });
  std::vector<Control> order;
  for (const ControlDesign* control : tabbed) order.push_back(control->name);
  return order;
}
