// The Qt kit builds each form from its design: widgets of the designed kinds at their
// designed places (moved or stretched by their anchors where a window is wider than
// designed), status bars whose panels keep the designed proportions and fit the window,
// fixed frames with their title-bar boxes, plain-text labels; and the user's doing reaches
// the forms: clicks, menu items, double-clicks, shows and closes.
#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QListWidget>
#include <QMainWindow>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <unistd.h>

#include "forms/SerialSetup.h"
#include "forms/designs.h"
#include "forms/forms.h"
#include "forms/loader_form.h"
#include "forms/session.h"
#include "forms/updater_form.h"
#include "forms/upgrade_form.h"
#include "forms/version_dialog.h"
#include "serial/channel.h"
#include "settings/settings.h"
#include "support/pty_pair.h"
#include "support/ui_fixture.h"
#include "ui_qt/status_bar.h"
#include "view/colours.h"
#include "view/view.h"

namespace {

using KitFormsTest = UiTest;

// Whether an object is of the Qt class the kit makes for a kind of control.
bool IsOfKind(QObject* object, ControlKind kind) {
  // Label and Image both map to QLabel, and Bevel and Panel both map to QFrame. A status bar must
  // be the kit's TStatusBar, not just any Qt widget.
  switch (kind) {
    case ControlKind::MenuItem: return qobject_cast<QAction*>(object) != nullptr;
    case ControlKind::Button: return qobject_cast<QPushButton*>(object) != nullptr;
    case ControlKind::Label:
    case ControlKind::Image: return qobject_cast<QLabel*>(object) != nullptr;
    case ControlKind::Bevel:
    case ControlKind::Panel: return qobject_cast<QFrame*>(object) != nullptr;
    case ControlKind::ProgressBar: return qobject_cast<QProgressBar*>(object) != nullptr;
    case ControlKind::StatusBar: return qobject_cast<TStatusBar*>(object) != nullptr;
    case ControlKind::ComboBox: return qobject_cast<QComboBox*>(object) != nullptr;
    case ControlKind::ListBox: return qobject_cast<QListWidget*>(object) != nullptr;
  }
  // Only a value outside the listed kinds gets here, and it counts as a mismatch.
  return false;
}

TEST_F(KitFormsTest, EveryControlIsOfItsKindAtItsDesignedPlace) {
  // Each pass makes a different form the main window, because the first main window made decides
  // which of the three builds is being exercised.
  for (FormId mainWindow : {FormId::Form5, FormId::Form6, FormId::Form1}) {
    SCOPED_TRACE(testing::Message() << "main window Form" << static_cast<int>(mainWindow));
    // Form1 is always made, so with Form5 or Form6 as main window the Updater exists beside it.
    // Only in the Form1 pass is it also checked against its design.
    for (FormId form : {mainWindow, FormId::Form1, FormId::Form3, FormId::Form4}) make(form);
    for (FormId form : {mainWindow, FormId::Form3, FormId::Form4}) {
      const FormDesign& design = DesignOf(form);
      // Control::Self names the form's own widget, which has to exist before any of its controls
      // are looked up.
      ASSERT_NE(QtWidgetOf({form, Control::Self}), nullptr);
      for (const ControlDesign& c : design.controls) {
        SCOPED_TRACE(testing::Message() << "Form" << static_cast<int>(form) << " control "
                                        << static_cast<int>(c.name));
        QObject* object = QtObjectOf({form, c.name});
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(IsOfKind(object, c.kind));
        auto* widget = qobject_cast<QWidget*>(object);
        if (auto* label = qobject_cast<QLabel*>(widget)) {
          EXPECT_EQ(label->textFormat(), Qt::PlainText);  // a device cannot inject markup
        }
        // Menu items are QActions, not widgets, and have no geometry. The status bar is placed by
        // the main window, not by its designed bounds, so both skip the place check.
        if (widget == nullptr || c.kind == ControlKind::StatusBar) continue;
        const QSize parent = widget->parentWidget()->size();
        // The expected place comes from the designed bounds, moved or stretched by the control's
        // anchors when the real parent differs from the parent size in the design.
        const Rect place = Anchored(c.bounds, DesignedParentSize(form, c),
                                    {parent.width(), parent.height()}, c.anchors);
        const QRect expected(place.left, place.top, place.width, place.height);
        // An auto-sized control keeps its designed top-left corner but may grow to fit its text,
        // so only a lower limit on its width is checked.
        if (c.autoSize) {
          EXPECT_EQ(widget->pos(), expected.topLeft());
          EXPECT_GE(widget->width(), expected.width());
        } else {
          EXPECT_EQ(widget->geometry(), expected);
        }
      }
    }
    // restart() gives the next pass a fresh set of forms, so its main window is again the first
    // one made.
    restart();
  }
}

// The designed widths, scaled to the bar's font.
void ExpectPanelWidths(const TStatusBar* bar, const std::vector<int>& designed) {
  ASSERT_EQ(bar->panelCount(), static_cast<int>(designed.size()));
  // Each designed width is multiplied by the font scale. A 220-pixel panel at scale 1.25 must be
  // 275 pixels wide, within half a pixel for rounding.
  const double scale = DesignedFontScale(bar->font());
  for (int i = 0; i < bar->panelCount(); ++i)
    EXPECT_NEAR(bar->panel(i)->width(), designed[static_cast<size_t>(i)] * scale, 0.5)
        << "panel " << i;
}

TEST_F(KitFormsTest, MainWindowsHaveFixedFramesTheirBoxesAndStatusBarsThatFit) {
  const struct {
    FormId form;
    std::vector<int> panels;
    bool barShown;
    bool maximizeBox;
  } cases[] = {
      {FormId::Form6, {50, 220, 100, 140, 20}, false, false},
      {FormId::Form5, {50, 220, 100, 140, 20}, true, true},
      {FormId::Form1, {50, 130, 100, 50}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.form));
    auto* window = qobject_cast<QMainWindow*>(open(c.form));
    ASSERT_NE(window, nullptr);
    auto* bar = Q<TStatusBar>({c.form, Control::StatusBar1});
    ExpectPanelWidths(bar, c.panels);
    EXPECT_EQ(bar->isVisible(), c.barShown);
    EXPECT_FALSE(bar->isSizeGripEnabled());
    // activate() makes the layout apply its size constraints now, so the minimum and maximum read
    // next already include the status bar.
    window->layout()->activate();
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    const Qt::WindowFlags flags = window->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowSystemMenuHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.maximizeBox);
    // The fit is checked only where the bar shows. The Loader's hidden bar is never laid out, so
    // its panels have no final geometry.
    if (c.barShown) {
      // Every panel inside the bar, and the controls above it as wide as the bar makes it.
      bar->layout()->activate();
      for (int i = 0; i < bar->panelCount(); ++i)
        EXPECT_LE(bar->panel(i)->geometry().right(), bar->rect().right()) << "panel " << i;
      EXPECT_EQ(window->centralWidget()->width(), window->width());
    }
    // Destroying the form lets the next case open another main window within the same test.
    DestroyForm(c.form);
  }
}

