#pragma once

#include <string>
#include <vector>

class KuvSegmentButton;

// The look every two-segment bar of the account screens shares: titles in the system font of
// `fontSize`, white normally and pink when highlighted or selected, the bar's halves as
// backgrounds ("…_segbutton_highlight" normally, "…_segbutton_normal" otherwise).
void applyTwoSegmentLook(KuvSegmentButton& bar, const std::vector<std::string>& titles, double fontSize);
