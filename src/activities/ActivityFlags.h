#pragma once

// Flags that travel in the server's activity data are texts: "1" is yes, any other text no.
inline constexpr char kActivityFlagYes[] = "1";
