// The text of the online help: six pages of twenty lines, and the title that
// stands in the information window while they show.
#pragma once

namespace hs {

constexpr int kHelpPages = 6;
constexpr int kHelpPageLines = 20;
constexpr int kHelpLineWidth = 80;

constexpr const char* kHelpTitle =
    "HOPSCOTTER PROGRAMMABLE INTERFACE VERSION 2.4 (ONLINE HELP SECTION)";

// Line `line` (0-19) of help page `page` (0-5), without a line end: the
// opening separator (80 characters), eighteen text lines of 80 characters,
// the closing separator (78 characters). An empty text outside that range.
const char* help_line(int page, int line);

}  // namespace hs