TEST_F(KitFormsTest, DialogsHaveTheirDesignedFramesFontsAndTabOrder) {
  QWidget* ports = make(FormId::Form3);
  EXPECT_EQ(ports->windowTitle(), "Setup");
  // The port dialog keeps its designed size and position and an 11-pixel font. Equal minimum and
  // maximum sizes make it a fixed frame.
  EXPECT_EQ(ports->size(), QSize(456, 94));
  EXPECT_EQ(ports->minimumSize(), ports->maximumSize());
  EXPECT_EQ(ports->pos(), QPoint(136, 107));
  EXPECT_EQ(ports->font().pixelSize(), 11);
  // The caption sizes itself to its text from its place, and stays clear of the combo box.
  auto* caption = Q<QLabel>(TForm3::Label1);
  // The caption's right edge must stay strictly left of the first combo box, even after the
  // caption has sized itself to its text.
  EXPECT_LT(caption->geometry().right(), Q<QComboBox>(TForm3::ComboBox1)->x());
  // ComboBox2 holds the bare port names and stays hidden. ComboBox1 shows the descriptions at the
  // same indexes.
  EXPECT_TRUE(Q<QComboBox>(TForm3::ComboBox2)->isHidden());
  // Tab order runs Button1, Button2, ComboBox1, ComboBox2.
  EXPECT_EQ(Q<QWidget>(TForm3::Button1)->nextInFocusChain(), Q<QWidget>(TForm3::Button2));
  EXPECT_EQ(Q<QWidget>(TForm3::Button2)->nextInFocusChain(), Q<QWidget>(TForm3::ComboBox1));
  EXPECT_EQ(Q<QWidget>(TForm3::ComboBox1)->nextInFocusChain(), Q<QWidget>(TForm3::ComboBox2));

  // The version dialog is an ordinary window: its list grows with it, "&Ok" keeps to the
  // bottom right.
  QWidget* versions = open(FormId::Form4);
  EXPECT_EQ(versions->windowTitle(), "Version ..");
  // Unlike the port dialog, the version dialog can be resized.
  EXPECT_NE(versions->minimumSize(), versions->maximumSize());
  auto* list = Q<QListWidget>(TForm4::ListBox1);
  EXPECT_TRUE(list->font().fixedPitch());
  EXPECT_EQ(list->font().styleHint(), QFont::TypeWriter);
  EXPECT_EQ(list->font().pixelSize(), 11);
  auto* ok = Q<QPushButton>(TForm4::Button1);
  const QSize listSize = list->size();
  // The Ok button's offset is measured from the bottom-right corner. After growing by 100×50 that
  // offset must be unchanged, while the list grows by exactly 100×50.
  const QPoint okFromCorner = QPoint(versions->width(), versions->height()) - ok->pos();
  versions->resize(versions->width() + 100, versions->height() + 50);
  // Processing events lets the resize and the layout pass finish before any sizes are read back.
  QCoreApplication::processEvents();
  EXPECT_EQ(list->size(), listSize + QSize(100, 50));
  EXPECT_EQ(QPoint(versions->width(), versions->height()) - ok->pos(), okFromCorner);
}

