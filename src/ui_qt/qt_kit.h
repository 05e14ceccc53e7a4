// The Qt widget kit: the forms' controls as Qt widgets, built from the forms' designs, and
// the kit's operations on them. Main windows are QMainWindows (menu bar, client area, status
// bar), the dialogs QDialogs; the user's doing reaches the forms through OnFormEvent.
#pragma once

#include "forms/kit.h"

class QObject;
class QWidget;

// Installs the Qt kit as the forms' widget kit.
void InstallQtKit();

// The Qt object that stands for a control (a QAction for a menu item, the window for Self),
// or null when its form does not exist. For the kit's own tests and the start-up.
QObject* QtObjectOf(ControlId control);
QWidget* QtWidgetOf(ControlId control);
template <class T>
T* QtControl(ControlId control);

// --- implementation

#include <QObject>

template <class T>
T* QtControl(ControlId control) {
  return qobject_cast<T*>(QtObjectOf(control));
}
