/*
 * Builds the forms' windows and controls from their designs with Qt widgets, and serves the
 * engine's widget-kit operations on them. Every built control is recorded in a table of guarded
 * pointers indexed by form and control, and every operation looks its control up there. A control
 * whose object has been destroyed therefore reads as null, and the operation does nothing. A form
 * is built on its first QtCreateForm, as either a dialog or a main window with a menu bar and a
 * status bar, and its events are passed to OnFormEvent. Colours and anchoring are kept as dynamic
 * properties on each widget and are reapplied when they change or when the parent resizes.
 */
#include "ui_qt/qt_kit.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <algorithm>
#include <array>
#include <vector>

#include "forms/designs.h"
#include "forms/forms.h"
#include "ui_qt/progress.h"
#include "ui_qt/qt_colours.h"
#include "ui_qt/status_bar.h"
#include "ui_qt/stop_signals.h"
#include "ui_qt/widgets.h"

namespace {

// --- The controls of the forms that exist.

constexpr int FormSlots = 7;  // forms are numbered 1 to 6
// QPointer becomes null when its object is destroyed, so an entry for a deleted control never
// dangles.
std::array<std::array<QPointer<QObject>, ControlCount>, FormSlots> controls;

// There is no bounds check here: the form number must be below FormSlots and the control number
// below ControlCount.
QPointer<QObject>& Slot(ControlId id) {
  return controls[static_cast<size_t>(id.form)][static_cast<size_t>(id.control)];
}

// A control's colours in the program's encoding, kept on the widget: the drawn text colour
// depends on the background (the neutral text follows the palette).
constexpr const char* TextColourProperty = "tarvikTextColour";
constexpr const char* BackgroundProperty = "tarvikBackground";

// A widget that has never had the property set gets the fallback value.
uint32_t ColourProperty(const QWidget* widget, const char* name, uint32_t otherwise) {
  const QVariant value = widget->property(name);
  return value.isValid() ? value.toUInt() : otherwise;
}

// Both colours are applied together because the drawn text colour depends on the background. With
// no background set, text is resolved against the button face, and it defaults to black. Only a
// widget that has been given a background fills its own area.
void ApplyColours(QWidget* widget) {
  const uint32_t background = ColourProperty(widget, BackgroundProperty, ColourButtonFace);
  SetTextColour(widget, ColourProperty(widget, TextColourProperty, ColourBlack), background);
  if (widget->property(BackgroundProperty).isValid()) SetBackgroundColour(widget, background);
}

// --- Anchors: a control keeps its distances to the anchored sides of its parent.

constexpr const char* AnchorsProperty = "tarvikAnchors";
// The designed rectangle and the parent size it was designed for. Every resize is computed from
// these, not from the current geometry, so the result does not depend on earlier resizes.
constexpr const char* BaseRectProperty = "tarvikBaseRect";
constexpr const char* BaseParentProperty = "tarvikBaseParent";

// Computes a child's rectangle for a new parent size from its stored base rectangle, base parent
// size and anchor bits. It converts between Qt's types and the engine's Rect and Size.
QRect Anchored(const QWidget* child, const QSize& parentSize) {
  const QRect base = child->property(BaseRectProperty).toRect();
  const QSize baseParent = child->property(BaseParentProperty).toSize();
  const Rect r = ::Anchored({base.left(), base.top(), base.width(), base.height()},
                            {baseParent.width(), baseParent.height()},
                            {parentSize.width(), parentSize.height()},
                            static_cast<uint8_t>(child->property(AnchorsProperty).toInt()));
  return {r.left, r.top, r.width, r.height};
}

// Places a control (or places it anew) at a rectangle of its parent as it is now.
void Place(QWidget* child, const QRect& rect) {
  // The parent's current size becomes the new base. Later resizes then move the control relative
  // to this placement rather than to its designed one.
  child->setProperty(BaseRectProperty, rect);
  child->setProperty(BaseParentProperty, child->parentWidget()->size());
  child->setGeometry(rect);
}

// An event filter on a container (a panel or a dialog). On each resize it re-places every direct
// child that carries the anchors property, and it leaves other children where they are.
class AnchorLayout : public QObject {
 public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize) {
      auto* parent = static_cast<QWidget*>(watched);
      for (QObject* object : parent->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child != nullptr && child->property(AnchorsProperty).isValid())
          child->setGeometry(Anchored(child, parent->size()));
      }
    }
    // Returning false lets the container still handle the resize itself.
    return false;
  }
};

