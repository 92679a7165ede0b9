/*
 * Checks the reading and writing of the data file's text: a header with flag and codeword, 900
 * text lines for the keys, and four colour numbers, 902 lines when written. Bytes go through a
 * StringSource into parse_data_file, which fills a KeyStore and an InterfaceState;
 * format_data_file turns these back into bytes. A key is known by the place of its line, so
 * several cases check that long, odd or missing lines do not shift the others. Input that supplies
 * no value can leave the earlier one standing, so some cases set the state before the read.
 */
#include "store/data_file_format.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>

#include "store/codeword.h"
#include "support/data_file_builder.h"
#include "support/string_source.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::StringSource;

// The store is on the heap, so returning a Loaded moves a pointer instead of copying the texts of
// every page.
struct Loaded {
    std::unique_ptr<KeyStore> store = std::make_unique<KeyStore>();
    InterfaceState state;
};

// Starts from a fresh store and state, so what a test finds came from the bytes or the defaults.
// Tests of values that outlive a read fill a Loaded of their own and call parse_data_file
// directly.
Loaded parse(const std::string& bytes, size_t step = 7) {
    Loaded l;
    *l.store = KeyStore{};
    StringSource source(bytes, step);
    parse_data_file(source, *l.store, l.state);
    return l;
}

// The image is static to keep a whole file off the stack. The next call overwrites it, but the
// string returned is a copy of just the bytes written, so two results can be compared.
std::string format(const Loaded& l) {
    static char image[kDataFileImageMax];
    return std::string(image, format_data_file(*l.store, l.state, image, sizeof image));
}

// The last line, the colours, has no line end: 901 line feeds make 902 lines.
size_t count_lines(const std::string& bytes) {
    return static_cast<size_t>(std::count(bytes.begin(), bytes.end(), '\n')) + 1;
}

TEST(DataFileFormat, AllEmptyKeysGiveTheSmallestFile) {
    Loaded l;
    for (auto& page : l.store->pages)
        for (auto& r : page) std::strcpy(r.description, "\n"), std::strcpy(r.contents, "\n");
    l.state.colors = ColorScheme{7, 0, 0, 7};
    std::string expected = "0\t\r\n";
    for (int i = 0; i < 900; ++i) expected += "\r\n";
    expected += "7\t0\t0\t7";
    EXPECT_EQ(format(l), expected);
    // 4 bytes of header with its CR LF, 900 times CR LF, and 7 for the colours, which end the file
    // without a line end.
    EXPECT_EQ(format(l).size(), 4u + 1800u + 7u);
}

TEST(DataFileFormat, WriteThenReadGivesEverythingBack) {
    Loaded l;
    for (int p = 0; p < kPages; ++p)
        for (int k = 0; k < kKeysPerPage; ++k) {
            // The 2 makes room for the line feed and the NUL beyond the longest text. The leading
            // blanks must survive the round trip.
            std::snprintf(l.store->pages[p][k].description, kDescriptionMax + 2, "  desc %d.%d\n",
                          p, k);
            std::snprintf(l.store->pages[p][k].contents, kContentsMax + 2, "cmd %d %d $ x\n", p, k);
        }
    std::strcpy(l.store->pages[0][0].description, "\n");  // an entered empty description
    // Exactly 50 characters, the most that contents keep.
    std::strcpy(l.store->pages[3][44].contents,
                "12345678901234567890123456789012345678901234567890\n");
    l.state.lock_flag = 1;
    ASSERT_TRUE(set_codeword(l.state, "secret"));
    l.state.colors = ColorScheme{1, 14, 4, 15};

    const std::string bytes = format(l);
    EXPECT_EQ(count_lines(bytes), 902u);
    EXPECT_EQ(bytes.substr(0, 2), "1\t");
    EXPECT_EQ(bytes.substr(bytes.size() - 11), "\r\n1\t14\t4\t15");

    Loaded back = parse(bytes);
    for (int p = 0; p < kPages; ++p)
        for (int k = 0; k < kKeysPerPage; ++k) {
            // ASSERT stops at the first difference; one shifted line would otherwise report
            // hundreds of keys.
            ASSERT_STREQ(back.store->pages[p][k].description, l.store->pages[p][k].description);
            ASSERT_STREQ(back.store->pages[p][k].contents, l.store->pages[p][k].contents);
        }
    EXPECT_EQ(back.state.lock_flag, 1);
    EXPECT_STREQ(back.state.codeword, l.state.codeword);
    EXPECT_TRUE(codeword_matches(back.state, "secret"));
    EXPECT_EQ(back.state.colors, (ColorScheme{1, 14, 4, 15}));
    EXPECT_EQ(format(back), bytes);
}