// The synthetic double click at (5, 5) is sent straight to the widget. Its handler therefore runs
// at once, without a visible window or a running event loop.
void DoubleClick(QWidget* widget) {
  const QPointF at(5, 5);
  QMouseEvent event(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget, &event);
}

TEST_F(KitFormsTest, MenusButtonsAndDoubleClicksReachTheirHandlers) {
  open(FormId::Form1);
  QWidget* ports = make(FormId::Form3);
  QWidget* versions = make(FormId::Form4);
  // The Updater's port menu item opens the port dialog without blocking, and Cancel hides it
  // again.
  Q<QAction>(TForm1::S1)->trigger();
  EXPECT_TRUE(ports->isVisible());
  EXPECT_FALSE(ports->isModal());
  Q<QPushButton>(TForm3::Button2)->click();  // Cancel
  EXPECT_TRUE(ports->isHidden());
  // Double-clicking the identity label opens the version dialog, titled with the identity and the
  // build time and date.
  DoubleClick(Q<QLabel>(TForm1::Label1));
  EXPECT_TRUE(versions->isVisible());
  EXPECT_FALSE(versions->isModal());
  EXPECT_EQ(versions->windowTitle(), "KAP DL 01.24.04.00   [ 15:00:15 - Sep 23 2014 ]");
  Q<QPushButton>(TForm4::Button1)->click();
  EXPECT_TRUE(versions->isHidden());
}

