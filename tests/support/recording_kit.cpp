/*
 * Implements the forms' widget kit in memory. The static functions of RecordingKitOps, gathered in
 * Ops and installed by the RecordingKit constructor, keep each form's controls in the current
 * kit's map. Instead of drawing, they record text, state, focus, message boxes and a log. Tests
 * act through press, doubleClick, close and choose, which check visibility and enabled state and
 * pass events to OnFormEvent. Every operation reaches the kit through Current, so the most
 * recently constructed kit receives all calls, and none may run after its destruction.
 */
#include "support/recording_kit.h"

#include <gtest/gtest.h>

#include "forms/forms.h"
#include "view/colours.h"

namespace {

RecordingKit* Current = nullptr;
// at() resets it on each use, so earlier writes to it do not carry over.
RecordedControl Nowhere;  // what a test gets for a control that does not exist

RecordingKit& K() { return *Current; }

// Null for an unknown form or control. The ops below then do nothing, and the getters return empty
// values.
RecordedControl* Find(ControlId id) {
  auto form = K().forms.find(id.form);
  if (form == K().forms.end()) return nullptr;
  auto control = form->second.find(id.control);
  return control == form->second.end() ? nullptr : &control->second;
}

// A hidden or disabled control gives up the focus, and nothing takes it.
void DropFocusFrom(ControlId id) {
  // The focus goes when it is on that very control, or when the whole form is hidden or disabled
  // while the focus is anywhere on it. Hiding a parent control does not take focus from its
  // children.
  if (K().focus && (*K().focus == id || (K().focus->form == id.form && id.control == Control::Self)))
    K().focus.reset();
}

}  // namespace

