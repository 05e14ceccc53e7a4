// The Updater build ("SOL BX 02.10.00", no variant code): the Updater is the main window.
#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>

#include "catalogue/identity.h"
#include "support/ui_fixture.h"
#include "ui/status_bar.h"
#include "ui/updater_window.h"
#include "ui/version_dialog.h"

namespace {

using UpdaterBuildTest = UiTest;

// The identity picks the Updater as the main window, so the form's title, application name, label,
// which of the two logos shows and the first status panel all follow from it.
TEST_F(UpdaterBuildTest, RunsAsTheUpdaterWithItsIdentityAndTheSecondLogo) {
  EXPECT_EQ(ChooseMainWindow(ProductIdentity()), MainWindow::Updater);
  TForm1* form = Make<TForm1>();
  TForm4* versions = Make<TForm4>();
  EXPECT_TRUE(form->isMainWindow());
  EXPECT_EQ(form->windowTitle(), "Updater 2.7 - SOL BX 02.10.00   [ Mar 04 2021 ]");
  EXPECT_EQ(QCoreApplication::applicationName(), "SOL BX 02.10.00");
  EXPECT_EQ(form->Label1->text(), "SOL BX 02.10.00");
  EXPECT_TRUE(form->Image1->isHidden());
  EXPECT_FALSE(form->Image2->isHidden());
  EXPECT_EQ(form->StatusBar1->panelText(0), "COM1");

  // A left double-click at (5, 5) inside the label, with its global position mapped from the
  // label, is sent straight to the label; the check after it reads the version window's title,
  // which carries the identity and a build time.
  QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(5, 5), form->Label1->mapToGlobal(QPointF(5, 5)),
                    Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(form->Label1, &click);
  EXPECT_EQ(versions->windowTitle(), "SOL BX 02.10.00   [ 09:41:07 - Mar 04 2021 ]");
}

}  // namespace