// --- The forms' windows: their events go to the forms.

class DoubleClicks : public QObject {
 public:
  DoubleClicks(QObject* parent, ControlId control) : QObject(parent), control_(control) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonDblClick) return false;
    // The form's answer decides whether the double click is consumed. A false answer passes the
    // click on to the label.
    return OnFormEvent(control_, FormEvent::DoubleClick);
  }

 private:
  ControlId control_;
};

// A close goes on only when the forms agree (a main window refuses while the engine runs).
bool CloseAllowed(FormId form, QCloseEvent* event) {
  // The form is asked through its Self control. A refusal ignores the event, and the window stays
  // open.
  if (OnFormEvent({form, Control::Self}, FormEvent::CloseQuery)) return true;
  event->ignore();
  return false;
}

// A main window whose close requests go through CloseAllowed. Only an agreed close reaches
// QMainWindow's own handling.
class MainFormWindow : public QMainWindow {
 public:
  explicit MainFormWindow(FormId form) : form_(form) {}

 protected:
  void closeEvent(QCloseEvent* event) override {
    if (CloseAllowed(form_, event)) QMainWindow::closeEvent(event);
  }

 private:
  FormId form_;
};

class DialogFormWindow : public QDialog {
 public:
  explicit DialogFormWindow(FormId form) : form_(form) {
    // Left open, a dialog must not keep the program running once the main window has closed.
    setAttribute(Qt::WA_QuitOnClose, false);
  }

 protected:
  void showEvent(QShowEvent* event) override {
    // A spontaneous show is the window system's (de-iconifying): the dialog was visible.
    if (!event->spontaneous()) OnFormEvent({form_, Control::Self}, FormEvent::Show);
    QDialog::showEvent(event);
  }
  void closeEvent(QCloseEvent* event) override {
    if (CloseAllowed(form_, event)) QDialog::closeEvent(event);  // hides the dialog
  }

 private:
  FormId form_;
};

// CustomizeWindowHint turns off the default decorations, so only the title bar, the system menu
// and the close button are shown.
constexpr Qt::WindowFlags DialogHints = Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// --- Building a form from its design.

QFont FontOf(const QFont& formFont, FontSpec spec) {
  // A spec with zero height keeps the given font unchanged. Any other height makes DesignedFont
  // derive a new font from it.
  if (spec.height == 0) return formFont;
  return DesignedFont(formFont, spec.height, spec.bold, spec.italic, spec.fixedPitch);
}

