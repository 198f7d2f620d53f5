#pragma once
// What the home screen asks on arrival of systems that other work builds.

namespace tf::home {

// The interface tutorial's positions the home screen offers.
enum class GuidePosition : int { FirstEnterGame = 1, PassLevelOne = 2 };

// Stand-in until the check-in issue: today's check-in never needs showing, so no dialog opens.
struct CheckinStandIn {
  static bool NeedShowToday() { return false; }
  static void ShowDialog() {}
};

// Stand-in until the interface-tutorial issue: every tutorial counts as played and none is shown.
struct UIGuideStandIn {
  static bool IsPlayed(GuidePosition) { return true; }
  static bool TryAndShow(GuidePosition) { return false; }
};

}  // namespace tf::home
