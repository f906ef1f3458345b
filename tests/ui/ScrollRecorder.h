/*
 * Turns a scroll view's callbacks into data a test can compare after the fact. Events and offsets
 * go into separate lists, so the order between an offset report and an event is not kept.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ScrollView.h"

// A scroll delegate that writes down what it hears: events as text, every reported offset, and
// the release's velocity and target.
struct ScrollRecorder : platform::ui::ScrollViewDelegate {
  using Point = platform::ui::Point;
  std::vector<std::string> events;
  std::vector<Point> offsets;
  Point releaseVelocity;
  Point releaseTarget;
  bool decelerate = false;
  // When set, replaces the resting offset the view proposes at release.
  std::optional<Point> overrideTarget;

  void scrollViewDidScroll(platform::ui::ScrollView& s) override { offsets.push_back(s.contentOffset()); }
  void scrollViewWillBeginDragging(platform::ui::ScrollView&) override { events.push_back("willBeginDragging"); }
  void scrollViewWillEndDragging(platform::ui::ScrollView&, Point velocity, Point& target) override {
    events.push_back("willEndDragging");
    releaseVelocity = velocity;
    // Stored before the override is applied, so releaseTarget shows the view's own proposal.
    // Writing to target afterwards is what changes where the view comes to rest.
    releaseTarget = target;
    if (overrideTarget) target = *overrideTarget;
  }
  void scrollViewDidEndDragging(platform::ui::ScrollView&, bool d) override {
    decelerate = d;
    events.push_back(d ? "didEndDragging(decelerate)" : "didEndDragging");
  }
  void scrollViewWillBeginDecelerating(platform::ui::ScrollView&) override {
    events.push_back("willBeginDecelerating");
  }
  void scrollViewDidEndDecelerating(platform::ui::ScrollView&) override { events.push_back("didEndDecelerating"); }
  void scrollViewDidEndScrollingAnimation(platform::ui::ScrollView&) override {
    events.push_back("didEndScrollingAnimation");
  }
};
