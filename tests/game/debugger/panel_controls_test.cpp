// The control pack's logic, which runs the same with or without anything drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.hpp"
#include "engine/ui/panel_controls.hpp"

namespace {

TEST(PanelControls, TheDialKeepsItsRangeAndRaisesOnlyOnAChange) {
  engine::World world;
  auto& dial = world.CreateObject("Dial").AddComponent<engine::RadialSlider>();
  dial.minValue = 0;
  dial.maxValue = 200;
  // Both values are written straight into the fields before a listener exists, so the list of
  // heard values starts empty.
  dial.currentValue = dial.displayedValue = 100;
  std::vector<float> heard;
  dial.onValueChanged.AddListener([&](float v) { heard.push_back(v); });
  struct Case {
    float set, expected;
  };
  // Each step starts from the value the one before it left. 999 is clamped to 200, so the 200
  // after it is no change and stays silent; NaN leaves 150 in place, while the infinities clamp to
  // the two ends.
  const Case cases[] = {{50, 50},   {50, 50},   {-10, 0},        {999, 200},     {200, 200},
                        {150, 150}, {NAN, 150}, {INFINITY, 200}, {-INFINITY, 0}, {150, 150}};
  for (const Case& c : cases) {
    dial.SetValue(c.set);
    EXPECT_EQ(dial.currentValue, c.expected) << c.set;
    EXPECT_EQ(dial.displayedValue, c.expected) << c.set;
  }
  EXPECT_EQ(heard, (std::vector<float>{50, 0, 200, 150, 200, 0, 150})) << "a NaN is not heard";
  EXPECT_FLOAT_EQ(dial.fraction(), 0.75f);
  EXPECT_FLOAT_EQ(dial.ValueAt(0.25f), 50.0f);
  // A fraction past 1 is held at the top of the range; 3.0 would otherwise give 600.
  EXPECT_FLOAT_EQ(dial.ValueAt(3.0f), 200.0f);
  dial.maxValue = dial.minValue;
  EXPECT_EQ(dial.fraction(), 0.0f) << "an empty range does not divide by zero";
}

TEST(PanelControls, AWindowRaisesOnlyRealChangesAndADisabledButtonDoesNotClick) {
  engine::World world;
  engine::GameObject& o = world.CreateObject("Panel");
  auto& window = o.AddComponent<engine::ModalWindow>();
  auto& button = o.AddComponent<engine::PanelButton>();
  std::vector<bool> changes;
  int clicks = 0;
  window.onOpenChanged.AddListener([&](bool open) { changes.push_back(open); });
  button.onClick.AddListener([&] { ++clicks; });
  window.Open();
  window.Open();
  window.Close();
  window.Close();
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
  button.Click();
  button.SetEnabled(false);
  button.Click();
  // Enabled again first, so that only the inactive object can block the last click. Of the three
  // clicks just the first counts.
  button.SetEnabled(true);
  o.SetActive(false);
  button.Click();
  EXPECT_EQ(clicks, 1);
}

}  // namespace
