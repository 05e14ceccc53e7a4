/*
 * Gives each Qt test a fresh start. SetUp points XDG_CONFIG_HOME and TARVIK_PORTS_DIR at the
 * test's scratch folder, aims QSettings there, and resets the program's shared state. TearDown
 * resets that state again and then restores the environment. make and open create forms through
 * the kit and return their windows.
 */
#include "support/ui_fixture.h"

#include <QFile>
#include <QFontMetrics>
#include <QSettings>
#include <cstdlib>

#include "forms/forms.h"
#include "forms/program.h"
#include "settings/settings.h"
#include "support/memory_stores.h"
#include "ui_qt/stop_signals.h"

// Pixel size p fits when its cell is at most the wanted height and p+1's cell is above it. For
// example, cells of 15 and 16 pass for a wanted height of 15.
testing::AssertionResult HasCellHeight(const QFont& font, int cellHeight) {
  QFont larger = font;
  larger.setPixelSize(font.pixelSize() + 1);
  const int cell = QFontMetrics(font).height();
  const int largerCell = QFontMetrics(larger).height();
  if (cell <= cellHeight && largerCell > cellHeight) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "pixel size " << font.pixelSize() << " has cell " << cell
                                     << ", pixel size " << larger.pixelSize() << " has cell "
                                     << largerCell << "; wanted " << cellHeight;
}

bool CoversOnScreen(const QWidget* window, const QWidget* control) {
  // The control's rectangle is taken in global coordinates and compared with the frame geometry,
  // which includes the window's title bar.
  const QRect onScreen(control->mapToGlobal(QPoint(0, 0)), control->size());
  return window->frameGeometry().intersects(onScreen);
}

namespace {

// Called by both SetUp and TearDown, so each test starts and ends with no forms and no open ports.
void ResetSharedState() {
  ResetProgramState();  // the forms go, every port closes
  ResetStopSignals();
  InstallQtKit();
  InstallListedPorts();
}

}  // namespace

void UiTest::SetUp() {
  // Without a scratch folder, the settings and ports would land in the user's real folders, so the
  // test stops here.
  ASSERT_FALSE(dir_.path().empty());
  configHome_ = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", dir_.path());
  portsFolder_ = std::make_unique<ScopedEnv>("TARVIK_PORTS_DIR", dir_.folder("ports"));
  // QSettings reads XDG_CONFIG_HOME once per process; tell it of every test's folder.
  const QString config = QFile::decodeName(dir_.path().c_str());
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
  QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
  // The environment and settings paths are set before the reset, so the reinstalled kit and ports
  // see the test's folders.
  ResetSharedState();
}

void UiTest::TearDown() {
  // The forms and ports go first, and only then are the variables restored.
  ResetSharedState();
  UninstallListedPorts();
  portsFolder_.reset();
  configHome_.reset();
}

QWidget* UiTest::make(FormId form) {
  // EXPECT, not ASSERT: the test goes on, and the window may be null.
  EXPECT_TRUE(CreateForm(form));
  return QtWidgetOf({form, Control::Self});
}

QWidget* UiTest::open(FormId form) {
  QWidget* window = make(form);
  if (window != nullptr) window->show();
  return window;
}

std::string UiTest::tempPath(const std::string& name) const { return dir_.file(name); }

