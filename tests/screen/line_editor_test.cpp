/*
 * Runs edit_line over scripted keystrokes and checks the text, cursor, status and screen bytes it
 * produces. The fixture taps the console's output and hooks the backend's key wait, so the
 * Recorder can split the byte stream by keystroke. Two tables replay single edits, one for editing
 * keys and one for recalling earlier answers, and a few separate tests cover buffer bounds,
 * colours and insert mode. The random test works differently: at each wait it feeds the key just
 * taken to an independent Model and compares the screen with it. Before an edit the prompt has to
 * be written, because the field starts where the console's cursor stands.
 */
#include "screen/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/scripted_backend.h"
#include "support/screen_form.h"
#include "support/screens.h"

namespace hs {
namespace {

// The prompt every test writes: the information window starts in column 3,
// so the field's column 0 is screen column 11.
constexpr const char* kPrompt = "PROMPT? ";
constexpr int kFieldStart = 11;
// With 80 columns this is 69: the places take columns 11 to 79, and a cursor behind the last place
// of a full field stands on column 80, still in row 1.
constexpr int kWidestField = kScreenCols - kFieldStart;  // leaves column n on row 1

// The screen as it should be: row 1 as given (in code page 437, as typed),
// every other row blank.
std::string screen_with_row1(const std::string& row1) {
    // Passing the row through glyphs lets a table row hold raw bytes such as a tab or 0xff and
    // still compare equal to the screen's text form.
    return test::with_rows(std::string(kScreenRows, '\n'), {{1, test::glyphs(row1)}});
}

// Records every byte write_char gets, and how many there were when each key
// was awaited, so a test can pick out what the last keys wrote.
struct Recorder : CharTap {
    // Holds everything written since edit() last cleared it, beginning with the underscores and
    // backspaces that draw the empty field.
    std::string bytes;
    // Entry i is the size of bytes when key i, counted from 0, was awaited, so the output of key i
    // starts there. In a field of 10 the opening drawing is 20 bytes, so entry 0 is 20; after
    // typing one letter at the end, entry 1 is 21.
    std::vector<size_t> mark_at_wait;
    // Screen columns, not field places; cursor_before_last_key subtracts kFieldStart.
    std::vector<int> cursor_col_at_wait;
    void tapped_char(uint8_t c) override { bytes += static_cast<char>(c); }
    // Static because the hook is a plain function with an untyped self pointer; self has to be the
    // Recorder that was given to set_wait_hook.
    static void on_wait(void* self, const Console& console) {
        auto* r = static_cast<Recorder*>(self);
        r->mark_at_wait.push_back(r->bytes.size());
        r->cursor_col_at_wait.push_back(console.cursor_col());
    }
};

// Shared setup for the single-edit tests: one console with a prompt in row 1, a recorder attached
// to it, and a destination buffer prefilled so that stray writes show.
class LineEditorTest : public ::testing::Test {
  protected:
    // The tap is in place before the prompt is written, so the prompt's bytes are recorded too;
    // edit() drops them before it starts.
    LineEditorTest() {
        ctx.console.set_tap(&recorder);
        backend.set_wait_hook(&Recorder::on_wait, &recorder);
        write_prompt();
    }

    // Clears the window and leaves the cursor behind the prompt on column 11, where the next field
    // starts. A test that runs a second edit calls this again, or the field would start where the
    // last one left the cursor.
    void write_prompt() {
        ctx.console.select_window(1, 3, 1, 73);
        ctx.console.clear_window();
        ctx.console.write_text(kPrompt);
    }

    // Runs one edit over the keys; the destination starts as "untouched".
    void edit(int n, const char* keys, bool masked = false,
              const EarlierAnswers* earlier = nullptr) {
        // Fills the buffer with a marker byte before the text goes in, so a write past the
        // accepted text's zero can be told from bytes that were left alone.
        std::memset(destination, 0x7e, sizeof destination);
        std::strcpy(destination, "untouched");
        // Emptying all three records makes index 0 mean this edit's first key, which
        // written_from_key relies on when a test edits more than once.
        recorder.bytes.clear();
        recorder.mark_at_wait.clear();
        recorder.cursor_col_at_wait.clear();
        backend.clear_keys();
        // A key string that does not parse ends edit() here, but the calling test goes on, since a
        // fatal assertion returns just from the function it stands in.
        ASSERT_TRUE(backend.push_keys(keys)) << keys;
        edit_line(ctx, n, destination, masked, earlier);
        // Leftover keys mean that Enter or Esc took effect too early, and then the keystroke
        // indexes the tests use would no longer fit the script.
        EXPECT_EQ(backend.keys_left(), 0u) << "the edit ended before its last key";
    }

    // What the keys from the given keystroke on wrote.
    std::string written_from_key(size_t key) const {
        // Uses at() so that an index the edit never reached throws instead of reading beyond the
        // marks. For the keys "abc<Left><Enter>", index 3 gives what Left and Enter wrote, a
        // single backspace.
        return recorder.bytes.substr(recorder.mark_at_wait.at(key));
    }
    // The field place of the screen cursor when the last key was awaited.
    int cursor_before_last_key() const { return recorder.cursor_col_at_wait.back() - kFieldStart; }