struct RecordingKitOps {
  static bool createForm(FormId form) {
    // Creating a form that already exists keeps its controls as they are.
    if (K().exists(form)) return true;
    const FormDesign& design = DesignOf(form);
    auto& controls = K().forms[form];
    RecordedControl& self = controls[Control::Self];
    self.text = design.caption;
    self.visible = false;
    self.font = design.font;
    // A form without a place starts at 0,0, and its size is the client size.
    self.bounds = {design.place ? design.place->left : 0, design.place ? design.place->top : 0,
                   design.clientWidth, design.clientHeight};
    for (const ControlDesign& c : design.controls) {
      RecordedControl& r = controls[c.name];
      r.kind = c.kind;
      r.parent = c.parent;
      r.text = c.text;
      r.background = c.background;
      // A font of height 0 means the form's font.
      r.font = c.font.height != 0 ? c.font : design.font;
      r.align = c.align;
      r.visible = c.visible;
      r.enabled = c.enabled;
      r.bounds = c.bounds;
      r.smooth = c.smooth;
      // Only panels of positive width get a text slot, so widths {100, 0, 50} give two panels,
      // indexed 0 and 1.
      for (int width : c.panels)
        if (width > 0) r.panels.emplace_back();
    }
    return true;
  }
  static void destroyForm(FormId form) {
    K().forms.erase(form);
    if (K().focus && K().focus->form == form) K().focus.reset();
  }
  static void setText(ControlId id, const std::string& text) {
    if (auto* c = Find(id)) c->text = text;
  }
  static std::string text(ControlId id) {
    const auto* c = Find(id);
    return c != nullptr ? c->text : "";
  }
  static void setTextColour(ControlId id, uint32_t colour) {
    if (auto* c = Find(id)) c->textColour = colour;
  }
  static void setBackground(ControlId id, uint32_t colour) {
    if (auto* c = Find(id)) c->background = colour;
  }
  static void setFont(ControlId id, FontSpec font) {
    if (auto* c = Find(id)) c->font = font;
  }
  static void setAlignment(ControlId id, Align align) {
    if (auto* c = Find(id)) c->align = align;
  }
  static void setEnabled(ControlId id, bool enabled) {
    if (auto* c = Find(id)) {
      c->enabled = enabled;
      if (!enabled) DropFocusFrom(id);
    }
  }
  static void setVisible(ControlId id, bool visible) {
    if (auto* c = Find(id)) {
      c->visible = visible;
      if (!visible) DropFocusFrom(id);
    }
  }
  static void setFocus(ControlId id) {
    const RecordedControl* c = Find(id);
    // Only a control that is visible and enabled takes the focus (its form may still be
    // hidden: it has the focus once the form shows).
    if (c != nullptr && c->visible && c->enabled) K().focus = id;
  }
  static void repaint(ControlId id) {
    if (auto* c = Find(id)) ++c->repaints;
  }
  static Rect bounds(ControlId id) {
    const auto* c = Find(id);
    return c != nullptr ? c->bounds : Rect{};
  }
  // Screen places: forms where their bounds say, controls at their form's left and top
  // plus their place (a frame without border, menu or caption).
  static Rect screenBounds(ControlId id) {
    const auto* c = Find(id);
    if (c == nullptr) return {};
    if (id.control == Control::Self) return c->bounds;
    Rect r = c->bounds;
    // Only one level of parent is added: a form at (100, 50), a panel at (10, 10) and a button at
    // (5, 5) inside it give (115, 65).
    if (c->parent != Control::Self) {
      const Rect parent = bounds({id.form, c->parent});
      r.left += parent.left;
      r.top += parent.top;
    }
    const Rect form = bounds({id.form, Control::Self});
    r.left += form.left;
    r.top += form.top;
    return r;
  }
  static void setBounds(ControlId id, Rect rect) {
    if (auto* c = Find(id)) c->bounds = rect;
  }
  static void setBarPosition(ControlId id, int position) {
    if (auto* c = Find(id)) {
      c->position = position;
      // positions keeps every value set, in order.
      c->positions.push_back(position);
    }
  }
  static void setBarMaximum(ControlId id, int maximum) {
    if (auto* c = Find(id)) c->maximum = maximum;
  }
  static void setBarSmooth(ControlId id, bool smooth) {
    if (auto* c = Find(id)) c->smooth = smooth;
  }
  static void setBarState(ControlId id, BarState state) {
    if (auto* c = Find(id)) c->state = state;
  }
  static void setPanelText(ControlId id, int panel, const std::string& text) {
    auto* c = Find(id);
    // Text for a panel index out of range is dropped.
    if (c != nullptr && panel >= 0 && static_cast<size_t>(panel) < c->panels.size())
      c->panels[static_cast<size_t>(panel)] = text;
  }
  static void clearItems(ControlId id) {
    if (auto* c = Find(id)) {
      c->items.clear();
      c->itemIndex = -1;
    }
  }
  static void addItem(ControlId id, const std::string& text) {
    if (auto* c = Find(id)) c->items.push_back(text);
  }
  static int itemCount(ControlId id) {
    const auto* c = Find(id);
    return c != nullptr ? static_cast<int>(c->items.size()) : 0;
  }
  static std::string itemText(ControlId id, int index) {
    const auto* c = Find(id);
    if (c == nullptr || index < 0 || static_cast<size_t>(index) >= c->items.size()) return "";
    return c->items[static_cast<size_t>(index)];
  }
  static int itemIndex(ControlId id) {
    const auto* c = Find(id);
    return c != nullptr ? c->itemIndex : -1;
  }
  // As a combo box does: an index that is no entry selects nothing.
  static void setItemIndex(ControlId id, int index) {
    if (auto* c = Find(id))
      c->itemIndex = index >= 0 && static_cast<size_t>(index) < c->items.size() ? index : -1;
  }
  static int messageBox(const std::string& text, const std::string& caption, int flags) {
    K().boxes.push_back({text, caption, flags});
    // Every box is recorded and answered as if OK were chosen.
    return 1;  // OK
  }
  static void showForm(FormId form) {
    auto* self = Find({form, Control::Self});
    if (self == nullptr) return;
    // Each call is logged, but the Show event goes to the forms only on the first show.
    K().log.push_back("show Form" + std::to_string(static_cast<int>(form)));
    if (self->visible) return;  // already shown: only brought to the front
    self->visible = true;
    OnFormEvent({form, Control::Self}, FormEvent::Show);
  }
  static void closeForm(FormId form) { K().close(form); }
  static void useToolWindow(FormId form) {
    if (auto* self = Find({form, Control::Self})) self->toolWindow = true;
  }
  static void setApplicationTitle(const std::string& text) { K().applicationTitle = text; }
  static void processMessages() { ++K().messageRounds; }
  static void runMessageLoop(FormId form) {
    K().loopRan = true;
    K().loopForm = form;
    showForm(form);
    // Queued actions run in order while the form shows; once one of them closes it, the rest do
    // not run.
    for (auto& action : K().loopActions) {
      if (!K().showing({form, Control::Self})) break;
      action();
    }
  }
};

