// Test support: the six pages of the online help, written out once for
// every test that looks at them, and the screen each shows over the main
// screen. The texts are in the form of support/screen_form.h.
#pragma once

#include <string>

namespace hs::test {

inline constexpr int kHelpPageCount = 6;

// The title in the information window while the help shows.
inline constexpr const char* kHelpScreenTitle =
    "HOPSCOTTER PROGRAMMABLE INTERFACE VERSION 2.4 (ONLINE HELP SECTION)";

// Help page 1-6 as the help window (rows 3-22) shows it: twenty rows, each
// ending in '\n'.
std::string help_page(int page);

// The whole screen while help page 1-6 shows: the help title and the page
// indicator in row 1, the page in rows 3-22, and row 2 and the legend of
// the main screen around it.
std::string help_screen(int page, const std::string& indicator = "0 < 0");

}  // namespace hs::test