TEST(DataFileFormat, KeysAreAddressedByTheirLines) {
    // The places chosen are edges: the first text line, a later key on page 0, the start of page 1
    // and the last contents of all. A page or key counted wrongly would miss one of them.
    const std::string bytes = DataFileBuilder()
                                  .description(0, 0, "line 2")
                                  .description(0, 36, "F1 page 0")
                                  .description(1, 0, "A page 1")
                                  .contents(9, 44, "last contents")
                                  .bytes();
    Loaded l = parse(bytes);
    EXPECT_STREQ(l.store->pages[0][0].description, "line 2\n");
    EXPECT_STREQ(l.store->pages[0][36].description, "F1 page 0\n");
    EXPECT_STREQ(l.store->pages[1][0].description, "A page 1\n");
    EXPECT_STREQ(l.store->pages[9][44].contents, "last contents\n");
}

TEST(DataFileFormat, LongLinesKeepTheirStartAndEveryLaterLineItsKey) {
    // The rest of a long line must be skipped up to its line end, or it would be read as the next
    // line and move the keys after it. The first description has 28 characters: 20 are kept and a
    // line feed still follows them.
    const std::string bytes = DataFileBuilder()
                                  .header("0\t" + std::string(5000, 'h'))
                                  .description(0, 0, std::string(20, 'a') + "TOO LONG")
                                  .description(0, 1, "next")
                                  .contents(0, 0, std::string(50, 'c') + std::string(100000, 'X'))
                                  .contents(0, 1, "after")
                                  .bytes();
    Loaded l = parse(bytes, 4096);
    EXPECT_STREQ(l.store->pages[0][0].description, (std::string(20, 'a') + "\n").c_str());
    EXPECT_STREQ(l.store->pages[0][1].description, "next\n");
    EXPECT_STREQ(l.store->pages[0][0].contents, (std::string(50, 'c') + "\n").c_str());
    EXPECT_STREQ(l.store->pages[0][1].contents, "after\n");
    EXPECT_EQ(l.state.colors, (ColorScheme{7, 0, 0, 7}));
    EXPECT_EQ(count_lines(format(l)), 902u);
}

TEST(DataFileFormat, OddBytesNeitherCrashNorMoveKeys) {
    std::string nul_line = "ab";
    // Added as a single char, because a string literal would end at the NUL and add nothing.
    nul_line += '\0';
    nul_line += "cd";
    const std::string bytes = DataFileBuilder()
                                  .description(0, 0, nul_line)  // NUL bytes are dropped
                                  .description(0, 1, "bare\rcr")
                                  .description(0, 2, "trailing cr\r")
                                  .bytes();
    Loaded l = parse(bytes);
    EXPECT_STREQ(l.store->pages[0][0].description, "abcd\n");
    EXPECT_STREQ(l.store->pages[0][1].description, "bare\rcr\n");
    // One CR before the LF belongs to the line end; the CR in front of it is text and stays.
    EXPECT_STREQ(l.store->pages[0][2].description, "trailing cr\r\n");
    // The bare CR survives a write and a read.
    Loaded back = parse(format(l));
    EXPECT_STREQ(back.store->pages[0][2].description, "trailing cr\r\n");
}

TEST(DataFileFormat, BareLineFeedsEndLinesAndCharacter26EndsTheFile) {
    // "second" is cut off by character 26 before any line end, so it is stored without a line
    // feed, and "third" is never read.
    Loaded l = parse("1\tcw\nfirst\nsecond\x1Athird\n");
    EXPECT_EQ(l.state.lock_flag, 1);
    EXPECT_STREQ(l.state.codeword, "cw");
    EXPECT_STREQ(l.store->pages[0][0].description, "first\n");
    EXPECT_STREQ(l.store->pages[0][1].description, "second");  // last line, no line end
    EXPECT_STREQ(l.store->pages[0][2].description, "");
    EXPECT_EQ(l.state.colors, (ColorScheme{7, 0, 0, 7}));
    const std::string bytes = format(l);
    EXPECT_EQ(count_lines(bytes), 902u);
    // The 21 characters are 6, 7 and 8 for the three lines. Bare line feeds come back as CR LF,
    // and "second" gains the line end it lacked.
    EXPECT_EQ(bytes.substr(0, 21), "1\tcw\r\nfirst\r\nsecond\r\n");
}

struct HeaderCase {
    const char* line;
    int start_flag;
    int flag;
    const char* codeword;
};

