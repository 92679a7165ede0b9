// The shape of the help pages: six pages of twenty lines that fill the help
// window exactly, with every topic on its lines and every key label in its
// columns.
#include "screen/help_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace hs {
namespace {

constexpr char kLine = static_cast<char>(196);

std::string line_of(int page, int line) {
    return help_line(page, line);
}

// Column numbers below are 1-based, as on the screen.
char at(const std::string& s, int column) {
    return s[column - 1];
}

bool blank(const std::string& s, int first, int last) {
    for (int c = first; c <= last; ++c)
        if (at(s, c) != ' ') return false;
    return true;
}

TEST(HelpText, EveryPageIsTwentyLinesBetweenTheSeparators) {
    const std::string opening = "  " + std::string(76, kLine) + "  ";
    const std::string closing = "  " + std::string(76, kLine);
    for (int page = 0; page < kHelpPages; ++page) {
        SCOPED_TRACE(page + 1);
        EXPECT_EQ(line_of(page, 0), opening);
        EXPECT_EQ(line_of(page, kHelpPageLines - 1), closing);
        for (int line = 1; line < kHelpPageLines - 1; ++line) {
            SCOPED_TRACE(line + 1);
            const std::string s = line_of(page, line);
            ASSERT_EQ(s.size(), 80u);
            // Text only within columns 5-75, and nothing that would move the
            // text position by itself.
            EXPECT_TRUE(blank(s, 1, 4));
            EXPECT_TRUE(blank(s, 76, 80));
            EXPECT_EQ(s.find_first_of("\n\r\t"), std::string::npos);
        }
    }
}

TEST(HelpText, OutOfRangeGivesAnEmptyText) {
    EXPECT_STREQ(help_line(-1, 0), "");
    EXPECT_STREQ(help_line(kHelpPages, 0), "");
    EXPECT_STREQ(help_line(0, kHelpPageLines), "");
}

TEST(HelpText, TitleFillsColumnsThreeToSixtyNine) {
    EXPECT_EQ(std::strlen(kHelpTitle), 67u);
}

// Where each page leaves an empty line between its topics.
TEST(HelpText, EmptyLinesSeparateTheTopics) {
    const std::string empty(80, ' ');
    const struct {
        int page;
        int lines[3];
    } cases[] = {{1, {8, 14, 0}},  {2, {6, 11, 16}}, {3, {6, 11, 16}},
                 {4, {6, 11, 16}}, {5, {6, 11, 16}}, {6, {8, 14, 0}}};
    for (const auto& c : cases) {
        for (int line = 2; line <= 19; ++line) {
            SCOPED_TRACE(testing::Message() << "page " << c.page << " line " << line);
            const bool want_empty = line == c.lines[0] || line == c.lines[1] || line == c.lines[2];
            EXPECT_EQ(line_of(c.page - 1, line - 1) == empty, want_empty);
        }
    }
}

// The first word of the label that opens each key entry, on the line its
// topic begins.
TEST(HelpText, EachKeyEntryStartsOnItsLine) {
    const struct {
        int page, line;
        const char* label;
    } cases[] = {
        {2, 2, "F1 TO F9"}, {2, 7, "A TO Z"}, {2, 8, "0 TO 9"}, {2, 12, "["},    {2, 17, "]"},
        {3, 2, "="},        {3, 7, "\x1E"},   {3, 8, "PGUP"},   {3, 12, "\x1F"}, {3, 13, "PGDN"},
        {3, 17, "\x11"},    {3, 18, "HOME"},  {4, 2, "ESC"},    {4, 7, "TAB"},   {4, 12, "-"},
        {4, 17, ";"},       {5, 2, "F10"},    {5, 7, "'"},      {5, 12, "/"},    {5, 17, "="},
        {5, 18, "\x1E"},    {6, 2, "$"},      {6, 9, "INS"},    {6, 11, "?"},    {6, 13, "\\"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "page " << c.page << " line " << c.line);
        const std::string s = line_of(c.page - 1, c.line - 1);
        const size_t start = s.find_first_not_of(' ');
        ASSERT_NE(start, std::string::npos);
        EXPECT_EQ(s.compare(start, std::strlen(c.label), c.label), 0) << s;
        EXPECT_LT(start, 18u) << "the label belongs in columns 5-18";
    }
}

// On the key pages every line is an entry line: a label, if any, in columns
// 5-18, starting in column 6 when it begins with a single key character and in
// column 5 otherwise (a key name, or the triangles for left and right); the
// explanation from column 19. Page 6 ends with a full-width paragraph.
TEST(HelpText, KeyLabelsAndExplanationsKeepTheirColumns) {
    for (int page = 1; page < kHelpPages; ++page) {
        const int last_entry_line = page == kHelpPages - 1 ? 13 : 19;
        for (int line = 2; line <= last_entry_line; ++line) {
            SCOPED_TRACE(testing::Message() << "page " << page + 1 << " line " << line);
            const std::string s = line_of(page, line - 1);
            if (blank(s, 1, 80)) continue;
            EXPECT_NE(at(s, 19), ' ') << "explanation starts in column 19: " << s;
            if (blank(s, 5, 18)) continue;
            EXPECT_EQ(at(s, 18), ' ') << "a blank between label and explanation: " << s;
            const bool col5 = at(s, 5) != ' ';
            const int start = col5 ? 5 : 6;
            ASSERT_NE(at(s, start), ' ') << s;
            const char first = at(s, start);
            const bool single_key = at(s, start + 1) == ' ';
            const bool left_right = first == '\x11' || first == '\x10';
            EXPECT_EQ(start, single_key && !left_right ? 6 : 5) << s;
        }
    }
}

TEST(HelpText, FirstPageRulesStandInTheirColumns) {
    const struct {
        int line;
        const char* label;
    } cases[] = {{15, "directory keys:"}, {16, ""}, {17, ""}, {18, "operation keys:"}, {19, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string s = line_of(0, c.line - 1);
        EXPECT_EQ(s.substr(4, 17), (c.label + std::string(17, ' ')).substr(0, 17));
        EXPECT_NE(at(s, 22), ' ') << "rule text starts in column 22: " << s;
    }
    // The text paragraphs above the rules start in column 5.
    for (int line : {2, 3, 4, 5, 6, 7, 9, 10, 11, 12, 13}) {
        SCOPED_TRACE(line);
        EXPECT_NE(at(line_of(0, line - 1), 5), ' ');
    }
}

TEST(HelpText, ArrowKeysAreLabelledWithTheTriangles) {
    const std::string page3 = [] {
        std::string all;
        for (int line = 0; line < kHelpPageLines; ++line) all += line_of(2, line);
        return all;
    }();
    for (const char triangle : {'\x1E', '\x1F', '\x11', '\x10'})
        EXPECT_NE(page3.find(triangle), std::string::npos) << int(triangle);
}

}  // namespace
}  // namespace hs
