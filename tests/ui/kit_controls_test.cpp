// The Qt kit's operations on real widgets: the program's colour encoding, neutral texts that
// follow the palette, fonts by character or cell height, alignment, the program's 8-bit
// texts shown as the characters they are and never as markup, bars and their looks.
#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QProgressBar>

#include "forms/kit.h"
#include "forms/loader_form.h"
#include "forms/updater_form.h"
#include "forms/upgrade_form.h"
#include "support/ui_fixture.h"
#include "ui_qt/progress.h"
#include "ui_qt/qt_colours.h"
#include "view/colours.h"

namespace {

using KitControlsTest = UiTest;

QColor TextColour(const QWidget* w) { return w->palette().color(QPalette::WindowText); }
QColor Background(const QWidget* w) { return w->palette().color(QPalette::Window); }

TEST(QtColours, EncodingIsBlueGreenRedAndButtonFaceIsTheWindowColour) {
  EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));
  EXPECT_EQ(ToQColor(0x008000), QColor(0, 128, 0));
  EXPECT_EQ(ToQColor(0x123456), QColor(0x56, 0x34, 0x12));
  EXPECT_EQ(ToQColor(ColourButtonFace), QGuiApplication::palette().color(QPalette::Window));
}

TEST_F(KitControlsTest, TextColoursDependOnTheirBackground) {
  make(FormId::Form1);
  auto* line = Q<QLabel>(TForm1::Label2);
  const QColor windowText = QGuiApplication::palette().color(QPalette::WindowText);
  const struct {
    uint32_t text;
    uint32_t background;
    QColor drawnText;
    QColor drawnBackground;
  } cases[] = {
      // Black on the button face is the neutral text: the palette's window text.
      {ColourBlack, ColourButtonFace, windowText, ToQColor(ColourButtonFace)},
      {ColourWhite, ColourRed, QColor(255, 255, 255), QColor(255, 0, 0)},
      {ColourBlack, ColourGreen, QColor(0, 0, 0), QColor(0, 128, 0)},
      {ColourBlack, ColourSilver, QColor(0, 0, 0), QColor(192, 192, 192)},
      {ColourRed, ColourButtonFace, QColor(255, 0, 0), ToQColor(ColourButtonFace)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.text << " on " << c.background);
    // In either order: the text follows a background that comes later.
    kit::SetTextColour(TForm1::Label2, c.text);
    kit::SetBackground(TForm1::Label2, c.background);
    EXPECT_EQ(TextColour(line), c.drawnText);
    EXPECT_EQ(Background(line), c.drawnBackground);
    EXPECT_TRUE(line->autoFillBackground());
    kit::SetBackground(TForm1::Label2, ColourButtonFace);
    kit::SetTextColour(TForm1::Label2, 0xFF0000);  // blue
    kit::SetBackground(TForm1::Label2, c.background);
    kit::SetTextColour(TForm1::Label2, c.text);
    EXPECT_EQ(TextColour(line), c.drawnText);
  }
}

TEST_F(KitControlsTest, FontsHaveTheirCharacterOrCellHeight) {
  make(FormId::Form6);
  auto* message = Q<QLabel>(TForm6::Label1);
  const struct {
    FontSpec font;
    int pixelSize;  // 0: a cell height
  } cases[] = {
      {{25, false, true}, 0},
      {{32, true, false}, 0},
      {{-33, true, false}, 33},
      {{-11, false, false}, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.font.height);
    kit::SetFont(TForm6::Label1, c.font);
    const QFont f = message->font();
    EXPECT_EQ(f.bold(), c.font.bold);
    EXPECT_EQ(f.italic(), c.font.italic);
    if (c.pixelSize != 0) {
      EXPECT_EQ(f.pixelSize(), c.pixelSize);
    } else {
      EXPECT_TRUE(HasCellHeight(f, c.font.height));
    }
  }
  // The designed fonts: START's large bold type, the prompt's italic cell height.
  make(FormId::Form5);
  EXPECT_EQ(Q<QWidget>(TForm5::Button1)->font().pixelSize(), 33);
  EXPECT_TRUE(Q<QWidget>(TForm5::Button1)->font().bold());
  restart();
  make(FormId::Form6);
  EXPECT_TRUE(Q<QLabel>(TForm6::Label1)->font().italic());
  EXPECT_TRUE(HasCellHeight(Q<QLabel>(TForm6::Label1)->font(), 25));
}

TEST_F(KitControlsTest, AlignmentTakesTheLabelsSideAndCentresVertically) {
  make(FormId::Form6);
  auto* message = Q<QLabel>(TForm6::Label1);
  for (const auto& [align, side] : {std::pair{Align::Centre, Qt::AlignHCenter},
                                    std::pair{Align::Left, Qt::AlignLeft},
                                    std::pair{Align::Right, Qt::AlignRight}}) {
    kit::SetAlignment(TForm6::Label1, align);
    EXPECT_EQ(message->alignment(), side | Qt::AlignVCenter);
  }
}

TEST_F(KitControlsTest, TheProgramsBytesShowAsTheirCharactersAndNeverAsMarkup) {
  make(FormId::Form1);
  // A device's R-record text: Latin-1 bytes, one of them not ASCII, and what looks like markup.
  kit::SetText(TForm1::Label4, Utf8OfLatin1("<b>Ger\xE4t</b>"));
  auto* line = Q<QLabel>(TForm1::Label4);
  EXPECT_EQ(line->text(), QStringLiteral("<b>Ger") + QChar(0xE4) + QStringLiteral("t</b>"));
  EXPECT_EQ(line->textFormat(), Qt::PlainText);
  EXPECT_EQ(kit::Text(TForm1::Label4), "<b>Ger\xC3\xA4t</b>");  // UTF-8 back
}

TEST_F(KitControlsTest, BarsTakeTheirPositionMaximumAndLooks) {
  make(FormId::Form5);
  auto* bar = Q<QProgressBar>(TForm5::ProgressBar1);
  kit::SetBarMaximum(TForm5::ProgressBar1, 300);
  kit::SetBarPosition(TForm5::ProgressBar1, 120);
  EXPECT_EQ(bar->maximum(), 300);
  EXPECT_EQ(bar->value(), 120);
  EXPECT_TRUE(BarIsSmooth(bar));  // as designed
  kit::SetBarSmooth(TForm5::ProgressBar1, false);
  EXPECT_FALSE(BarIsSmooth(bar));
  for (BarState state : {BarState::Paused, BarState::Error, BarState::Normal}) {
    kit::SetBarState(TForm5::ProgressBar1, state);
    EXPECT_EQ(BarStateOf(bar), state);
  }
}

TEST_F(KitControlsTest, TheUpdatersBarIsSteppedAsDesigned) {
  make(FormId::Form1);
  EXPECT_FALSE(BarIsSmooth(Q<QProgressBar>(TForm1::ProgressBar1)));
}

}  // namespace