TEST(DataFileFormat, HeaderLine) {
    const HeaderCase cases[] = {
        {"0\t", 5, 0, ""},
        {"2\tplain", 0, 2, "plain"},
        {"1", 0, 1, ""},                               // no TAB: no codeword
        {"1\tthirteen-chars!", 0, 1, "thirteen-cha"},  // clear codewords keep 12
        {"x\tjunk", 7, 7, ""},                         // not a number: flag kept
        {"99999999999999\t", 0, 2147483647, ""},       // saturates, still locked
        {"-3\tneg", 0, -3, "neg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Loaded l;
        // The flag starts at another value than the one expected, except where it must be kept: 5
        // turning into 0 proves that the 0 was read.
        l.state.lock_flag = c.start_flag;
        StringSource source(std::string(c.line) + "\r\n");
        parse_data_file(source, *l.store, l.state);
        EXPECT_EQ(l.state.lock_flag, c.flag);
        EXPECT_STREQ(l.state.codeword, c.codeword);
    }
}

TEST(DataFileFormat, HeaderThatIsNotANumberKeepsTheCodewordToo) {
    Loaded l;
    // A codeword has to be there beforehand, since with an empty one keeping and clearing would
    // look alike.
    std::strcpy(l.state.codeword, "kept");
    StringSource source("not a number\tother\r\n");
    parse_data_file(source, *l.store, l.state);
    EXPECT_STREQ(l.state.codeword, "kept");
}

struct ColourCase {
    const char* tail;  // what follows the 900 text lines
    ColorScheme expected;
};

// Two endings differ: if nothing but white space is left, the scheme becomes 7 0 0 7; if a number
// is missing later or something else stands there, the colours not yet read keep their values,
// here the zeros of a fresh state.
TEST(DataFileFormat, ColourLine) {
    const ColourCase cases[] = {
        {"1\t14\t4\t15", {1, 14, 4, 15}},
        {"", {7, 0, 0, 7}},                           // the file ends after line 901
        {"\r\n\r\n  \t", {7, 0, 0, 7}},               // only white space before the end
        {"\r\n\r\n 3 \r\n 5\t6\r\n7", {3, 5, 6, 7}},  // blank lines and blanks skipped
        {"2\t9", {2, 9, 0, 0}},                       // the rest keep their values
        {"abc", {0, 0, 0, 0}},                        // not a number: all four unchanged
        {"4\tx\t5\t5", {4, 0, 0, 0}},                 // reading stops at the first non-number
        {"99\t-1\t8\t300", {99, -1, 8, 300}},         // taken as they stand
        {"99999999999\t1\t1\t1", {2147483647, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tail);
        std::string bytes = "0\t\r\n";
        for (int i = 0; i < 900; ++i) bytes += "\r\n";
        bytes += c.tail;
        EXPECT_EQ(parse(bytes, 3).state.colors, c.expected);
    }
}

TEST(DataFileFormat, ShortFilesKeepWhatTheyDoNotSupply) {
    Loaded l;
    std::strcpy(l.store->pages[5][5].description, "old\n");
    std::strcpy(l.store->pages[5][5].contents, "old contents\n");
    // Unlike the keys, these do not outlast a file that ends before its colours: they become 7 0 0
    // 7.
    l.state.colors = ColorScheme{1, 2, 3, 4};
    StringSource source("1\tcw\r\n");  // only line 1
    parse_data_file(source, *l.store, l.state);
    EXPECT_EQ(l.state.lock_flag, 1);
    EXPECT_STREQ(l.state.codeword, "cw");
    EXPECT_STREQ(l.store->pages[5][5].description, "old\n");
    EXPECT_STREQ(l.store->pages[5][5].contents, "old contents\n");
    EXPECT_EQ(l.state.colors, (ColorScheme{7, 0, 0, 7}));

    Loaded empty;
    empty.state.lock_flag = 3;
    StringSource nothing("");
    parse_data_file(nothing, *empty.store, empty.state);
    EXPECT_EQ(empty.state.lock_flag, 3);
    EXPECT_EQ(empty.state.colors, (ColorScheme{7, 0, 0, 7}));
    // Keys that never got a line are written as empty lines.
    const std::string bytes = format(empty);
    EXPECT_EQ(count_lines(bytes), 902u);
    // A text that is quite empty, without even a line feed, still gets its CR LF; otherwise later
    // keys would move up on the next read.
    EXPECT_EQ(bytes.substr(0, 6), "3\t\r\n\r\n");
}

}  // namespace
}  // namespace hs