namespace {

const WidgetKit Ops = {
    .createForm = RecordingKitOps::createForm,
    .destroyForm = RecordingKitOps::destroyForm,
    .setText = RecordingKitOps::setText,
    .text = RecordingKitOps::text,
    .setTextColour = RecordingKitOps::setTextColour,
    .setBackground = RecordingKitOps::setBackground,
    .setFont = RecordingKitOps::setFont,
    .setAlignment = RecordingKitOps::setAlignment,
    .setEnabled = RecordingKitOps::setEnabled,
    .setVisible = RecordingKitOps::setVisible,
    .setFocus = RecordingKitOps::setFocus,
    .repaint = RecordingKitOps::repaint,
    .bounds = RecordingKitOps::bounds,
    .screenBounds = RecordingKitOps::screenBounds,
    .setBounds = RecordingKitOps::setBounds,
    .setBarPosition = RecordingKitOps::setBarPosition,
    .setBarMaximum = RecordingKitOps::setBarMaximum,
    .setBarSmooth = RecordingKitOps::setBarSmooth,
    .setBarState = RecordingKitOps::setBarState,
    .setPanelText = RecordingKitOps::setPanelText,
    .clearItems = RecordingKitOps::clearItems,
    .addItem = RecordingKitOps::addItem,
    .itemCount = RecordingKitOps::itemCount,
    .itemText = RecordingKitOps::itemText,
    .itemIndex = RecordingKitOps::itemIndex,
    .setItemIndex = RecordingKitOps::setItemIndex,
    .messageBox = RecordingKitOps::messageBox,
    .showForm = RecordingKitOps::showForm,
    .closeForm = RecordingKitOps::closeForm,
    .useToolWindow = RecordingKitOps::useToolWindow,
    .setApplicationTitle = RecordingKitOps::setApplicationTitle,
    .processMessages = RecordingKitOps::processMessages,
    .runMessageLoop = RecordingKitOps::runMessageLoop,
};

}  // namespace

RecordingKit::RecordingKit() {
  Current = this;
  InstallWidgetKit(&Ops);
}

RecordingKit::~RecordingKit() {
  InstallWidgetKit(nullptr);
  Current = nullptr;
}

RecordingKit* RecordingKit::current() { return Current; }

RecordedControl& RecordingKit::at(ControlId control) {
  RecordedControl* c = Find(control);
  if (c != nullptr) return *c;
  // An unknown control fails the test without stopping it, and the call returns the blank Nowhere
  // control.
  ADD_FAILURE() << "no control " << static_cast<int>(control.control) << " on Form"
                << static_cast<int>(control.form);
  Nowhere = {};
  return Nowhere;
}

const RecordedControl& RecordingKit::at(ControlId control) const {
  // The const overload shares the non-const lookup, including its failure report and the reset of
  // Nowhere.
  return const_cast<RecordingKit*>(this)->at(control);
}

bool RecordingKit::showing(ControlId control) const {
  auto form = forms.find(control.form);
  if (form == forms.end()) return false;
  // Walks up the parent chain to the form: the control, every parent and the form itself must all
  // be visible.
  for (Control c = control.control;;) {
    auto it = form->second.find(c);
    if (it == form->second.end() || !it->second.visible) return false;
    if (c == Control::Self) return true;
    c = it->second.parent;
  }
}

std::string RecordingKit::panel(ControlId statusBar, int index) const {
  const RecordedControl& c = at(statusBar);
  return index >= 0 && static_cast<size_t>(index) < c.panels.size()
             ? c.panels[static_cast<size_t>(index)]
             : "";
}

bool RecordingKit::press(ControlId control) {
  // Only the control's own enabled flag is checked, along with visibility up the chain.
  if (!showing(control) || !at(control).enabled) return false;
  OnFormEvent(control, FormEvent::Click);
  return true;
}

bool RecordingKit::doubleClick(ControlId control) {
  if (!showing(control) || !at(control).enabled) return false;
  OnFormEvent(control, FormEvent::DoubleClick);
  return true;
}

bool RecordingKit::pressFocused() {
  // Nothing happens unless the focused control is a button.
  if (!focus || at(*focus).kind != ControlKind::Button) return false;
  return press(*focus);
}

bool RecordingKit::close(FormId form) {
  RecordedControl* self = Find({form, Control::Self});
  if (self == nullptr || !self->visible) return false;
  // The forms may refuse the close; the form then stays visible and false is returned.
  if (!OnFormEvent({form, Control::Self}, FormEvent::CloseQuery)) return false;
  // The form (and its instance) may have gone while the forms decided.
  if ((self = Find({form, Control::Self})) == nullptr) return true;
  self->visible = false;
  DropFocusFrom({form, Control::Self});
  log.push_back("close Form" + std::to_string(static_cast<int>(form)));
  return true;
}

// Sets the selection the same way the kit does, and sends no event to the forms.
void RecordingKit::choose(ControlId list, int index) { RecordingKitOps::setItemIndex(list, index); }
