#pragma once

#include <functional>
#include <memory>

class BaseUIViewController;

// The screens the personal centre opens that are built apart from it, one maker each. Until
// app/ installs the real one (one line), each maker gives a ComingSoonScreen with the screen's
// title, so every row of the centre leads somewhere with a way back.
//
// Main thread only.
struct AccountScreens {
  using ScreenPtr = std::shared_ptr<BaseUIViewController>;
  // The personal information page ("PersonalInfoViewController"): gear button and avatar.
  std::function<ScreenPtr()> personalInfo;
  // Followed anchors and collected rooms ("AttentionViewController").
  std::function<ScreenPtr()> attention;
  // The settings menu ("SystemSettingsViewController").
  std::function<ScreenPtr()> systemSettings;
  // The lottery ("DrawForPrizeViewController").
  std::function<ScreenPtr()> drawForPrize;

  // The makers in use.
  static AccountScreens& shared();
  // Every maker back to its stand-in.
  static void resetToPlaceholders();
};
