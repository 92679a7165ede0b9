// The help pages' text: each page reads as it is written out in the test
// support, and its lines have the lengths that fill the help window
// exactly, which the screen form, without trailing blanks, does not show.
#include "screen/help_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "support/help_pages.h"
#include "support/screen_form.h"

namespace hs {
namespace {

// Page `page` (1-6) as its rows read: each line without its trailing
// blanks, as glyphs, so that a control byte shows.
std::string page_text(int page) {
    std::string text;
    for (int line = 0; line < kHelpPageLines; ++line) {
        std::string bytes = help_line(page - 1, line);
        while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
        text += test::glyphs(bytes) + "\n";
    }
    return text;
}

TEST(HelpText, EachPageReadsAsWrittenOut) {
    ASSERT_EQ(kHelpPages, test::kHelpPageCount);
    for (int page = 1; page <= kHelpPages; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        EXPECT_EQ(page_text(page), test::help_page(page));
    }
}

// Written one after the other from the window's corner, each line of 80
// fills its row and takes the text position to the next; the closing
// separator stops two short of the last column, so the window never scrolls.
TEST(HelpText, EveryLineFillsItsRowButTheClosingSeparator) {
    for (int page = 0; page < kHelpPages; ++page)
        for (int line = 0; line < kHelpPageLines; ++line) {
            SCOPED_TRACE(testing::Message() << "page " << page + 1 << " line " << line + 1);
            const size_t width = line == kHelpPageLines - 1 ? 78 : 80;
            EXPECT_EQ(std::strlen(help_line(page, line)), width);
        }
}

TEST(HelpText, OutOfRangeGivesAnEmptyText) {
    EXPECT_STREQ(help_line(-1, 0), "");
    EXPECT_STREQ(help_line(kHelpPages, 0), "");
    EXPECT_STREQ(help_line(0, kHelpPageLines), "");
}

TEST(HelpText, TitleFillsColumnsThreeToSixtyNine) {
    EXPECT_STREQ(kHelpTitle, test::kHelpScreenTitle);
    EXPECT_EQ(std::strlen(kHelpTitle), 67u);
}

}  // namespace
}  // namespace hs
