// The text form of a data file: what it looks like, that a data file comes
// back from it byte for byte, and every error it must catch, with its line.
#include "store/text_form.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "store/codeword.h"
#include "store/data_file_format.h"
#include "support/codewords.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/string_source.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::kSecretDigest;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

// What parsing one data file yields. The store sits behind a unique_ptr, so a DataFile can be
// moved out of a function but not copied; test tables that share one hold a reference to it.
struct DataFile {
    std::unique_ptr<KeyStore> store = std::make_unique<KeyStore>();
    InterfaceState state;
};

// Nothing here looks at a result of the parse. An empty or damaged file therefore still gives a
// DataFile, holding whatever the reader left in it, and the tests of odd files rely on that.
DataFile read_data_file(const std::string& bytes) {
    DataFile f;
    test::StringSource source(bytes);
    parse_data_file(source, *f.store, f.state);
    return f;
}

std::string image_of(const KeyStore& store, const InterfaceState& state) {
    // One static buffer serves all calls, and each call overwrites it. The returned string copies
    // out the number of bytes that format_data_file reports, so the length does not depend on a
    // terminator and an earlier result stays valid.
    static char image[kDataFileImageMax];
    return std::string(image, format_data_file(store, state, image, sizeof image));
}

// The name is fixed because it goes into the opening comment of the text. With a varying name, two
// exports of the same keys would differ and the stability check in round_trip would fail.
std::string export_text(const DataFile& f) {
    return format_text_form(*f.store, f.state, "hopper.dat");
}

// Joins the errors in the order they were reported, one "line: message" per row, so a single
// string comparison checks number, order, line and wording. No errors gives the empty string.
std::string errors_text(const std::vector<TextFormError>& errors) {
    std::string out;
    for (const TextFormError& e : errors) out += std::to_string(e.line) + ": " + e.what + "\n";
    return out;
}

// The data file an import of the text writes over the one given: the
// form's keys and colours with the lock it keeps.
std::string imported(const std::string& text, const DataFile& over) {
    const auto form = std::make_unique<TextForm>();
    // The state of the file being written over goes in as well: the parser compares the lock line
    // with it and accepts an out-of-range colour that the file already has. A failed expectation
    // below does not stop the function, so an image is still returned.
    const auto errors = parse_text_form(text, &over.state, *form);
    EXPECT_EQ(errors_text(errors), "") << text;
    // Starting from the old state keeps every field that the form does not carry. The colours, the
    // flag and the codeword are then replaced.
    InterfaceState state = over.state;
    state.colors = form->colors;
    state.lock_flag = form->lock_flag;
    // Copies the whole field, not just the text up to its terminator. The size comes from the
    // state's field, so the form's must be at least as large.
    std::memcpy(state.codeword, form->codeword, sizeof state.codeword);
    return image_of(form->store, state);
}

// Exports a data file and imports the text over it again: what the import
// writes, and the text, which must not change when the written file is
// exported in its turn.
std::string round_trip(const std::string& bytes) {
    const DataFile f = read_data_file(bytes);
    const std::string text = export_text(f);
    const std::string written = imported(text, f);
    // A second export, taken from the written bytes, must equal the first. This does not show that
    // the bytes match the original, so the callers compare the returned image themselves.
    EXPECT_EQ(export_text(read_data_file(written)), text) << "the text is not stable";
    return written;
}