    // The backend and the context are large: apart from the fixture, so that
    // the parameter interface of the tables' fixtures stays near its start
    // (UBSan doubts a base that lies more than 1 MB into an object).
    std::unique_ptr<ScriptedBackend> backend_storage = std::make_unique<ScriptedBackend>();
    // The members below depend on their order: the platform is built on this backend and the
    // context on the platform, so each has to be declared after the one it uses.
    ScriptedBackend& backend = *backend_storage;
    Platform platform{backend};
    std::unique_ptr<Context> ctx_storage = std::make_unique<Context>(platform);
    Context& ctx = *ctx_storage;
    Recorder recorder;
    // Larger than the longest text of 499 bytes and its zero, which leaves marker bytes behind it
    // to inspect.
    char destination[600];
};

// Counts through the backend's own parser, so a name such as <Left> is one keystroke.
// "abc<Left><Left>" gives 5, which is also the zero-based index of the first key after that setup.
size_t keystroke_count(const char* keys) {
    ScriptedBackend counter;
    EXPECT_TRUE(counter.push_keys(keys));
    return counter.keys_left();
}

// One row of the key table, seen from outside: a text built by typing
// (setup), the keys under test (ending in Enter or Esc), and what came of it.
struct KeyCase {
    // Becomes the last part of the test's name, so it has to be unique within its table and made
    // of letters and digits.
    const char* name;
    // The field's length in places, passed to edit_line as its limit.
    int n;
    bool masked;
    // Played in the same edit as keys; its output is left out of the comparison with written.
    const char* setup;
    const char* keys;
    InputStatus status;
    // For a cancelled edit this is "untouched", the text that edit() put there beforehand.
    const char* text;     // the destination afterwards
    int cursor;           // the field place of the screen cursor before the last key
    const char* written;  // every byte the keys wrote, backspace as \b
    const char* row1;     // screen row 1 afterwards
};

// GoogleTest finds this overload when it prints a parameter; without it a failing row would be
// shown as raw bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// Joins the fixture with GoogleTest's parameter interface, so each table row runs as its own test
// on a newly built console.
class LineEditorKeyTest : public LineEditorTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(LineEditorKeyTest, ChangesTextCursorAndScreenExactly) {
    const KeyCase& c = GetParam();
    // Setup and tested keys go through one edit, because the text, cursor and insert mode that the
    // setup builds last no longer than that edit.
    const std::string keys = std::string(c.setup) + c.keys;
    edit(c.n, keys.c_str(), c.masked);
    EXPECT_EQ(ctx.input_status, c.status);
    EXPECT_STREQ(destination, c.text);
    EXPECT_EQ(cursor_before_last_key(), c.cursor);
    // Comparing bytes and not just the final screen pins down how the line is redrawn. In
    // InsertInside the cursor stands on b in "abc"; typing x writes "xbc" from place 1 to place 4,
    // then two backspaces bring the cursor to place 2.
    EXPECT_EQ(written_from_key(keystroke_count(c.setup)), std::string(c.written));
    // Compares the whole screen, so a stray character in a row below the field fails the case as
    // well.
    EXPECT_EQ(test::screen_text(ctx.console), screen_with_row1(c.row1));
    // The field leaves the screen cursor in row 1 at every key.
    EXPECT_EQ(ctx.console.cursor_row(), 1);
}

// clang-format off
const KeyCase kKeyCases[] = {
    // Typing, Enter and Esc.
    {"TypeAppends", 10, false, "", "abc<Enter>", kAccepted, "abc", 3, "abc", "  PROMPT? abc_______"},
    {"EnterOnFreshField", 10, false, "", "<Enter>", kAccepted, "", 0, "", "  PROMPT? __________"},
    {"EscLeavesDestination", 10, false, "abc", "<Esc>", kCancelled, "untouched", 3, "", "  PROMPT? abc_______"},
    {"ExtendedEnterAccepts", 10, false, "abc", "<Ext:13>", kAccepted, "abc", 3, "", "  PROMPT? abc_______"},
    {"ExtendedEscCancels", 10, false, "abc", "<Ext:27>", kCancelled, "untouched", 3, "", "  PROMPT? abc_______"},
    {"NavigationLettersAreTyped", 10, false, "", "wGKMORSstu<Enter>", kAccepted, "wGKMORSstu", 10, "wGKMORSstu", "  PROMPT? wGKMORSstu"},
    {"ControlBytesAreTyped", 10, false, "", "<Chr:9><Chr:7><Chr:1><Chr:255><Enter>", kAccepted, "\t\a\x01\xff", 4, "\t\a\x01\xff", "  PROMPT? \t\a\x01\xff______"},
    {"DataFileBreakersIgnored", 10, false, "ab<Left>", "<Chr:10><Chr:26><Chr:3><Enter>", kAccepted, "ab", 1, "", "  PROMPT? ab________"},
    {"UnknownExtendedIgnored", 10, false, "ab<Left>", "<Up><F1><C-PgUp><Ext:0><Ext:95><Enter>", kAccepted, "ab", 1, "", "  PROMPT? ab________"},

    // Cursor moves.
    {"Left", 10, false, "abc", "<Left><Enter>", kAccepted, "abc", 2, "\b", "  PROMPT? abc_______"},
    {"LeftAtStart", 10, false, "abc<Home>", "<Left><Enter>", kAccepted, "abc", 0, "", "  PROMPT? abc_______"},
    {"Right", 10, false, "abc<Home>", "<Right><Enter>", kAccepted, "abc", 1, "a", "  PROMPT? abc_______"},
    {"RightAtEnd", 10, false, "abc", "<Right><Enter>", kAccepted, "abc", 3, "", "  PROMPT? abc_______"},
    {"Home", 10, false, "abc", "<Home><Enter>", kAccepted, "abc", 0, "\b\b\b", "  PROMPT? abc_______"},
    {"HomeAtStart", 10, false, "abc<Home>", "<Home><Enter>", kAccepted, "abc", 0, "", "  PROMPT? abc_______"},
    {"End", 10, false, "abc<Home><Right>", "<End><Enter>", kAccepted, "abc", 3, "bc", "  PROMPT? abc_______"},
    {"EndAtEnd", 10, false, "abc", "<End><Enter>", kAccepted, "abc", 3, "", "  PROMPT? abc_______"},

    // Insert and overwrite.
    {"InsertInside", 10, false, "abc<Home><Right>", "x<Enter>", kAccepted, "axbc", 2, "xbc\b\b", "  PROMPT? axbc______"},
    {"InsWritesNothing", 10, false, "abc<Home>", "<Ins><Enter>", kAccepted, "abc", 0, "", "  PROMPT? abc_______"},
    {"OverwriteInside", 10, false, "abc<Home><Ins>", "x<Enter>", kAccepted, "xbc", 1, "x", "  PROMPT? xbc_______"},
    {"OverwriteAtEndAppends", 10, false, "ab<Ins>", "c<Enter>", kAccepted, "abc", 3, "c", "  PROMPT? abc_______"},
    {"InsTwiceInsertsAgain", 10, false, "abc<Home><Ins>", "<Ins>x<Enter>", kAccepted, "xabc", 1, "xabc\b\b\b", "  PROMPT? xabc______"},
    {"InsertIntoFullText", 3, false, "abc<Left>", "x<Enter>", kAccepted, "abc", 2, "", "  PROMPT? abc"},
    {"TypeAtPlaceN", 3, false, "abc", "x<Enter>", kAccepted, "abc", 3, "", "  PROMPT? abc"},
    {"OverwriteAtPlaceN", 3, false, "abc<Ins>", "x<Enter>", kAccepted, "abc", 3, "", "  PROMPT? abc"},
    {"OverwriteInsideFullText", 3, false, "abc<Home><Ins>", "xy<Enter>", kAccepted, "xyc", 2, "xy", "  PROMPT? xyc"},
    {"InsertFillsLastPlace", 3, false, "ac<Left>", "b<Enter>", kAccepted, "abc", 2, "bc\b", "  PROMPT? abc"},

    // Deleting. Text abc with the cursor on b is the worked example.
    {"DelInside", 10, false, "abc<Left><Left>", "<Del><Enter>", kAccepted, "ac", 1, "c_\b\b", "  PROMPT? ac________"},
    {"DelLastCharacter", 10, false, "abc<Left>", "<Del><Enter>", kAccepted, "ab", 2, "_\b", "  PROMPT? ab________"},
    {"DelAtEnd", 10, false, "abc", "<Del><Enter>", kAccepted, "abc", 3, "", "  PROMPT? abc_______"},
    {"DelInFullText", 3, false, "abc<Home>", "<Del><Enter>", kAccepted, "bc", 0, "bc_\b\b\b", "  PROMPT? bc_"},
    {"BackspaceAtEnd", 10, false, "abc", "<BS><Enter>", kAccepted, "ab", 2, "\b_\b", "  PROMPT? ab________"},
    {"BackspaceInside", 10, false, "abc<Left><Left>", "<BS><Enter>", kAccepted, "bc", 0, "\bbc_\b\b\b", "  PROMPT? bc________"},
    {"BackspaceAtStart", 10, false, "abc<Home>", "<BS><Enter>", kAccepted, "abc", 0, "", "  PROMPT? abc_______"},
    {"ExtendedBackspace", 10, false, "abc", "<Ext:8><Enter>", kAccepted, "ab", 2, "\b_\b", "  PROMPT? ab________"},
    {"BackspaceAtEndOfFullText", 3, false, "abc", "<BS><Enter>", kAccepted, "ab", 2, "\b_\b", "  PROMPT? ab_"},
    {"CtrlEndInside", 10, false, "abcde<Left><Left><Left>", "<C-End><Enter>", kAccepted, "ab", 2, "___\b\b\b", "  PROMPT? ab________"},
    {"CtrlEndAtEnd", 10, false, "abc", "<C-End><Enter>", kAccepted, "abc", 3, "", "  PROMPT? abc_______"},
    {"CtrlEndAtStart", 10, false, "abc<Home>", "<C-End><Enter>", kAccepted, "", 0, "___\b\b\b", "  PROMPT? __________"},
    {"CtrlHomeAtEnd", 10, false, "abc", "<C-Home><Enter>", kAccepted, "", 0, "\b_\b\b_\b\b_\b", "  PROMPT? __________"},
    {"CtrlHomeInside", 10, false, "abcd<Left><Left>", "<C-Home><Enter>", kAccepted, "cd", 0, "\bcd_\b\b\b\bcd_\b\b\b", "  PROMPT? cd________"},
    {"CtrlHomeAtStart", 10, false, "abc<Home>", "<C-Home><Enter>", kAccepted, "abc", 0, "", "  PROMPT? abc_______"},

    // Word moves over "ab cd" from the places that show both phases.
    {"CtrlRightFromWordStart", 10, false, "ab cd<Home>", "<C-Right><Enter>", kAccepted, "ab cd", 2, "ab", "  PROMPT? ab cd_____"},
    {"CtrlRightFromWordEnd", 10, false, "ab cd<Home><Right>", "<C-Right><Enter>", kAccepted, "ab cd", 5, "b cd", "  PROMPT? ab cd_____"},
    {"CtrlRightAtEnd", 10, false, "ab cd", "<C-Right><Enter>", kAccepted, "ab cd", 5, "", "  PROMPT? ab cd_____"},
    {"CtrlLeftFromEnd", 10, false, "ab cd", "<C-Left><Enter>", kAccepted, "ab cd", 2, "\b\b\b", "  PROMPT? ab cd_____"},
    {"CtrlLeftFromWordStart", 10, false, "ab cd<Left><Left>", "<C-Left><Enter>", kAccepted, "ab cd", 0, "\b\b\b", "  PROMPT? ab cd_____"},
    {"CtrlLeftAtStart", 10, false, "ab cd<Home>", "<C-Left><Enter>", kAccepted, "ab cd", 0, "", "  PROMPT? ab cd_____"},
    // Tab, vertical tab and form feed are white space; 160 is not.
    {"CtrlRightOverControlSpace", 10, false, "a<Chr:9><Chr:11><Chr:12>b c<Home>", "<C-Right><Enter>", kAccepted, "a\t\v\fb c", 5, "a\t\v\fb", "  PROMPT? a\t\v\fb c___"},
    {"CtrlLeftStopsAtFormFeed", 10, false, "a<Chr:9><Chr:11><Chr:12>b", "<C-Left><Enter>", kAccepted, "a\t\v\fb", 3, "\b\b", "  PROMPT? a\t\v\fb_____"},
    {"CtrlLeftHighByteIsNoSpace", 10, false, "a<Chr:160>b", "<C-Left><Enter>", kAccepted, "a\xa0" "b", 0, "\b\b\b", "  PROMPT? a\xa0" "b_______"},

    // Masked entry: only typing, Backspace, Ctrl+Home, Enter and Esc act.
    {"MaskedTypesStars", 10, true, "", "ab<Enter>", kAccepted, "ab", 2, "**", "  PROMPT? **________"},
    {"MaskedIgnoresMoves", 10, true, "ab", "<Left><Right><Home><End><Ins><Del><C-Left><C-Right><C-End>c<Enter>", kAccepted, "abc", 3, "*", "  PROMPT? ***_______"},
    {"MaskedBackspace", 10, true, "abc", "<BS><Enter>", kAccepted, "ab", 2, "\b_\b", "  PROMPT? **________"},
    {"MaskedCtrlHome", 10, true, "abc", "<C-Home><Enter>", kAccepted, "", 0, "\b_\b\b_\b\b_\b", "  PROMPT? __________"},
    {"MaskedFull", 3, true, "abc", "d<Enter>", kAccepted, "abc", 3, "", "  PROMPT? ***"},
    {"MaskedEsc", 10, true, "abc", "<Esc>", kCancelled, "untouched", 3, "", "  PROMPT? ***_______"},

    // A field of no places.
    {"NoPlaces", 0, false, "", "ab<Left><BS><Del><C-Home><Enter>", kAccepted, "", 0, "", "  PROMPT?"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(KeyTable, LineEditorKeyTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Earlier answers from a list, the most recent first.
class ListedAnswers : public EarlierAnswers {
  public:
    // Takes the list by value and moves it in, so the answers belong to this object and do not
    // depend on the caller's strings.
    explicit ListedAnswers(std::vector<std::string> answers) : answers_(std::move(answers)) {}
    // Age 0 is the most recent answer, and an age outside the list gives null. The pointer stays
    // valid as long as this object lives, since the list does not change after construction.
    const char* answer(int age) const override {
        return age >= 0 && static_cast<size_t>(age) < answers_.size()
                   ? answers_[static_cast<size_t>(age)].c_str()
                   : nullptr;
    }

  private:
    std::vector<std::string> answers_;
};

// The key table's rows for Up and Down in a field with three earlier
// answers: "new", "middle" and "oldest one", the most recent first.
class LineEditorRecallTest : public LineEditorTest,
                             public ::testing::WithParamInterface<KeyCase> {};

// Differs from the key table's test in handing the editor a list of answers, which has to outlive
// the edit. In DownGoesOneNewer the field shows "middle" with the cursor at 6: Down writes six
// backspaces, "new", three underscores over the rest of the old text, and three backspaces to
// place 3.
TEST_P(LineEditorRecallTest, ChangesTextCursorAndScreenExactly) {
    const KeyCase& c = GetParam();
    const ListedAnswers earlier({"new", "middle", "oldest one"});
    const std::string keys = std::string(c.setup) + c.keys;
    edit(c.n, keys.c_str(), c.masked, &earlier);
    EXPECT_EQ(ctx.input_status, c.status);
    EXPECT_STREQ(destination, c.text);
    EXPECT_EQ(cursor_before_last_key(), c.cursor);
    EXPECT_EQ(written_from_key(keystroke_count(c.setup)), std::string(c.written));
    EXPECT_EQ(test::screen_text(ctx.console), screen_with_row1(c.row1));
}

// clang-format off
const KeyCase kRecallCases[] = {
    {"UpBringsTheNewest", 10, false, "", "<Up><Enter>", kAccepted, "new", 3, "new", "  PROMPT? new_______"},
    {"UpAgainGoesOneOlder", 10, false, "<Up>", "<Up><Enter>", kAccepted, "middle", 6, "\b\b\bmiddle", "  PROMPT? middle____"},
    {"UpAtTheOldestStays", 10, false, "<Up><Up><Up>", "<Up><Enter>", kAccepted, "oldest one", 10, "", "  PROMPT? oldest one"},
    {"DownGoesOneNewer", 10, false, "<Up><Up>", "<Down><Enter>", kAccepted, "new", 3, "\b\b\b\b\b\bnew___\b\b\b", "  PROMPT? new_______"},
    {"DownPastTheNewestEmptiesTheField", 10, false, "<Up>", "<Down><Enter>", kAccepted, "", 0, "\b\b\b___\b\b\b", "  PROMPT? __________"},
    {"DownOnTheEmptyFieldDoesNothing", 10, false, "<Up><Down>", "<Down><Enter>", kAccepted, "", 0, "", "  PROMPT? __________"},
    {"DownOnAFreshFieldDoesNothing", 10, false, "", "<Down><Enter>", kAccepted, "", 0, "", "  PROMPT? __________"},
    {"UpReplacesTypedText", 10, false, "typed text<Left><Left>", "<Up><Enter>", kAccepted, "new", 3, "\b\b\b\b\b\b\b\bnew_______\b\b\b\b\b\b\b", "  PROMPT? new_______"},
    {"TypingGoesOnAtTheEnd", 10, false, "<Up>", "s<Enter>", kAccepted, "news", 4, "s", "  PROMPT? news______"},
    {"RecallTurnsInsertModeOn", 10, false, "<Ins><Up><Home>", "x<Enter>", kAccepted, "xnew", 1, "xnew\b\b\b", "  PROMPT? xnew______"},
    {"UpAfterAnEditGoesOneOlder", 10, false, "<Up>s", "<Up><Enter>", kAccepted, "middle", 6, "\b\b\b\bmiddle", "  PROMPT? middle____"},
    {"ANarrowFieldTakesWhatFits", 4, false, "<Up>", "<Up><Enter>", kAccepted, "midd", 4, "\b\b\bmidd", "  PROMPT? midd"},
    {"EscStillCancels", 10, false, "<Up>", "<Esc>", kCancelled, "untouched", 3, "", "  PROMPT? new_______"},
    {"AMaskedFieldRecallsNothing", 10, true, "", "<Up><Down><Enter>", kAccepted, "", 0, "", "  PROMPT? __________"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(RecallTable, LineEditorRecallTest, ::testing::ValuesIn(kRecallCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LineEditorTest, WithoutEarlierAnswersUpAndDownDoNothing) {
    const ListedAnswers none({});
    // Covers an empty list as well as no list at all. The casts give both entries the same pointer
    // type, without which the braced list has no element type to deduce.
    for (const EarlierAnswers* earlier :
         {static_cast<const EarlierAnswers*>(&none), static_cast<const EarlierAnswers*>(nullptr)}) {
        write_prompt();
        edit(10, "ab<Left><Up><Down><Up><Enter>", false, earlier);
        EXPECT_STREQ(destination, "ab");
        // Keys 0 to 2 are a, b and Left, so index 3 is the first Up; from there on nothing may be
        // written, not even a redraw of the same text.
        EXPECT_EQ(written_from_key(3), "");
        EXPECT_EQ(test::screen_text(ctx.console), screen_with_row1("  PROMPT? ab________"));
    }
}

TEST_F(LineEditorTest, ARecalledAnswerLeavesOutTheBytesNoFieldTakes) {
    // The literals are split after the hex escapes because an escape takes in all hex digits that
    // follow: "\x03b" would be the single byte 0x3b. The answer holds the bytes 3, 10 and 26
    // between its letters, and these are the ones left out.
    const ListedAnswers earlier(
        {std::string("a\x03"
                     "b\nc\x1a"
                     "d")});
    edit(10, "<Up><Enter>", false, &earlier);
    EXPECT_STREQ(destination, "abcd");
    EXPECT_EQ(test::screen_text(ctx.console), screen_with_row1("  PROMPT? abcd______"));
}

TEST_F(LineEditorTest, StartDrawsUnderscoresAndBacksOverThem) {
    edit(5, "<Enter>");
    // The drawing happens before the first key is awaited, and Enter adds nothing to it, so the
    // whole record is five underscores and five backspaces.
    EXPECT_EQ(recorder.bytes, "_____\b\b\b\b\b");
    EXPECT_EQ(recorder.cursor_col_at_wait.at(0), kFieldStart);
    EXPECT_EQ(test::screen_text(ctx.console), screen_with_row1("  PROMPT? _____"));

    write_prompt();
    // A field of no places draws nothing, leaves the cursor where the prompt ended, and still
    // accepts an empty text.
    edit(0, "<Enter>");
    EXPECT_EQ(recorder.bytes, "");
    EXPECT_EQ(recorder.cursor_col_at_wait.at(0), kFieldStart);
    EXPECT_STREQ(destination, "");
}

TEST_F(LineEditorTest, EveryEditStartsInInsertMode) {
    // Leaves the first edit in overwrite mode. Were the mode kept, x typed on the a of "abc" in
    // the second edit would give "xbc" and not "xabc".
    edit(10, "ab<Home><Ins><Enter>");
    write_prompt();
    edit(10, "abc<Home>x<Enter>");
    EXPECT_STREQ(destination, "xabc");
}

TEST_F(LineEditorTest, AcceptWritesTextAndZeroOnly) {
    edit(10, "abc<Enter>");
    // "untouched" was there before: its tail past the new zero stays.
    EXPECT_EQ(std::string(destination, 11), std::string("abc\0uched\0\x7e", 11));
}

TEST_F(LineEditorTest, KeepsColoursAndCursorVisibility) {
    ctx.console.select_background_color(1);
    ctx.console.select_text_color(14);
    // Repaints the window in the new colours, which cover columns 3 to 73; column 74 lies outside
    // and keeps the old ones, as the last colour check expects.
    write_prompt();
    ctx.console.hide_cursor();
    // Goes through typing, deleting inside, a word move, Backspace and clearing to the left, so
    // the ways of redrawing get a chance to disturb the colours. The text runs from "abcdef" over
    // "bcdef" and "bcde" to empty.
    edit(10, "abcdef<Home><Del><C-Right><BS><C-Home><Enter>");
    for (int col = 3; col <= 73; ++col)
        EXPECT_EQ(ctx.console.cell(1, col).attr, make_attr(1, 14)) << "column " << col;
    EXPECT_EQ(ctx.console.cell(1, 74).attr, make_attr(0, 7));
    EXPECT_FALSE(ctx.console.cursor_visible());
}

TEST_F(LineEditorTest, WorkingCopyHoldsTheLongestText) {
    // 499 places run past the end of row 1, which no prompt does; what
    // counts here is that the text goes through whole and nothing more.
    ctx.console.select_window(1, 1, 25, 80);
    // Puts the cursor in the window's corner, so that the 499 places fit on the screen: six full
    // rows of 80 and 19 more.
    ctx.console.clear_window();
    // Types one x more than the field has places; the last one has to be refused.
    edit(kEditMax, (std::string(kEditMax + 1, 'x') + "<Enter>").c_str());
    EXPECT_EQ(std::strlen(destination), static_cast<size_t>(kEditMax));
    // The text fills indexes 0 to 498 and its zero index 499, so index 500 is the first byte the
    // editor must leave alone.
    EXPECT_EQ(destination[kEditMax + 1], 0x7e);
}

// An independent account of what the text and cursor should be after each
// key, for checking the screen against.
struct Model {
    Model(int max_length, bool masked_entry) : n(max_length), masked(masked_entry) {}

    int n;
    bool masked;
    // The real text even in masked entry; only field() turns it into stars. Its length stays
    // within 0 to n.
    std::string text;
    // Runs from 0 to length(), where length() means behind the last character.
    int cursor = 0;
    bool insert = true;
    InputStatus status = kEditing;
    std::vector<std::string> earlier;  // the most recent first
    int age = -1;                      // of the answer recalled last; -1 for none

    // strchr also finds the string's closing zero, so a zero byte has to be ruled out separately.
    // Byte 160 is not in the set and counts as part of a word.
    static bool white(char c) { return std::strchr("\t\n\v\f\r ", c) != nullptr && c != 0; }
    int length() const { return static_cast<int>(text.size()); }

    // Applies one keystroke. Enter, Esc and Backspace are handled before plain and extended keys
    // part ways, so the extended codes 13, 27 and 8 act just as the plain ones do, in masked entry
    // too.
    void key(Keystroke k) {
        const bool extended = k.ch == 0;
        const uint8_t code = extended ? k.scan : k.ch;
        if (code == 27) return void(status = kCancelled);
        if (code == 13) return void(status = kAccepted);
        if (code == 8) {
            if (cursor > 0) text.erase(static_cast<size_t>(--cursor), 1);
            return;
        }
        // Plain bytes have to leave here, because letters share their numbers with the scan codes
        // below: 'K' is 75, which as a scan code is Left. Bytes 3, 10 and 26 are dropped without
        // moving the cursor.
        if (!extended) {
            if (code != 3 && code != 10 && code != 26) type(static_cast<char>(code));
            return;
        }
        // Of the extended keys still to come, masked entry honours just 119, which clears to the
        // left; recall is shut out here as well.
        if (masked && code != 119) return;
        switch (code) {
            case 75:
                cursor = std::max(cursor - 1, 0);
                break;
            case 77:
                cursor = std::min(cursor + 1, length());
                break;
            case 71:
                cursor = 0;
                break;
            case 79:
                cursor = length();
                break;
            case 82:
                insert = !insert;
                break;
            case 83:
                if (cursor < length()) text.erase(static_cast<size_t>(cursor), 1);
                break;
            case 117:
                text.resize(static_cast<size_t>(cursor));
                break;
            // Removes what stands before the cursor and keeps the rest: "abcd" with the cursor at
            // 2 becomes "cd" with the cursor at 0.
            case 119:
                text.erase(0, static_cast<size_t>(cursor));
                cursor = 0;
                break;
            // Moves right at least one place, passes any white space, then the word after it, and
            // stops on the next white space or at the end. In "ab cd", place 0 leads to 2, but
            // place 1 leads to 5: the first step lands on the space, so the word "cd" is still to
            // be passed.
            case 116:
                for (bool in_space = true; cursor < length();) {
                    ++cursor;
                    if (cursor == length()) break;
                    const bool ws = white(text[static_cast<size_t>(cursor)]);
                    if (in_space && !ws)
                        in_space = false;
                    else if (!in_space && ws)
                        break;
                }
                break;
            // The same two phases to the left, stopping on the white space before a word and not
            // on its first letter. In "ab cd", place 5 leads to 2, and place 3 leads to 0.
            case 115:
                for (bool in_space = true; cursor > 0;) {
                    --cursor;
                    if (cursor == 0) break;
                    const bool ws = white(text[static_cast<size_t>(cursor)]);
                    if (in_space && !ws)
                        in_space = false;
                    else if (!in_space && ws)
                        break;
                }
                break;
            // From a fresh field age is -1, so the first Up asks for answer 0, the most recent.
            case 72:
                recall(age + 1);
                break;
            // At age 0 this recalls -1, which empties the field; at -1 there is nothing newer and
            // the text stays as it is.
            case 80:
                if (age >= 0) recall(age - 1);
                break;
            default:
                break;
        }
    }

    // Replaces the text by the answer of the given age, or by nothing for -1. Bytes a field does
    // not take are skipped and the rest is cut at n, so "middle" in a field of 4 becomes "midd".
    // Insert mode comes back on.
    void recall(int to) {
        // Beyond the oldest answer nothing changes, age included, so a Down after several vain Ups
        // still goes one newer at once.
        if (to >= static_cast<int>(earlier.size())) return;
        text.clear();
        if (to >= 0)
            for (const char c : earlier[static_cast<size_t>(to)])
                if (c != 3 && c != 10 && c != 26 && length() < n) text += c;
        cursor = length();
        insert = true;
        age = to;
    }

    // Inside the text a character is inserted or, in overwrite mode, replaces the one at the
    // cursor; at the end both modes append.
    void type(char c) {
        // Behind the last place nothing is taken in either mode. This also bounds the append
        // below: there the cursor equals the length, which is then less than n.
        if (cursor == n) return;
        if (insert && cursor < length()) {
            // Inserting would push the last character out of a full field, so the key is ignored
            // and the cursor stays; overwriting in a full field still works.
            if (length() == n) return;
            text.insert(static_cast<size_t>(cursor), 1, c);
        } else if (cursor < length()) {
            text[static_cast<size_t>(cursor)] = c;
        } else {
            text += c;
        }
        ++cursor;
    }

    // What the field's n cells should show. It relies on the length not exceeding n, as a negative
    // difference would turn into a huge count.
    std::string field() const {
        std::string shown = masked ? std::string(text.size(), '*') : text;
        return shown + std::string(static_cast<size_t>(n - length()), '_');
    }
};

// Feeds the model the key the editor just took and compares the screen with
// it each time the editor waits for the next one.
struct RandomRun {
    // Just a placeholder; the test puts in a new model before each edit.
    Model model{0, false};
    std::vector<Keystroke> keys;
    // Raised once per wait, so after a wait it is the number of keys asked for. When the edit
    // ends, keys[next_key - 1] is the key that ended it.
    size_t next_key = 0;
    std::string outside_field;  // the screen beyond the field, as before the edit

    // The cells of the given rows but those of the field, characters and
    // colours. The field is the only place the editor may write.
    std::string outside_field_rows(const Console& console, int last_row) const {
        // Each cell gives two bytes, character and colour, so a row is 2 * kScreenCols long;
        // check() counts on this when it cuts row 1 out of the saved screen.
        std::string s;
        for (int row = 1; row <= last_row; ++row) {
            for (int col = 1; col <= kScreenCols; ++col) {
                const bool in_field = row == 1 && col >= kFieldStart && col < kFieldStart + model.n;
                // A field cell's character is masked, as typing changes it, but its colour is
                // still added, so an edit that recolours the field is noticed.
                s += in_field ? '#' : static_cast<char>(console.cell(row, col).ch);
                s += static_cast<char>(console.cell(row, col).attr);
            }
        }
        return s;
    }
    std::string screen_outside_field(const Console& console) const {
        return outside_field_rows(console, kScreenRows);
    }

    static void on_wait(void* self, const Console& console) {
        auto* run = static_cast<RandomRun*>(self);
        // The first wait comes before any key was taken. At each later one the editor has finished
        // the previous key, so the model catches up with that key before the two are compared.
        if (run->next_key > 0) run->model.key(run->keys[run->next_key - 1]);
        ++run->next_key;
        run->check(console);
    }

    void check(const Console& console) {
        // A failed assertion just leaves check(), while the edit runs on and keeps calling the
        // hook; without this test each later key would report the same fault again.
        if (::testing::Test::HasFatalFailure()) return;  // one report per fault
        std::string field;
        for (int i = 0; i < model.n; ++i)
            field += static_cast<char>(console.cell(1, kFieldStart + i).ch);
        ASSERT_EQ(field, model.field()) << "after key " << next_key - 1;
        ASSERT_EQ(console.cursor_row(), 1);
        ASSERT_EQ(console.cursor_col(), kFieldStart + model.cursor) << "after key " << next_key - 1;
        ASSERT_LE(model.length(), model.n);
        // Row 1 at every key; a stray write below it would have moved the
        // cursor off row 1, and the whole screen is compared after the edit.
        ASSERT_EQ(outside_field_rows(console, 1), outside_field.substr(0, 2 * kScreenCols));
    }
};

// Weighted so that texts grow and get edited: 45 in 100 are common characters, 10 any plain byte,
// 7 Backspace, 33 editing keys, 3 any extended code and 2 Enter or Esc.
Keystroke random_key(std::mt19937& rng) {
    static constexpr uint8_t kEditingScans[] = {75,  77,  71,  79, 82, 83, 117,
                                                119, 116, 115, 8,  72, 80};
    static constexpr char kCommon[] = "ab _\t*wGS";
    const int pick = static_cast<int>(rng() % 100);
    // The - 1 leaves out the array's closing zero, which as a character would mark an extended
    // key.
    if (pick < 45) return plain_key(static_cast<uint8_t>(kCommon[rng() % (sizeof kCommon - 1)]));
    // Gives 1 to 255; zero is left out for the same reason.
    if (pick < 55) return plain_key(static_cast<uint8_t>(1 + rng() % 255));
    if (pick < 62) return plain_key(8);
    if (pick < 95) return extended_key(kEditingScans[rng() % std::size(kEditingScans)]);
    if (pick < 98) return extended_key(static_cast<uint8_t>(rng() % 256));
    return plain_key(rng() % 2 ? 13 : 27);
}

TEST(LineEditorRandomTest, ScreenFollowsTheTextAfterEveryKey) {
    // A fixed seed repeats the same run. The generator's sequence is set by the C++ standard, and
    // taking remainders avoids the library distributions, whose results may differ between
    // implementations.
    std::mt19937 rng(20240611);
    auto backend_storage = std::make_unique<ScriptedBackend>();
    ScriptedBackend& backend = *backend_storage;
    Platform platform(backend);
    auto ctx_storage = std::make_unique<Context>(platform);
    Context& ctx = *ctx_storage;
    // Earlier answers of every kind: longer than most fields, holding white
    // space for the word moves, bytes a field does not take, and empty.
    const std::vector<std::string> kEarlier = {"ab cd", std::string(60, 'w'), "a\x03z\t", "", "_*"};
    const ListedAnswers earlier(kEarlier);
    RandomRun run;
    backend.set_wait_hook(&RandomRun::on_wait, &run);
    size_t total_keys = 0;

    for (int edit = 0; edit < 300; ++edit) {
        // Two fields in three have 0 to 8 places, so that full and empty fields come up often; the
        // others go up to the widest that stays in row 1.
        const int n =
            rng() % 3 ? static_cast<int>(rng() % 9) : static_cast<int>(rng() % (kWidestField + 1));
        const bool masked = rng() % 4 == 0;
        ctx.console.select_window(1, 3, 1, 73);
        ctx.console.clear_window();
        ctx.console.write_text(kPrompt);

        run.model = Model(n, masked);
        // A masked field recalls nothing, so its model gets no answers, although the editor is
        // handed the list in both cases.
        if (!masked) run.model.earlier = kEarlier;
        run.keys.clear();
        run.next_key = 0;
        // Has to follow both the prompt and the new model: the saved screen includes the prompt,
        // and the model's n decides which cells count as the field.
        run.outside_field = run.screen_outside_field(ctx.console);
        const int count = static_cast<int>(rng() % 60);
        for (int i = 0; i < count; ++i) run.keys.push_back(random_key(rng));
        // Makes sure the edit ends even if none of the random keys ends it.
        run.keys.push_back(plain_key(13));
        // The edit before may have ended on an early Enter or Esc and left keys behind, which
        // would put this script out of step with the model.
        backend.clear_keys();
        for (const Keystroke& k : run.keys) backend.push_key(k);

        char destination[kEditMax + 2];
        std::memset(destination, 0x7e, sizeof destination);
        std::strcpy(destination, "untouched");
        // A copy of the prefilled buffer, to show after an accepted edit that the bytes behind the
        // text's zero are unchanged.
        char before[sizeof destination];
        std::memcpy(before, destination, sizeof destination);
        edit_line(ctx, n, destination, masked, &earlier);
        // Assertions that fail in the wait hook do not end this function by themselves.
        if (HasFatalFailure()) return;
        total_keys += run.next_key;

        // The last key taken is the one that ended the edit.
        run.model.key(run.keys[run.next_key - 1]);
        // Covers all rows, where the check at each key looked at row 1 alone.
        ASSERT_EQ(run.screen_outside_field(ctx.console), run.outside_field);
        ASSERT_EQ(ctx.input_status, run.model.status);
        if (run.model.status == kAccepted) {
            ASSERT_EQ(std::string(destination), run.model.text);
            const size_t used = run.model.text.size() + 1;
            ASSERT_EQ(std::memcmp(destination + used, before + used, sizeof destination - used), 0);
        } else {
            ASSERT_STREQ(destination, "untouched");
        }
    }
    // Guards against a run that passes because its edits ended after a few keys and so compared
    // next to nothing.
    EXPECT_GT(total_keys, 3000u);
}

}  // namespace
}  // namespace hs
