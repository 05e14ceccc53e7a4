// The layout rules both kits follow: anchored controls on a parent of another size, the
// size a control's design is laid out on, the Tab key's order, the status panels' scale.
#include <gtest/gtest.h>

#include "forms/designs.h"

namespace {

TEST(Anchored, KeepsTheDistancesToTheAnchoredSides) {
  const Rect base{10, 20, 100, 30};
  const Size designed{200, 100};
  const Size wider{260, 90};  // 60 wider, 10 lower
  const struct {
    uint8_t anchors;
    Rect expected;
  } cases[] = {
      {AnchorTopLeft, {10, 20, 100, 30}},
      {AnchorWide, {10, 20, 160, 30}},                    // grows with the width
      {AnchorTop | AnchorRight, {70, 20, 100, 30}},      // moves with the right side
      {AnchorLeft | AnchorBottom, {10, 10, 100, 30}},    // moves with the bottom
      {AnchorAll, {10, 20, 160, 20}},                     // grows both ways
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.anchors));
    EXPECT_EQ(Anchored(base, designed, wider, c.anchors), c.expected);
    EXPECT_EQ(Anchored(base, designed, designed, c.anchors), base);
  }
}

TEST(Designs, ControlsAreLaidOutOnTheirParentAndTabInTheirDesignedOrder) {
  const FormDesign& form5 = DesignOf(FormId::Form5);
  for (const ControlDesign& c : form5.controls) {
    const Size parent = DesignedParentSize(FormId::Form5, c);
    if (c.parent == Control::Self) {
      EXPECT_EQ(parent, (Size{form5.clientWidth, form5.clientHeight}));
    } else {
      const ControlDesign* panel = DesignOf({FormId::Form5, c.parent});
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(parent, (Size{panel->bounds.width, panel->bounds.height}));
    }
  }
  // The port dialog: OK, Cancel, then the list (designed in another order).
  EXPECT_EQ(TabOrder(DesignOf(FormId::Form3)),
            (std::vector<Control>{Control::Button1, Control::Button2, Control::ComboBox1,
                                  Control::ComboBox2}));
}

TEST(Designs, StatusPanelsWidenWithAWiderFontAndNeverNarrow) {
  EXPECT_DOUBLE_EQ(PanelScale(6.0), 1.0);   // the designed font
  EXPECT_DOUBLE_EQ(PanelScale(7.5), 1.25);  // wider letters, wider panels
  EXPECT_DOUBLE_EQ(PanelScale(5.0), 1.0);   // never narrower than designed
}

}  // namespace