// The lines of a text that are neither comments nor blank.
std::vector<std::string> content_lines(const std::string& text) {
    // Splits at LF and also takes a last line that has none. For "a\n\n#b\nc" the starts are 0, 2,
    // 3 and 6; at 6 no LF is found, so end becomes 7 and start 8, past the size, which ends the
    // loop with "a" and "c". A key line begins with its key's name, so a description that starts
    // with # is not dropped.
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        if (!line.empty() && line[0] != '#') lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

const char* const kFreeSettings =
    "header_background = 7\n"
    "header_foreground = 0\n"
    "option_background = 0\n"
    "option_foreground = 7\n"
    "lock = free\n";

TEST(TextForm, DemoFileReadsAsTextAndComesBackByteForByte) {
    const std::string demo = test::read_file(HS_SOURCE_DIR "/demo/hopper.dat");
    // Stops here when the demo file came back empty. Otherwise the failure would show up later as
    // a confusing mismatch.
    ASSERT_FALSE(demo.empty());
    EXPECT_EQ(round_trip(demo), demo);

    const std::vector<std::string> lines = content_lines(export_text(read_data_file(demo)));
    // Five settings, one section heading and the first three keys. At least nine content lines
    // must exist, or the iterator would run past the end.
    const std::vector<std::string> start(lines.begin(), lines.begin() + 9);
    EXPECT_EQ(start, (std::vector<std::string>{
                         "header_background = 7",
                         "header_foreground = 1",
                         "option_background = 1",
                         "option_foreground = 15",
                         "lock = free",
                         "[directory page 0]",
                         "F1  PROJECTS             | \\projects",
                         "F2  PROJECT NOTES        | \\projects\\notes",
                         "F3  MUSIC                | \\music",
                     }));
    // The first bar ends the description and later ones belong to the contents, so a shell
    // pipeline needs no quotes.
    EXPECT_THAT(lines, Contains("S   DIRECTORY TREE       | find . -maxdepth 3 | sort | less"));
}

TEST(TextForm, KeysAreGroupedByPaneAndPageInOrder) {
    // The arguments are page, key index and text. Indices 0 to 25 are A to Z, 26 to 35 are 0 to 9,
    // and 36 to 44 are F1 to F9. The keys are set out of order on purpose: 26 comes before 25, and
    // page 9 before page 0.
    const std::string bytes = DataFileBuilder()
                                  .description(9, 44, "LAST")
                                  .contents(9, 35, "nine")
                                  .description(0, 26, "ZERO")
                                  .description(0, 25, "ZED")
                                  .contents(3, 36, "\\three")
                                  .bytes();
    const std::vector<std::string> lines = content_lines(export_text(read_data_file(bytes)));
    // Skips the five settings lines. Directory pages come first although their keys have the
    // higher indices, pages without keys get no heading, and a key with empty contents ends at its
    // bar with no blank after it.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 5, lines.end()),
              (std::vector<std::string>{
                  "[directory page 3]",
                  "F1                       | \\three",
                  "[directory page 9]",
                  "F9  LAST                 |",
                  "[operation page 0]",
                  "Z   ZED                  |",
                  "0   ZERO                 |",
                  "[operation page 9]",
                  "9                        | nine",
              }));
    EXPECT_EQ(round_trip(bytes), bytes);
}

// The data file's name, held in code page 437, goes into the text as
// UTF-8 like every other character of it.
TEST(TextForm, TheOpeningCommentNamesTheFileInUtf8) {
    const DataFile f = read_data_file(DataFileBuilder().bytes());
    // In code page 437 the bytes 0x82 and 0x9B are é and ¢. Passing them on unconverted would put
    // invalid UTF-8 into the first line.
    const std::string text = format_text_form(*f.store, f.state, "hopper.\x82\x9B");
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "# hopscotter keys of hopper.\u00E9\u00A2\n");
}

