// The "TRI" build ("KAP TRI 01.00.00"): in multi-image mode the Upgrade window shows the
// image bar at the right end of the progress row, the search bar shortened to leave a gap
// before it.
#include <QProgressBar>

#include "forms/upgrade_form.h"
#include "support/ui_fixture.h"

namespace {

using MultiImageLayoutTest = UiTest;

TEST_F(MultiImageLayoutTest, TheImageBarStandsBesideTheShortenedSearchBar) {
  QWidget* window = open(FormId::Form5);
  auto* bar = Q<QProgressBar>(TForm5::ProgressBar1);
  auto* images = Q<QProgressBar>(TForm5::ProgressBar2);
  EXPECT_TRUE(images->isVisible());
  EXPECT_EQ(images->width(), 158);
  EXPECT_EQ(bar->geometry().right() + 1 + TForm5::ImageBarGap, images->x());
  EXPECT_EQ(bar->y(), images->y());
  // Both within the row's margins of 8 pixels.
  EXPECT_EQ(bar->x(), 8);
  EXPECT_EQ(images->geometry().right() + 1 + 8, images->parentWidget()->width());
  EXPECT_TRUE(window->isVisible());
}

}  // namespace