// Labels are always centred vertically; only the horizontal part follows the design, and an
// unlisted value acts as left.
Qt::Alignment AlignmentOf(Align align) {
  switch (align) {
    case Align::Centre: return Qt::AlignHCenter | Qt::AlignVCenter;
    case Align::Right: return Qt::AlignRight | Qt::AlignVCenter;
    case Align::Left:
    default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

// Drops entries of zero or less: designed widths {120, 0, 80} give two panels, 120 and 80 wide.
std::vector<int> PanelWidths(const ControlDesign& design) {
  std::vector<int> widths;
  for (int width : design.panels)
    if (width > 0) widths.push_back(width);
  return widths;
}

// Creates one control of a design under the given parent and connects its events to OnFormEvent
// with its ControlId. It then applies font, background, enabled state, anchors and geometry. Menu
// items and status bars return null, and callers record only a non-null widget.
QWidget* MakeControl(const ControlDesign& design, FormId form, QWidget* parent) {
  const ControlId id{form, design.name};
  const QString text = UiText(design.text);
  QWidget* widget = nullptr;
  switch (design.kind) {
    case ControlKind::Button: {
      auto* button = new QPushButton(text, parent);
      PressedByEnter(button);
      QObject::connect(button, &QPushButton::clicked,
                       [id] { OnFormEvent(id, FormEvent::Click); });
      widget = button;
      break;
    }
    case ControlKind::Label: {
      auto* label = new QLabel(parent);
      label->setTextFormat(Qt::PlainText);  // a device must not be able to inject markup
      label->setText(text);
      label->setAlignment(AlignmentOf(design.align));
      label->setWordWrap(design.wordWrap);
      // The filter is parented to the label, so it is deleted along with it.
      label->installEventFilter(new DoubleClicks(label, id));
      widget = label;
      break;
    }
    case ControlKind::Image: {
      auto* image = new QLabel(parent);
      image->setTextFormat(Qt::PlainText);
      image->setAlignment(Qt::AlignCenter);
      image->setPixmap(LogoPixmap(design.logo, QSize(design.bounds.width, design.bounds.height)));
      widget = image;
      break;
    }
    case ControlKind::Bevel: {
      auto* bevel = new QFrame(parent);
      bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
      widget = bevel;
      break;
    }
    case ControlKind::Panel: {
      auto* panel = new QFrame(parent);
      panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      panel->setLineWidth(2);
      // A panel re-places its own anchored children when it is resized, in the same way a dialog
      // does for its controls.
      panel->installEventFilter(new AnchorLayout(panel));
      widget = panel;
      break;
    }
    case ControlKind::ProgressBar: {
      auto* bar = new QProgressBar(parent);
      bar->setTextVisible(false);
      SetBarSmooth(bar, design.smooth);
      widget = bar;
      break;
    }
    case ControlKind::ComboBox: widget = new QComboBox(parent); break;
    case ControlKind::ListBox: {
      auto* list = new QListWidget(parent);
      list->setSelectionMode(QAbstractItemView::SingleSelection);
      widget = list;
      break;
    }
    case ControlKind::MenuItem:
    case ControlKind::StatusBar: return nullptr;  // the frame's, made with the frame
  }
  // The font is derived from the parent's font, so a zero-height spec inherits the form's font.
  widget->setFont(FontOf(parent->font(), design.font));
  if (design.background) {
    widget->setProperty(BackgroundProperty, *design.background);
    ApplyColours(widget);
  }
  widget->setEnabled(design.enabled);
  // Every built widget gets the anchors property, which makes it valid for AnchorLayout even when
  // the anchor bits are zero.
  widget->setProperty(AnchorsProperty, design.anchors);
  QRect place(design.bounds.left, design.bounds.top, design.bounds.width, design.bounds.height);
  // A label that sizes itself to its text from its designed place.
  if (design.autoSize) place.setWidth(std::max(place.width(), widget->sizeHint().width()));
  // Designs are laid out on the designed client size; a wider client moves or stretches
  // the anchored controls.
  widget->setProperty(BaseRectProperty, place);
  // The base is the designed parent size, not the parent's current size. Placing the control
  // through Anchored right away adjusts it for a parent that is already larger than designed.
  const Size baseParent = DesignedParentSize(form, design);
  widget->setProperty(BaseParentProperty, QSize(baseParent.width, baseParent.height));
  widget->setGeometry(Anchored(widget, parent->size()));
  // A hidden control still gets its geometry, so showing it later needs no new placement.
  if (!design.visible) widget->hide();
  return widget;
}

// Builds the controls of a design on the client area (and on its panels), in design order,
// so that later controls lie above earlier ones (labels above their bevels).
void MakeControls(const FormDesign& design, QWidget* client) {
  // A control whose parent panel is not yet built, or is not a widget, is skipped. A panel must
  // therefore come before its children in the design.
  for (const ControlDesign& control : design.controls) {
    QWidget* parent = control.parent == Control::Self
                          ? client
                          : qobject_cast<QWidget*>(Slot({design.id, control.parent}).data());
    if (parent == nullptr) continue;
    if (QWidget* widget = MakeControl(control, design.id, parent))
      Slot({design.id, control.name}) = widget;
  }
  // The Tab key's order, where designed.
  const std::vector<Control> tabbed = TabOrder(design);
  // Links consecutive pairs: an order A, B, C sets A before B, then B before C.
  for (size_t i = 1; i < tabbed.size(); ++i)
    QWidget::setTabOrder(qobject_cast<QWidget*>(Slot({design.id, tabbed[i - 1]}).data()),
                         qobject_cast<QWidget*>(Slot({design.id, tabbed[i]}).data()));
}

// A main window: fixed frame, menu bar, client area, status bar. The client area is of the
// designed size, or as wide as a status bar shown below it (its panels grow with the font).
QWidget* MakeMainWindow(const FormDesign& design) {
  auto* window = new MainFormWindow(design.id);
  window->setFont(FontOf(QFont(UiFont(12)), design.font));
  Qt::WindowFlags flags = FixedMainWindowFlags();
  if (design.border == Border::SingleMaximizable) flags |= Qt::WindowMaximizeButtonHint;
  window->setWindowFlags(flags);
  window->setWindowTitle(UiText(design.caption));

  TStatusBar* statusBar = nullptr;
  // Menu items and the status bar belong to the frame and are made here, not by MakeControl. Each
  // one is recorded in the control table so that the kit operations reach it.
  for (const ControlDesign& control : design.controls) {
    if (control.kind == ControlKind::MenuItem) {
      QAction* item = window->menuBar()->addAction(UiText(control.text));
      const ControlId id{design.id, control.name};
      QObject::connect(item, &QAction::triggered, [id] { OnFormEvent(id, FormEvent::Click); });
      Slot(id) = item;
    } else if (control.kind == ControlKind::StatusBar) {
      statusBar = new TStatusBar(PanelWidths(control), window);
      Slot({design.id, control.name}) = statusBar;
    }
  }

  int clientWidth = design.clientWidth;
  // Whether the status bar widens the client depends on the design entry StatusBar1 being visible.
  // For example, a designed width of 400 and panels asking for 450 give a client 450 wide.
  const ControlDesign* statusDesign = DesignOf({design.id, Control::StatusBar1});
  if (statusBar != nullptr && statusDesign != nullptr && statusDesign->visible)
    clientWidth = std::max(clientWidth, statusBar->sizeHint().width());
  auto* client = new QWidget(window);
  client->setFixedSize(clientWidth, design.clientHeight);
  window->setCentralWidget(client);
  MakeControls(design, client);
  if (statusBar != nullptr) {
    window->setStatusBar(statusBar);
    if (!statusDesign->visible) statusBar->hide();
  }
  // With SetFixedSize the main window takes the size its layout asks for, which follows the fixed
  // client and the status bar, and the user cannot resize it.
  window->layout()->setSizeConstraint(QLayout::SetFixedSize);
  return window;
}

// A dialog holds its controls directly, with no separate client widget. A sizeable border only
// sets the starting size; any other border fixes the size.
QWidget* MakeDialog(const FormDesign& design) {
  auto* dialog = new DialogFormWindow(design.id);
  dialog->setWindowFlags(Qt::Dialog | DialogHints);
  dialog->setWindowTitle(UiText(design.caption));
  dialog->setFont(FontOf(QFont(UiFont(12)), design.font));
  if (design.border == Border::Sizeable)
    dialog->resize(design.clientWidth, design.clientHeight);
  else
    dialog->setFixedSize(design.clientWidth, design.clientHeight);
  // Without a designed place, the window system chooses the dialog's position.
  if (design.place) dialog->move(design.place->left, design.place->top);
  dialog->installEventFilter(new AnchorLayout(dialog));
  MakeControls(design, dialog);
  return dialog;
}

// --- The kit's operations.

QWidget* Widget(ControlId id) { return qobject_cast<QWidget*>(Slot(id).data()); }

// Builds a form once: a later call finds the window in its slot and returns. Both paths report
// success.
bool QtCreateForm(FormId form) {
  if (Widget({form, Control::Self}) != nullptr) return true;
  const FormDesign& design = DesignOf(form);
  Slot({form, Control::Self}) = design.dialog ? MakeDialog(design) : MakeMainWindow(design);
  return true;
}

void QtDestroyForm(FormId form) {
  // Deleting the window also deletes its child controls. The form's whole row of slots is then
  // reset, so a later QtCreateForm builds it again.
  delete Slot({form, Control::Self}).data();  // its controls with it
  for (auto& slot : controls[static_cast<size_t>(form)]) slot = nullptr;
}

// Self sets the window title. Otherwise the text goes to whichever label, button or menu action
// the slot holds, and any other control ignores it.
void SetText(ControlId id, const std::string& text) {
  QObject* object = Slot(id);
  if (object == nullptr) return;
  const QString t = UiText(text);
  if (id.control == Control::Self) {
    static_cast<QWidget*>(object)->setWindowTitle(t);
  } else if (auto* label = qobject_cast<QLabel*>(object)) {
    label->setText(t);
  } else if (auto* button = qobject_cast<QPushButton*>(object)) {
    button->setText(t);
  } else if (auto* item = qobject_cast<QAction*>(object)) {
    item->setText(t);
  }
}

// Returns an empty string for a missing control, or for a control that has none of the
// text-bearing kinds below.
std::string Text(ControlId id) {
  QObject* object = Slot(id);
  if (object == nullptr) return {};
  if (id.control == Control::Self) return KitText(static_cast<QWidget*>(object)->windowTitle());
  if (auto* label = qobject_cast<QLabel*>(object)) return KitText(label->text());
  if (auto* button = qobject_cast<QPushButton*>(object)) return KitText(button->text());
  if (auto* item = qobject_cast<QAction*>(object)) return KitText(item->text());
  return {};
}

// The colour is stored on the widget first, so that ApplyColours combines it with the stored
// background.
void SetTextColour(ControlId id, uint32_t colour) {
  if (QWidget* w = Widget(id)) {
    w->setProperty(TextColourProperty, colour);
    ApplyColours(w);
  }
}

void SetBackground(ControlId id, uint32_t colour) {
  if (QWidget* w = Widget(id)) {
    w->setProperty(BackgroundProperty, colour);
    ApplyColours(w);
  }
}

// The spec is applied on top of the widget's current font, not the form's font.
void SetFont(ControlId id, FontSpec font) {
  if (QWidget* w = Widget(id)) w->setFont(FontOf(w->font(), font));
}

void SetAlignment(ControlId id, Align align) {
  if (auto* label = qobject_cast<QLabel*>(Slot(id).data())) label->setAlignment(AlignmentOf(align));
}

// A menu item is a QAction, not a widget, so it is tried second. SetVisible below follows the same
// order.
void SetEnabled(ControlId id, bool enabled) {
  if (QWidget* w = Widget(id))
    w->setEnabled(enabled);
  else if (auto* item = qobject_cast<QAction*>(Slot(id).data()))
    item->setEnabled(enabled);
}

void SetVisible(ControlId id, bool visible) {
  if (QWidget* w = Widget(id))
    w->setVisible(visible);
  else if (auto* item = qobject_cast<QAction*>(Slot(id).data()))
    item->setVisible(visible);
}

void SetFocus(ControlId id) {
  if (QWidget* w = Widget(id)) w->setFocus();
}

// A hidden widget does not paint, so its parent repaints the area the widget occupies instead.
void Repaint(ControlId id) {
  QWidget* w = Widget(id);
  if (w == nullptr) return;
  if (!w->isHidden())
    w->repaint();
  else if (QWidget* parent = w->parentWidget())
    parent->repaint(w->geometry());  // the place it held
}

Rect RectOf(const QRect& r) { return {r.left(), r.top(), r.width(), r.height()}; }

// For a form this is the frame rectangle, which includes the window decoration. For a control it
// is relative to its parent. A missing control gives an empty Rect.
Rect Bounds(ControlId id) {
  QWidget* w = Widget(id);
  if (w == nullptr) return {};
  return RectOf(id.control == Control::Self ? w->frameGeometry() : w->geometry());
}

Rect ScreenBounds(ControlId id) {
  QWidget* w = Widget(id);
  if (w == nullptr) return {};
  if (id.control == Control::Self) return RectOf(w->frameGeometry());
  // The control's top-left corner is mapped to screen coordinates, and its size is kept.
  return RectOf(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
}

void SetBounds(ControlId id, Rect bounds) {
  QWidget* w = Widget(id);
  if (w == nullptr) return;
  if (id.control == Control::Self) {
    w->move(bounds.left, bounds.top);  // a form keeps its size
    return;
  }
  // The control is placed through Place, so the new rectangle also becomes the base for later
  // anchoring.
  Place(w, QRect(bounds.left, bounds.top, bounds.width, bounds.height));
}

QProgressBar* Bar(ControlId id) { return qobject_cast<QProgressBar*>(Slot(id).data()); }

void SetBarPosition(ControlId id, int position) {
  if (QProgressBar* bar = Bar(id)) bar->setValue(position);
}
void SetBarMaximum(ControlId id, int maximum) {
  if (QProgressBar* bar = Bar(id)) bar->setMaximum(maximum);
}
void SetSmooth(ControlId id, bool smooth) {
  if (QProgressBar* bar = Bar(id)) SetBarSmooth(bar, smooth);
}
void SetLook(ControlId id, BarState state) {
  if (QProgressBar* bar = Bar(id)) SetBarState(bar, state);
}

void SetPanelText(ControlId id, int panel, const std::string& text) {
  // Only a status bar takes panel text, and the panel index is passed on without a check here.
  if (auto* bar = qobject_cast<TStatusBar*>(Slot(id).data())) bar->setPanelText(panel, UiText(text));
}

// A slot holds at most one of a combo box or a list, so at most one branch acts. The same holds
// for the item operations below.
void ClearItems(ControlId id) {
  if (auto* combo = qobject_cast<QComboBox*>(Slot(id).data())) combo->clear();
  if (auto* list = qobject_cast<QListWidget*>(Slot(id).data())) list->clear();
}

void AddItem(ControlId id, const std::string& text) {
  if (auto* combo = qobject_cast<QComboBox*>(Slot(id).data())) combo->addItem(UiText(text));
  if (auto* list = qobject_cast<QListWidget*>(Slot(id).data())) list->addItem(UiText(text));
}

int ItemCount(ControlId id) {
  if (auto* combo = qobject_cast<QComboBox*>(Slot(id).data())) return combo->count();
  if (auto* list = qobject_cast<QListWidget*>(Slot(id).data())) return list->count();
  return 0;
}

// An index out of range gives an empty string from both kinds: the combo box returns empty text,
// and the list returns no item.
std::string ItemText(ControlId id, int index) {
  if (auto* combo = qobject_cast<QComboBox*>(Slot(id).data())) return KitText(combo->itemText(index));
  if (auto* list = qobject_cast<QListWidget*>(Slot(id).data()))
    if (QListWidgetItem* item = list->item(index)) return KitText(item->text());
  return {};
}

// A result of -1 means there is no current item, and it also covers a missing control or one of
// another kind.
int ItemIndex(ControlId id) {
  if (auto* combo = qobject_cast<QComboBox*>(Slot(id).data())) return combo->currentIndex();
  if (auto* list = qobject_cast<QListWidget*>(Slot(id).data())) return list->currentRow();
  return -1;
}

void SetItemIndex(ControlId id, int index) {
  if (auto* combo = qobject_cast<QComboBox*>(Slot(id).data())) combo->setCurrentIndex(index);
  if (auto* list = qobject_cast<QListWidget*>(Slot(id).data())) list->setCurrentRow(index);
}

// Only the error flag picks an icon; every other box has none. Plain text keeps the message from
// being read as markup. exec blocks in a local event loop until the box is dismissed.
int MessageBoxOk(const std::string& text, const std::string& caption, int flags) {
  const QMessageBox::Icon icon =
      (flags & BoxIconError) != 0 ? QMessageBox::Critical : QMessageBox::NoIcon;
  QMessageBox box(icon, UiText(caption), UiText(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  if ((flags & BoxTopMost) != 0) box.setWindowFlag(Qt::WindowStaysOnTopHint);
  return box.exec();
}

void ShowForm(FormId form) {
  if (QWidget* w = Widget({form, Control::Self})) ShowModeless(w);
}

void CloseForm(FormId form) {
  if (QWidget* w = Widget({form, Control::Self})) w->close();
}

void UseToolWindow(FormId form) {
  QWidget* w = Widget({form, Control::Self});
  // Returns early when the window is missing or is already a tool window. Its visibility is noted
  // first, because the flag change below hides it.
  if (w == nullptr || (w->windowFlags() & Qt::WindowType_Mask) == Qt::Tool) return;
  const bool visible = w->isVisible();
  w->setWindowFlags(Qt::Tool | DialogHints);  // hides the window
  if (visible) w->show();
}

// Only the application name: a display name would be appended by the X11 platform to every
// window caption that does not already end with it.
void QtSetApplicationTitle(const std::string& text) {
  QCoreApplication::setApplicationName(UiText(text));
}

void ProcessMessages() {
  // Does nothing before a QCoreApplication exists, so it can be called during start-up.
  if (QCoreApplication::instance() != nullptr) QCoreApplication::processEvents();
}

// Shows the main form and runs Qt's event loop until the application quits. The stop-signal
// handling is in force only while the loop runs, and it is reset once the loop returns.
void RunMessageLoop(FormId mainForm) {
  QWidget* main = Widget({mainForm, Control::Self});
  if (main == nullptr) return;
  main->show();
  CloseOnStopSignals(main);
  QApplication::exec();
  ResetStopSignals();
}

const WidgetKit qtKit = {
    .createForm = QtCreateForm,
    .destroyForm = QtDestroyForm,
    .setText = SetText,
    .text = Text,
    .setTextColour = SetTextColour,
    .setBackground = SetBackground,
    .setFont = SetFont,
    .setAlignment = SetAlignment,
    .setEnabled = SetEnabled,
    .setVisible = SetVisible,
    .setFocus = SetFocus,
    .repaint = Repaint,
    .bounds = Bounds,
    .screenBounds = ScreenBounds,
    .setBounds = SetBounds,
    .setBarPosition = SetBarPosition,
    .setBarMaximum = SetBarMaximum,
    .setBarSmooth = SetSmooth,
    .setBarState = SetLook,
    .setPanelText = SetPanelText,
    .clearItems = ClearItems,
    .addItem = AddItem,
    .itemCount = ItemCount,
    .itemText = ItemText,
    .itemIndex = ItemIndex,
    .setItemIndex = SetItemIndex,
    .messageBox = MessageBoxOk,
    .showForm = ShowForm,
    .closeForm = CloseForm,
    .useToolWindow = UseToolWindow,
    .setApplicationTitle = QtSetApplicationTitle,
    .processMessages = ProcessMessages,
    .runMessageLoop = RunMessageLoop,
};

}  // namespace

// The table is a static object, so the pointer the engine keeps stays valid for the rest of the
// program.
void InstallQtKit() { InstallWidgetKit(&qtKit); }

// Gives other Qt code the object behind a control, or null when the control does not exist.
// QtWidgetOf also returns null for menu actions, which are not widgets.
QObject* QtObjectOf(ControlId control) { return Slot(control).data(); }

QWidget* QtWidgetOf(ControlId control) { return Widget(control); }