TEST_F(KitFormsTest, TheLoadersPortDialogIsAToolWindowAtItsTopClearOfTheButtons) {
  QWidget* loader = make(FormId::Form6);
  QWidget* dialog = make(FormId::Form3);
  loader->move(300, 200);
  loader->show();
  Q<QAction>(TForm6::ChangePort1)->trigger();
  EXPECT_TRUE(dialog->isVisible());
  // WindowType_Mask strips the hint flags, so only the window type itself is compared with
  // Qt::Tool.
  EXPECT_EQ(dialog->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
  // The Tool dialog lines up with the Loader's top edge and sits to its right, so neither of the
  // Loader's buttons lies under it.
  EXPECT_EQ(dialog->pos().y(), loader->pos().y());
  EXPECT_GT(dialog->pos().x(), loader->pos().x());
  EXPECT_FALSE(CoversOnScreen(dialog, Q<QWidget>(TForm6::Button1)));
  EXPECT_FALSE(CoversOnScreen(dialog, Q<QWidget>(TForm6::Button2)));
  // The Upgrade window's dialog keeps the designed border.
  restart();
  open(FormId::Form5);
  dialog = make(FormId::Form3);
  Q<QAction>(TForm5::SerialPort1)->trigger();
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_NE(dialog->windowFlags() & Qt::WindowType_Mask, Qt::Tool);
}

QStringList Entries(const QComboBox* box) {
  QStringList entries;
  // Collects the combo's item texts in their order, so a list can be compared in one expectation.
  for (int i = 0; i < box->count(); ++i) entries << box->itemText(i);
  return entries;
}

TEST_F(KitFormsTest, ADialogShownAgainWhileVisibleIsNotShownAnew) {
  QWidget* dialog = make(FormId::Form3);
  ListPorts({{"COM1", "A"}});
  // The first show fills the lists from the ports known at that moment, here only COM1.
  dialog->show();
  ListPorts({{"COM2", "B"}, {"COM3", "C"}});
  // Showing the dialog again while it is visible must not refill it, so the newer ports must not
  // appear yet.
  dialog->show();
  EXPECT_EQ(Entries(Q<QComboBox>(TForm3::ComboBox2)), QStringList{"COM1"});
  dialog->close();
  // Only a show after a close reads the port list again and picks up COM2 and COM3.
  dialog->show();
  EXPECT_EQ(Entries(Q<QComboBox>(TForm3::ComboBox2)), (QStringList{"COM2", "COM3"}));
}

TEST_F(KitFormsTest, FriendlyNamesShowTheirCharactersAsTheSystemWroteThem) {
  QWidget* dialog = make(FormId::Form3);
  // The friendly name is given as UTF-8. Its two-byte and three-byte sequences must each become a
  // single character, not one character per byte.
  ListPorts({{"COM33", "COM33  Ger\xC3\xA4t \xE2\x80\x93 FT232R (/dev/ttyUSB0)"}});
  dialog->show();
  const QString expected = QStringLiteral("COM33  Ger") + QChar(0xE4) + QStringLiteral("t ") +
                           QChar(0x2013) + QStringLiteral(" FT232R (/dev/ttyUSB0)");
  EXPECT_EQ(Entries(Q<QComboBox>(TForm3::ComboBox1)), QStringList{expected});
}

TEST_F(KitFormsTest, ALinkNamedInLowerCaseIsListedUnderItsComNameAndCanBeChosen) {
  PtyPair device;
  ASSERT_TRUE(device.ok());
  // symlink returns 0 on success. The lowercase link in the ports folder points at the
  // pseudo-terminal's slave side.
  ASSERT_EQ(symlink(device.slavePath.c_str(), (portsDir() + "/com5").c_str()), 0);
  InstallPortEnumeration(nullptr);  // the ports folder and the devices present
  QWidget* upgrade = make(FormId::Form5);
  QWidget* dialog = make(FormId::Form3);
  dialog->show();
  auto* names = Q<QComboBox>(TForm3::ComboBox2);
  // The lowercase link must be listed under the uppercase name "COM5", matched exactly and
  // case-sensitively.
  const int entry = names->findText("COM5", Qt::MatchExactly | Qt::MatchCaseSensitive);
  ASSERT_GE(entry, 0) << Entries(names).join(",").toStdString();
  EXPECT_EQ(Q<QComboBox>(TForm3::ComboBox1)->itemText(entry),
            QString::fromStdString("COM5  Pseudo-terminal (" + device.slavePath + ")"));

  Q<QComboBox>(TForm3::ComboBox1)->setCurrentIndex(entry);
  Q<QPushButton>(TForm3::Button1)->click();
  // Ports count from zero, so COM5 is port 4. It becomes both the current and the opened port, and
  // its table entry is marked open.
  EXPECT_EQ(CurrentPort, 4);
  EXPECT_EQ(OpenedPort, 4);
  EXPECT_EQ(PortTable[4].isOpen, 1);
  EXPECT_EQ(Q<TStatusBar>(TForm5::StatusBar1)->panelText(1), "");  // no "Invalid Port Com"
  upgrade->close();
  // Closing the Upgrade window stores the chosen port number as text.
  EXPECT_EQ(Remembered(UpgradeSettings), "4");
}

TEST_F(KitFormsTest, AMainWindowRefusesToCloseWhileTheEngineRunsAndClosesAfterwards) {
  QWidget* window = open(FormId::Form5);
  {
    // The session converts to true when it holds the engine. While it lives, a main window must
    // refuse to close.
    const EngineSession session;  // as a START handler holds it
    ASSERT_TRUE(session);
    window->close();
    EXPECT_TRUE(window->isVisible());
  }
  // No second close() is called: the refused close is carried out by itself once the session ends.
  EXPECT_FALSE(window->isVisible());
  // The delayed close still stores the current port, here 0.
  EXPECT_EQ(Remembered(UpgradeSettings), "0");
}

TEST_F(KitFormsTest, ClosingTheMainWindowEndsTheLoopAlsoWithItsDialogsOpen) {
  // The Upgrade window is only made here, not shown. The message loop shows it.
  make(FormId::Form5);
  open(FormId::Form3);
  open(FormId::Form4);
  // The loop shows the main window and ends when it has closed; the second timer only
  // bounds the wait.
  QTimer::singleShot(0, [] { kit::CloseForm(FormId::Form5); });
  QTimer bound;
  bound.setSingleShot(true);
  bool bounded = false;
  QObject::connect(&bound, &QTimer::timeout, [&] {
    bounded = true;
    QCoreApplication::exit(1);
  });
  // After five seconds the bound ends the loop with code 1 and sets bounded. So bounded stays
  // false only if closing the main window ended the loop by itself.
  bound.start(5000);
  kit::RunMessageLoop(FormId::Form5);
  EXPECT_FALSE(bounded);
}

}  // namespace