// Key A of page 0 with awkward texts: how its line reads, and that the
// data file comes back byte for byte.
TEST(TextForm, AwkwardKeysReadPlainlyAndComeBackByteForByte) {
    // The longest description and the longest contents a key can hold, used below to show that a
    // full description still leaves one blank before the bar.
    const std::string twenty(20, 'D'), fifty(50, 'c');
    // A text is quoted when it begins or ends with a blank (a no-break space counts), when it
    // begins with a quote, or, for a description, when it contains a bar. Quotes inside a quoted
    // text are doubled, so contents of one quote read as four. Descriptions are padded to 20
    // characters, not bytes; the last one grows from 20 characters to 23 when quoted and pushes
    // its bar to the right.
    struct Case {
        std::string description, contents;  // CP437
        std::string line;                   // UTF-8
    } cases[] = {
        {"  CENTRED  ", "  cd ..  ", "A   \"  CENTRED  \"        | \"  cd ..  \""},
        {" LEFT", "right ", "A   \" LEFT\"              | \"right \""},
        {"IN|OUT", "ls | wc -l", "A   \"IN|OUT\"             | ls | wc -l"},
        {"|", "|", "A   \"|\"                  | |"},
        {"\"QUOTED\"", "\"$\" here", "A   \"\"\"QUOTED\"\"\"         | \"\"\"$\"\" here\""},
        {"SAY \"HI\"", "echo \"hi\"", "A   SAY \"HI\"             | echo \"hi\""},
        {"#=$\\", "C:\\DOS\\ # = $ \\", "A   #=$\\                 | C:\\DOS\\ # = $ \\"},
        {"# NOT A COMMENT", "#!", "A   # NOT A COMMENT      | #!"},
        {"KEY = VALUE", "a=b c==d", "A   KEY = VALUE          | a=b c==d"},
        {"", "C:\\", "A                        | C:\\"},
        {"HEADING", "", "A   HEADING              |"},
        {"\x82t\x82 \x84", "\x94\x81\xE1", "A   été ä                | öüß"},
        {"\xDA\xC4\xC4\xBF", "\xC3\xC4\xC1\xC4\xB4", "A   ┌──┐                 | ├─┴─┤"},
        {"\x01\x09\x0D\x1B\x7F", "\x1F\x1E\x10\x11", "A   ☺○♪←⌂                | ▼▲►◄"},
        {"A\rB", "END\r", "A   A♪B                  | END♪"},
        {"TAB\t", "\tTAB", "A   TAB○                 | ○TAB"},
        {"\xFFNBSP\xFF", "x\xFF", "A   \"\u00A0NBSP\u00A0\"             | \"x\u00A0\""},
        {twenty, fifty, "A   " + twenty + " | " + fifty},
        {"\"" + std::string(19, 'Q'), "\"", "A   \"\"\"" + std::string(19, 'Q') + "\" | \"\"\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string bytes =
            DataFileBuilder().description(0, 0, c.description).contents(0, 0, c.contents).bytes();
        const std::vector<std::string> lines = content_lines(export_text(read_data_file(bytes)));
        // Five settings, the heading of operation page 0 and the one key make seven lines, so the
        // key is at index 6. A different count ends the whole test, since indexing a shorter list
        // would be out of bounds.
        ASSERT_EQ(lines.size(), 7u);
        EXPECT_EQ(lines[6], c.line);
        EXPECT_EQ(round_trip(bytes), bytes);
    }
}

// Every byte a key can hold, 1 to 255 but the line end 10 and the end of
// file 26, in descriptions and contents all over the store.
TEST(TextForm, EveryByteAKeyCanHoldComesBack) {
    std::string all;
    // The counter is an int because an unsigned char would wrap from 255 to 0 and never reach 256.
    // The loop collects 253 bytes.
    for (int b = 1; b < 256; ++b)
        if (b != '\n' && b != 26) all += static_cast<char>(b);
    DataFileBuilder builder;
    // The 253 bytes fill 13 descriptions, the last with 13 bytes. They go to key 0 of pages 0 to 9
    // and then key 1 of pages 0 to 2.
    for (size_t i = 0; i * 20 < all.size(); ++i)
        builder.description(i % 10, i / 10, all.substr(i * 20, 20));
    // Six contents, the last with 3 bytes, run from key 44 of page 9 back to key 39 of page 4.
    // They share no key with the descriptions, so each of these keys has one empty text.
    for (size_t i = 0; i * 50 < all.size(); ++i)
        builder.contents(9 - i % 10, 44 - i, all.substr(i * 50, 50));
    const std::string bytes = builder.bytes();
    EXPECT_EQ(round_trip(bytes), bytes);
    // No control character reaches the text but its own line ends.
    const std::string text = export_text(read_data_file(bytes));
    // The cast matters where char is signed: bytes of multi-byte UTF-8 characters would be
    // negative there and would wrongly count as below 32.
    for (const char c : text)
        EXPECT_FALSE(static_cast<unsigned char>(c) < 32 && c != '\n') << static_cast<int>(c);
}

// Data files that hold what the program never writes itself (only a file
// edited by other means does): what the reader keeps comes back exactly,
// and the import writes the file the program's own save would write.
TEST(TextForm, WhatTheReaderKeepsComesBackAsTheProgramWouldWriteIt) {
    // The NULs inside the description vanish on reading, so it shows as ONE. The array's own size
    // has to give the length below, because building a string from a plain pointer would stop at
    // the first NUL.
    static constexpr char kNulFile[] =
        "0\t\r\nO\0N\0E\r\n\x1A"
        "lost";
    const std::string plain = DataFileBuilder().description(0, 0, "ONE").bytes();
    std::string lf_only = plain;
    // Each pass removes the CR of the first CRLF left, so the text shrinks until find reports
    // none.
    for (size_t p; (p = lf_only.find("\r\n")) != std::string::npos;) lf_only.erase(p, 1);
    // Numbers are kept as read even outside their ranges, except that one too big for an int
    // becomes 2147483647. A colour line that is no number reads as 0, while an empty file gives
    // the default 7 for option_foreground. Overlong lines are cut to 20 and 50 characters.
    struct Case {
        const char* name;
        std::string bytes;
        std::string shows;  // a line of the text
    } cases[] = {
        {"LF line ends", lf_only, "A   ONE                  |"},
        {"a short file whose last text has no line end", "0\t\r\nONE\r\nTWO",
         "B   TWO                  |"},
        {"colours out of their ranges", DataFileBuilder().colours("99\t-1\t8\t16").bytes(),
         "header_foreground = -1"},
        {"huge colour numbers", DataFileBuilder().colours("99999999999\t7\t0\t7").bytes(),
         "header_background = 2147483647"},
        {"a colour line that is not a number", DataFileBuilder().colours("x").bytes(),
         "option_foreground = 0"},
        {"lock flag 2", DataFileBuilder().header(std::string("2\t") + kSecretDigest).bytes(),
         "lock = 2 $y$j9T$7NWWm.G07rUBQFYktDCk90$o.RGxdVtySbCXlZkZeelu/..e6M0xrkLE2gQKn/brz0"},
        {"lock flag -7 without a codeword", DataFileBuilder().header("-7").bytes(), "lock = -7"},
        {"freed, the digest kept",
         DataFileBuilder().header(std::string("0\t") + kSecretDigest).bytes(),
         "lock = free $y$j9T$7NWWm.G07rUBQFYktDCk90$o.RGxdVtySbCXlZkZeelu/..e6M0xrkLE2gQKn/brz0"},
        {"locked", DataFileBuilder().header(std::string("1\t") + kSecretDigest).bytes(),
         "lock = locked $y$j9T$7NWWm.G07rUBQFYktDCk90$o.RGxdVtySbCXlZkZeelu/..e6M0xrkLE2gQKn/brz0"},
        {"a stored codeword field longer than any digest",
         DataFileBuilder()
             .header("1\t" + std::string(kSecretDigest) + std::string(600, 'x'))
             .bytes(),
         "lock = locked " + std::string(kSecretDigest) + std::string(600, 'x')},
        {"a header line that does not begin with a number",
         DataFileBuilder().header("x\tabc").bytes(), "lock = free"},
        {"lines too long for their keys",
         DataFileBuilder()
             .description(0, 0, std::string(30, 'd'))
             .contents(0, 0, std::string(60, 'c'))
             .bytes(),
         "A   dddddddddddddddddddd | cccccccccccccccccccccccccccccccccccccccccccccccccc"},
        {"NUL bytes and a character 26", std::string(kNulFile, sizeof kNulFile - 1),
         "A   ONE                  |"},
        {"an empty file", "", "option_foreground = 7"},
        {"a CR before the line end", DataFileBuilder().description(0, 0, "CR\r").bytes(),
         "A   CR♪                  |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DataFile f = read_data_file(c.bytes);
        const std::vector<std::string> lines = content_lines(export_text(f));
        EXPECT_THAT(lines, Contains(c.shows)) << export_text(f);
        // The comparison is with the image of the parsed file, not with the input bytes. Input
        // such as LF line ends or overlong lines is not reproduced, but what was parsed from it
        // must be.
        EXPECT_EQ(round_trip(c.bytes), image_of(*f.store, f.state));
    }
}

// A codeword in the clear (older files hold one) never shows in the text:
// the text holds its digest, which the import then writes in its place.
TEST(TextForm, ACodewordInTheClearIsShownAndWrittenAsItsDigest) {
    const DataFile f = read_data_file(DataFileBuilder().header("1\tsecret").bytes());
    // Only this copy is sealed. f.state keeps the codeword in the clear, so the import below has
    // to match a digest against a clear codeword.
    InterfaceState shown = f.state;
    ASSERT_TRUE(seal_codeword(shown));
    const std::string text = format_text_form(*f.store, shown, "hopper.dat");
    EXPECT_THAT(text, Not(HasSubstr("secret")));
    EXPECT_THAT(text, HasSubstr(std::string("lock = locked ") + shown.codeword));

    const auto form = std::make_unique<TextForm>();
    EXPECT_EQ(errors_text(parse_text_form(text, &f.state, *form)), "");
    EXPECT_EQ(form->lock_flag, 1);
    // The form must hand back the digest. Returning the data file's own codeword, as it does for
    // one already stored as a digest, would write the clear text again.
    EXPECT_STREQ(form->codeword, shown.codeword);

    // The digest of another codeword is a changed lock line.
    InterfaceState other;
    ASSERT_TRUE(set_codeword(other, "other"));
    // Swaps the word "free" on the fifth line for "locked" and the new digest, leaving the line
    // end in place.
    const std::string changed =
        std::string(kFreeSettings)
            .replace(std::strlen(kFreeSettings) - 5, 4, std::string("locked ") + other.codeword);
    EXPECT_EQ(errors_text(parse_text_form(changed, &f.state, *form)),
              "5: the lock line is not the data file's; lock and free the keys with - inside "
              "hopscotter\n");
}

TEST(TextForm, TheLockLineMustStayAsTheDataFileHasIt) {
    const std::string digest = kSecretDigest;
    // Three starting points: locked with a digest, free with the digest kept, and (below) free
    // with no digest.
    const DataFile locked = read_data_file(DataFileBuilder().header("1\t" + digest).bytes());
    const DataFile freed = read_data_file(DataFileBuilder().header("0\t" + digest).bytes());
    const DataFile plain = read_data_file(DataFileBuilder().bytes());
    const std::string changed =
        "the lock line is not the data file's; lock and free the keys with - inside hopscotter";
    // A lock line that ends in a blank is a template to which the loop adds the digest. Names and
    // words match in any case, and 1 means the same as locked. Dropping the digest counts as a
    // change, and leaving the line out is accepted when the data file is free but not when it is
    // locked.
    struct Case {
        const char* lock_line;  // none when null
        const DataFile& data_file;
        std::string errors;
    } cases[] = {
        {"lock = locked ", locked, ""},
        {"LOCK   =   Locked ", locked, ""},
        {"lock = 1 ", locked, ""},
        {"lock = free", locked, "5: " + changed},
        {"lock = locked", locked, "5: " + changed},
        {"lock = locked $y$j9T$7NWWm.G07rUBQFYktDCk90$o.RGxdVtySbCXlZkZeelu/..e6M0xrkLE2gQKn/brz1",
         locked, "5: " + changed},
        {"lock = 2 ", locked, "5: " + changed},
        {nullptr, locked, "1: the lock line is missing, and the data file is locked; put it back"},
        {"lock = free ", freed, ""},
        {nullptr, freed, ""},
        {"lock = free", plain, ""},
        {nullptr, plain, ""},
        {"lock = locked", plain, "5: " + changed},
        {"lock = open", plain,
         "5: the lock line must read 'lock = free' or 'lock = locked', then the codeword's digest "
         "if there is one\n"},
        {"lock = free \"$y$", plain, "5: a quoted text has no closing quote"},
    };
    for (const Case& c : cases) {
        std::string line = c.lock_line ? c.lock_line : "";
        if (!line.empty() && line.back() == ' ') line += digest;
        SCOPED_TRACE(line);
        std::string text(kFreeSettings, std::strlen(kFreeSettings) - 12);
        if (c.lock_line) text += line + "\n";
        text += "[operation page 0]\nA x | y\n";
        const auto form = std::make_unique<TextForm>();
        std::string expected = c.errors;
        // Most expected texts are written without their line end. It is added here, but not for an
        // empty expectation, which must stay empty to mean no errors.
        if (!expected.empty() && expected.back() != '\n') expected += "\n";
        EXPECT_EQ(errors_text(parse_text_form(text, &c.data_file.state, *form)), expected);
        if (expected.empty()) {
            // Whatever the text says, the data file's own lock is what is written.
            EXPECT_EQ(form->lock_flag, c.data_file.state.lock_flag);
            EXPECT_STREQ(form->codeword, c.data_file.state.codeword);
        }
    }
}

// A data file that does not exist yet takes the text's lock line, and its
// colours must be in their ranges.
TEST(TextForm, ANewDataFileTakesTheTextsLockAndInRangeColours) {
    const auto form = std::make_unique<TextForm>();
    // The lock line comes before a colour here, so the settings need not follow the order in which
    // an export writes them.
    const std::string text = std::string("lock = locked ") + kSecretDigest +
                             "\nheader_background = 1\n[directory page 0]\nF1 HOME | \\\n";
    // A null state stands for a data file that does not exist, so there is no lock to compare with
    // and the text's own is taken.
    EXPECT_EQ(errors_text(parse_text_form(text, nullptr, *form)), "");
    EXPECT_EQ(form->lock_flag, 1);
    EXPECT_STREQ(form->codeword, kSecretDigest);
    EXPECT_EQ(form->colors, (ColorScheme{1, 0, 0, 7}));  // left out: the defaults
    EXPECT_STREQ(form->store.pages[0][36].description, "HOME\n");
    EXPECT_STREQ(form->store.pages[0][36].contents, "\\\n");
    // A key the text does not mention holds a lone line end rather than an empty string, just as
    // the texts that were given are stored with theirs.
    EXPECT_STREQ(form->store.pages[0][0].description, "\n");

    // An out-of-range colour passes when it equals the data file's own value. With 99 in the file,
    // 99 is accepted and 98 is refused; with no file, 99 is refused too.
    const DataFile odd = read_data_file(DataFileBuilder().colours("99\t0\t0\t7").bytes());
    const std::string colours = "header_background = 99\n";
    EXPECT_EQ(errors_text(parse_text_form(colours, &odd.state, *form)), "");
    EXPECT_EQ(errors_text(parse_text_form(colours, nullptr, *form)),
              "1: header_background is 99, outside 0 to 7\n");
    EXPECT_EQ(errors_text(parse_text_form("header_background = 98\n", &odd.state, *form)),
              "1: header_background is 98, outside 0 to 7\n");
}

TEST(TextForm, BrokenLinesAreNamedWithTheirLineAndWhatIsWrong) {
    const DataFile plain = read_data_file(DataFileBuilder().bytes());
    // Six lines, the colours left out (they take their defaults).
    const std::string head = "lock = free\n# 2\n# 3\n# 4\n# 5\n[operation page 0]\n";
    // Lengths count characters and columns count bytes from 1, so the bad byte after "A caf" is in
    // column 6. Key names ignore case, which makes "a" a repeat of A, and a section may be opened
    // again. A heading with a bad page number gives one error and none for the key under it.
    // Parsing goes on after an error, so the last case reports three, in line order.
    struct Case {
        std::string text;  // after head: its first line is line 7
        std::string errors;
    } cases[] = {
        {"A " + std::string(21, 'D') + " | x",
         "7: the description has 21 characters; at most 20 fit"},
        {"A d | " + std::string(51, 'c'), "7: the contents have 51 characters; at most 50 fit"},
        {"A ééééééééééééééééééé─ | x", ""},  // 20 CP437 characters in 41 bytes
        {"A éééééééééééééééééééé─ | x", "7: the description has 21 characters; at most 20 fit"},
        {"A EURO € | x", "7: in the description: '€' (U+20AC) has no CP437 form"},
        {"A ARROW | go → home",
         "7: in the contents: '→' (U+2192) stands for CP437 character 26, "
         "the end of a DOS file, which no key can hold"},
        {"A ◙ | x",
         "7: in the description: '◙' (U+25D9) stands for CP437 character 10, the line "
         "end, which no key can hold"},
        {"A x | \x1A",
         "7: in the contents: character 26, the end of a DOS file, which no key "
         "can hold"},
        {"A caf\xE9 | x", "7: not UTF-8: the byte 0xE9 in column 6"},
        {"AA x | y", "7: unknown key 'AA' (operation keys are A to Z and 0 to 9)"},
        {"F1 x | y", "7: F1 is a directory key: it belongs under [directory page N]"},
        {"[directory page 0]\nF10 x | y", "8: unknown key 'F10' (directory keys are F1 to F9)"},
        {"[directory page 0]\nA x | y",
         "8: A is an operation key: it belongs under [operation page N]"},
        {"[operation page 10]\nA x | y", "7: no page 10 (the pages are 0 to 9)"},
        {"[page 0]",
         "7: unknown section '[page 0]' (the sections are [directory page N] and "
         "[operation page N])"},
        {"[operation page 1",
         "7: unknown section '[operation page 1' (the sections are "
         "[directory page N] and [operation page N])"},
        {"[operation page 1] x",
         "7: unknown section '[operation page 1]' (the sections are "
         "[directory page N] and [operation page N])"},
        {"A x | y\nB y | z\na again | z",
         "9: A of operation page 0 is given twice (first on line 7)"},
        {"[operation page 2]\nA x | y\n[operation page 0]\nA x | y", ""},
        {"list files ls",
         "7: not a key, a section or a setting: a key is written NAME "
         "description | contents"},
        {"A list files", "7: no '|' between the description and the contents"},
        {"A \"list | x", "7: a quoted text has no closing quote"},
        {"A \"list\" files | x", "7: only blanks may stand between a closing quote and the '|'"},
        {"A list | \"x\" y", "7: only blanks may follow a closing quote"},
        {"header_background = 8", "7: header_background is 8, outside 0 to 7"},
        {"option_foreground = 16", "7: option_foreground is 16, outside 0 to 15"},
        {"option_background = -1", "7: option_background is -1, outside 0 to 7"},
        {"header_foreground = blue", "7: header_foreground must be a number from 0 to 15"},
        {"header_foreground 7", "7: no '=' after header_foreground"},
        {"header_background = 7\nheader_background = 7",
         "8: header_background is given twice (first on line 7)"},
        {"lock = free", "7: the lock line is given twice (first on line 1)"},
        {"A € | x\nB ok | fine\nC x | " + std::string(51, 'c') + "\nF9 x | y",
         "7: in the description: '€' (U+20AC) has no CP437 form\n"
         "9: the contents have 51 characters; at most 50 fit\n"
         "10: F9 is a directory key: it belongs under [directory page N]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto form = std::make_unique<TextForm>();
        std::string expected = c.errors;
        if (!expected.empty()) expected += "\n";
        // The head opens operation page 0, so a case that begins with a key needs no heading of
        // its own. The form is new for each case, so no keys carry over from the one before.
        EXPECT_EQ(errors_text(parse_text_form(head + c.text + "\n", &plain.state, *form)),
                  expected);
    }

    // A key before any section.
    const auto form = std::make_unique<TextForm>();
    EXPECT_EQ(errors_text(parse_text_form("# keys\nF1 x | y\n", &plain.state, *form)),
              "2: the key F1 comes before the first section ([directory page N])\n");
}

TEST(TextForm, EditorsLineEndsByteOrderMarksAndAnyCommentAreRead) {
    const DataFile plain = read_data_file(DataFileBuilder().bytes());
    const auto form = std::make_unique<TextForm>();
    // The byte order mark is skipped, CRLF ends a line as LF does, and tabs count as blanks around
    // a name or a text. The lone byte 0xE9 would be an error in a key line but is let through in a
    // comment. The last line is read although it has no line end.
    const std::string text =
        "\xEF\xBB\xBF[operation page 0]\r\n\tA\tTABS\t|\tls\t\r\n# caf\xE9 in Latin-1\nB x | y";
    EXPECT_EQ(errors_text(parse_text_form(text, &plain.state, *form)), "");
    EXPECT_STREQ(form->store.pages[0][0].description, "TABS\n");
    EXPECT_STREQ(form->store.pages[0][0].contents, "ls\n");
    EXPECT_STREQ(form->store.pages[0][1].contents, "y\n");
}

TEST(TextForm, ChangesAreCountedByKey) {
    const DataFile before = read_data_file(DataFileBuilder()
                                               .description(0, 0, "SAME")
                                               .description(0, 1, "OLD")
                                               .contents(0, 2, "gone")
                                               .description(4, 40, "DESC")
                                               .bytes());
    const DataFile after = read_data_file(DataFileBuilder()
                                              .description(0, 0, "SAME")
                                              .description(0, 1, "NEW")
                                              .contents(5, 3, "new")
                                              .description(4, 40, "DESC")
                                              .contents(4, 40, "added contents")
                                              .bytes());
    // The older store goes first; swapped, added and removed would trade places. Key 3 of page 5
    // is added and key 2 of page 0 removed. Key 1 of page 0 has a new description and key 40 of
    // page 4 gains contents, which makes two changed; a key that differs in one of its texts
    // counts once.
    const KeyChanges changes = count_key_changes(*before.store, *after.store);
    EXPECT_EQ(changes.added, 1);
    EXPECT_EQ(changes.changed, 2);
    EXPECT_EQ(changes.removed, 1);

    // A key without its line end (a short file) is the same key with one.
    const DataFile short_file = read_data_file("0\t\r\nSAME");
    const DataFile full = read_data_file(DataFileBuilder().description(0, 0, "SAME").bytes());
    const KeyChanges none = count_key_changes(*short_file.store, *full.store);
    EXPECT_EQ(none.added + none.changed + none.removed, 0);
}

}  // namespace
}  // namespace hs
