/*
 * Forwards each kit:: operation to the function pointer of that name in the installed WidgetKit
 * table. Operation reads the field through a pointer to member. Do calls the field when it is
 * present. Ask returns the call's result, or a value-initialised answer (false, 0, an empty
 * string, a zero Rect) when the kit or the entry is missing. Utf8OfLatin1 converts the program's
 * 8-bit texts for the kit.
 */
#include "forms/kit.h"

#include <utility>

namespace {

// Not owned: the table given to InstallWidgetKit is used in place, so it must stay alive while it
// is installed.
const WidgetKit* installedKit = nullptr;

// The installed operation, or null when there is no kit or it leaves the operation out.
template <class Op>
Op Operation(Op WidgetKit::*op) {
  return installedKit != nullptr ? installedKit->*op : nullptr;
}

// Calls an operation that returns nothing.
template <class Op, class... Args>
void Do(Op WidgetKit::*op, Args&&... args) {
  if (auto f = Operation(op)) f(std::forward<Args>(args)...);
}

// Calls a query; the empty answer without the operation.
template <class Op, class... Args>
auto Ask(Op WidgetKit::*op, Args&&... args) {
  using Answer = decltype((*(installedKit->*op))(std::forward<Args>(args)...));
  // The answer type comes from an unevaluated call through the member, so a null installedKit is
  // never dereferenced there; both returns share that type.
  if (auto f = Operation(op)) return f(std::forward<Args>(args)...);
  return Answer{};
}

}  // namespace

void InstallWidgetKit(const WidgetKit* kit) { installedKit = kit; }

namespace kit {

bool CreateForm(FormId form) { return Ask(&WidgetKit::createForm, form); }
void DestroyForm(FormId form) { Do(&WidgetKit::destroyForm, form); }
void SetText(ControlId control, const std::string& text) { Do(&WidgetKit::setText, control, text); }
std::string Text(ControlId control) { return Ask(&WidgetKit::text, control); }
void SetTextColour(ControlId control, uint32_t colour) {
  Do(&WidgetKit::setTextColour, control, colour);
}
void SetBackground(ControlId control, uint32_t colour) {
  Do(&WidgetKit::setBackground, control, colour);
}
void SetFont(ControlId control, FontSpec font) { Do(&WidgetKit::setFont, control, font); }
void SetAlignment(ControlId control, Align align) { Do(&WidgetKit::setAlignment, control, align); }
void SetEnabled(ControlId control, bool enabled) { Do(&WidgetKit::setEnabled, control, enabled); }
void SetVisible(ControlId control, bool visible) { Do(&WidgetKit::setVisible, control, visible); }
void SetFocus(ControlId control) { Do(&WidgetKit::setFocus, control); }
void Repaint(ControlId control) { Do(&WidgetKit::repaint, control); }
Rect Bounds(ControlId control) { return Ask(&WidgetKit::bounds, control); }
Rect ScreenBounds(ControlId control) { return Ask(&WidgetKit::screenBounds, control); }
void SetBounds(ControlId control, Rect bounds) { Do(&WidgetKit::setBounds, control, bounds); }
void SetBarPosition(ControlId bar, int position) { Do(&WidgetKit::setBarPosition, bar, position); }
void SetBarMaximum(ControlId bar, int maximum) { Do(&WidgetKit::setBarMaximum, bar, maximum); }
void SetBarSmooth(ControlId bar, bool smooth) { Do(&WidgetKit::setBarSmooth, bar, smooth); }
void SetBarState(ControlId bar, BarState state) { Do(&WidgetKit::setBarState, bar, state); }
void SetPanelText(ControlId statusBar, int panel, const std::string& text) {
  Do(&WidgetKit::setPanelText, statusBar, panel, text);
}
void ClearItems(ControlId list) { Do(&WidgetKit::clearItems, list); }
void AddItem(ControlId list, const std::string& text) { Do(&WidgetKit::addItem, list, text); }
int ItemCount(ControlId list) { return Ask(&WidgetKit::itemCount, list); }
std::string ItemText(ControlId list, int index) { return Ask(&WidgetKit::itemText, list, index); }
int ItemIndex(ControlId list) {
  // Without the operation the answer is -1, not Ask's 0, since 0 would read as the first item
  // selected.
  return Operation(&WidgetKit::itemIndex) != nullptr ? Ask(&WidgetKit::itemIndex, list) : -1;
}
void SetItemIndex(ControlId list, int index) { Do(&WidgetKit::setItemIndex, list, index); }
int ShowMessageBox(const std::string& text, const std::string& caption, int flags) {
  return Ask(&WidgetKit::messageBox, text, caption, flags);
}
void ShowForm(FormId form) { Do(&WidgetKit::showForm, form); }
void CloseForm(FormId form) { Do(&WidgetKit::closeForm, form); }
void UseToolWindow(FormId form) { Do(&WidgetKit::useToolWindow, form); }
void SetApplicationTitle(const std::string& text) { Do(&WidgetKit::setApplicationTitle, text); }
void ProcessMessages() { Do(&WidgetKit::processMessages); }
void RunMessageLoop(FormId mainForm) { Do(&WidgetKit::runMessageLoop, mainForm); }

}  // namespace kit

std::string Utf8OfLatin1(const char* text) {
  std::string utf8;
  if (text == nullptr) return utf8;
  // Stops at the first zero byte; bytes below 0x80 are copied through unchanged.
  for (const char* p = text; *p != '\0'; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c < 0x80) {
      utf8 += static_cast<char>(c);
    } else {
      // A byte of 0x80 or above becomes two bytes: its top two bits under 0xC0, its low six under
      // 0x80; for example 0xE9 gives 0xC3 then 0xA9.
      utf8 += static_cast<char>(0xC0 | (c >> 6));
      utf8 += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return utf8;
}
