// The colour change sequence of the / key, through whole program runs: the
// two phases with their steps and wraps, the three messages, the screen in
// the new colours, extended keys as two characters, and the colours' way
// into the data file.
#include "ops/colour_change.h"

#include <gtest/gtest.h>

#include <string>

#include "support/data_file_builder.h"
#include "support/screen_form.h"
#include "support/screens.h"
#include "support/session.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::empty_main_screen;
using test::row1;
using test::row_colours;
using test::screen_with;
using test::Session;
using test::with_keys;

DataFileBuilder sample_builder() {
    return DataFileBuilder()
        .description(0, 36, "HOME")
        .contents(0, 36, "\\")
        .description(0, 0, "LIST FILES")
        .contents(0, 0, "ls -l")
        .description(0, 23, "KEY X")
        .contents(0, 23, "echo x")
        .colours("7\t0\t0\t7");
}

const std::string kSample = sample_builder().bytes();

const std::string kMainScreen =
    with_keys(empty_main_screen(), {{"F1", "HOME"}, {"A", "LIST FILES"}, {"X", "KEY X"}});

const std::string kHeaderPrompt =
    "CHANGING HEADER COLORS: COMMA FOR BACKGROUND, PERIOD FOR FOREGROUND";
const std::string kOptionPrompt =
    "CHANGING OPTION COLORS: COMMA FOR BACKGROUND, PERIOD FOR FOREGROUND";
const std::string kComplete = "INTERFACE HEADER AND OPTION COLOR-CHANGING SEQUENCE IS NOW COMPLETE";
// The title row 1 shows while the sequence runs, as a redraw leaves it.
const std::string kStepTitle =
    "PRESS ANY KEY EXCEPT COMMA AND PERIOD FOR NEXT STEP IN THIS PROCESS";

struct ColourCase {
    std::string keys;
    ColorScheme colours;  // header background, header text, option background, option text
    int active;           // color_change_active afterwards
    std::string message;  // what row 1 shows
    const char* row1_colours;
    const char* row3_colours;  // a header bar
    const char* row9_colours;  // operation key labels and descriptions
};

TEST(ColourChange, CommaAndPeriodStepEachPhaseAndAnyOtherKeyEndsIt) {
    const ColourCase cases[] = {
        // The phases and their prompts, with nothing stepped.
        {"/", {7, 0, 0, 7}, 1, kHeaderPrompt, "07x80", "70x80", "07x80"},
        {"/x", {7, 0, 0, 7}, 1, kOptionPrompt, "07x80", "70x80", "07x80"},
        {"/xx", {7, 0, 0, 7}, 0, kComplete, "07x80", "70x80", "07x80"},
        // Header phase: the comma steps the background, the period the text.
        {"/,", {0, 0, 0, 7}, 1, kStepTitle, "07x80", "00x80", "07x80"},
        {"/.", {7, 1, 0, 7}, 1, kStepTitle, "07x80", "71x80", "07x80"},
        {"/..,", {0, 2, 0, 7}, 1, kStepTitle, "07x80", "02x80", "07x80"},
        {"/,x", {0, 0, 0, 7}, 1, kOptionPrompt, "07x80", "00x80", "07x80"},
        {"/.xx", {7, 1, 0, 7}, 0, kComplete, "07x80", "71x80", "07x80"},
        // Eight commas bring a background back, sixteen periods a text
        // colour; 7 and 15 wrap to 0.
        {"/" + std::string(8, ','), {7, 0, 0, 7}, 1, kStepTitle, "07x80", "70x80", "07x80"},
        {"/" + std::string(15, '.'), {7, 15, 0, 7}, 1, kStepTitle, "07x80", "7Fx80", "07x80"},
        {"/" + std::string(16, '.'), {7, 0, 0, 7}, 1, kStepTitle, "07x80", "70x80", "07x80"},
        // Option phase: the same keys on the other pair, which the whole
        // screen but the header bars takes.
        {"/x,", {7, 0, 1, 7}, 1, kStepTitle, "17x80", "70x80", "17x80"},
        {"/x.", {7, 0, 0, 8}, 1, kStepTitle, "08x80", "70x80", "08x80"},
        {"/x,x", {7, 0, 1, 7}, 0, kComplete, "17x80", "70x80", "17x80"},
        {"/x" + std::string(7, ','), {7, 0, 7, 7}, 1, kStepTitle, "77x80", "70x80", "77x80"},
        {"/x" + std::string(8, ','), {7, 0, 0, 7}, 1, kStepTitle, "07x80", "70x80", "07x80"},
        {"/x" + std::string(9, '.') + "x", {7, 0, 0, 0}, 0, kComplete, "00x80", "70x80", "00x80"},
        {"/,.x,.x", {0, 1, 1, 8}, 0, kComplete, "18x80", "01x80", "18x80"},
        // The key that ends a phase does nothing else: no leaving, no key run.
        {"/<Esc><Tab>", {7, 0, 0, 7}, 0, kComplete, "07x80", "70x80", "07x80"},
        {"/xa", {7, 0, 0, 7}, 0, kComplete, "07x80", "70x80", "07x80"},
        {"/<F1>", {7, 0, 0, 7}, 0, kComplete, "07x80", "70x80", "07x80"},
        // An extended key is two characters: its 0 ends the header phase and
        // its scan code is the option phase's first character. Down's 80
        // ends that phase too; Alt+Z's 44 is a comma, Alt+C's 46 a period.
        {"/<Down>", {7, 0, 0, 7}, 0, kComplete, "07x80", "70x80", "07x80"},
        {"/<A-z>", {7, 0, 1, 7}, 1, kStepTitle, "17x80", "70x80", "17x80"},
        {"/<A-z>,x", {7, 0, 2, 7}, 0, kComplete, "27x80", "70x80", "27x80"},
        {"/<A-c>x", {7, 0, 0, 8}, 0, kComplete, "08x80", "70x80", "08x80"},
        {"/.<A-c>", {7, 1, 0, 8}, 1, kStepTitle, "08x80", "71x80", "08x80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s;
        s.write_data_file(kSample);
        s.run(c.keys);
        EXPECT_FALSE(s.ended());
        const InterfaceState& state = s.ctx().state;
        EXPECT_EQ(state.colors, c.colours)
            << state.colors.header_background << " " << state.colors.header_foreground << " "
            << state.colors.option_background << " " << state.colors.option_foreground;
        EXPECT_EQ(state.color_change_active, c.active);
        EXPECT_EQ(s.row(1), row1(c.message));
        const Console& con = s.ctx().console;
        EXPECT_EQ(row_colours(con, 1), c.row1_colours);
        EXPECT_EQ(row_colours(con, 3), c.row3_colours);
        EXPECT_EQ(row_colours(con, 9), c.row9_colours);
        EXPECT_EQ(s.backend().commands_run(), 0u);
        EXPECT_EQ(s.data_file(), kSample);
    }
}

TEST(ColourChange, WithoutAStepOnlyTheThreeMessagesAreDrawnEachOverTheLast) {
    Session s;
    s.write_data_file(kSample);
    s.keep_screens(true);
    s.run("/xx");
    ASSERT_EQ(s.screens().size(), 4u);  // the wait for "/", then one per key
    EXPECT_EQ(s.screens()[0], kMainScreen);
    EXPECT_EQ(s.screens()[1], screen_with(kMainScreen, row1(kHeaderPrompt)));
    EXPECT_EQ(s.screens()[2], screen_with(kMainScreen, row1(kOptionPrompt)));
    EXPECT_EQ(s.screens()[3], screen_with(kMainScreen, row1(kComplete)));
}

TEST(ColourChange, EveryStepRedrawsTheWholeScreenWithTheSameDescriptions) {
    Session s;
    s.write_data_file(kSample);
    s.keep_screens(true);
    s.run("/,.x,x");
    const auto& screens = s.screens();
    ASSERT_EQ(screens.size(), 7u);
    const std::string stepped = screen_with(kMainScreen, row1(kStepTitle));
    EXPECT_EQ(screens[2], stepped);                                        // after ","
    EXPECT_EQ(screens[3], stepped);                                        // after "."
    EXPECT_EQ(screens[4], screen_with(kMainScreen, row1(kOptionPrompt)));  // after "x"
    EXPECT_EQ(screens[5], stepped);                                        // after ","
    EXPECT_EQ(screens[6], screen_with(kMainScreen, row1(kComplete)));      // after "x"
    // Every row of the redrawn screen is in the new colours: header bars in
    // 0 on 1, everything else in 7 on 1.
    const Console& con = s.ctx().console;
    for (int row = 1; row <= 25; ++row) {
        const bool bar = row == 3 || row == 8 || row == 22;
        EXPECT_EQ(row_colours(con, row), bar ? "01x80" : "17x80") << row;
    }
    // The cursor stays hidden, as the first redraw left it.
    EXPECT_FALSE(con.cursor_visible());
    // The next full redraw brings the program's title back.
    Session again;
    again.write_data_file(kSample);
    again.run("/,.x,x;");
    EXPECT_EQ(again.screen(), kMainScreen);
    EXPECT_EQ(row_colours(again.ctx().console, 3), "01x80");
}

TEST(ColourChange, ANumberOutsideItsRangeStepsToZero) {
    const std::string odd = sample_builder().colours("9\t20\t8\t16").bytes();
    Session s;
    s.write_data_file(odd);
    s.run("/,.x,.x");
    EXPECT_EQ(s.ctx().state.colors, (ColorScheme{0, 0, 0, 0}));
    EXPECT_EQ(row_colours(s.ctx().console, 3), "00x80");

    // Below the range too, and at the ends of the numbers a file can hold.
    Session negative;
    negative.write_data_file(sample_builder().colours("-3\t2147483647\t-1\t-2147483648").bytes());
    negative.run("/,.x,.x");
    EXPECT_EQ(negative.ctx().state.colors, (ColorScheme{0, 0, 0, 0}));

    Session untouched;  // without a step the numbers stay as read
    untouched.write_data_file(odd);
    untouched.run("/xx<Tab>");
    ASSERT_TRUE(untouched.ended());
    EXPECT_EQ(untouched.data_file(), odd);
}

TEST(ColourChange, WorksWhileReprogrammingIsLocked) {
    Session s;
    s.write_data_file(sample_builder().header("1\tsecret").bytes());
    s.run("/,xx");
    EXPECT_EQ(s.row(1), row1(kComplete));
    EXPECT_EQ(s.ctx().state.colors, (ColorScheme{0, 0, 0, 7}));
    EXPECT_EQ(s.ctx().state.lock_flag, 1);
}

TEST(ColourChange, TheColoursReachTheFileWithTabAndAreDroppedWithEsc) {
    Session tab;
    tab.write_data_file(kSample);
    tab.run("/,.x,.x<Tab>");
    ASSERT_TRUE(tab.ended());
    EXPECT_EQ(tab.status(), 0);
    EXPECT_EQ(tab.data_file(), sample_builder().colours("0\t1\t1\t8").bytes());

    Session wrapped;
    wrapped.write_data_file(kSample);
    wrapped.run("/" + std::string(15, '.') + "x" + std::string(7, ',') + "x<Tab>");
    ASSERT_TRUE(wrapped.ended());
    EXPECT_EQ(wrapped.data_file(), sample_builder().colours("7\t15\t7\t7").bytes());

    Session esc;
    esc.write_data_file(kSample);
    esc.run("/,.x,.x<Esc>");
    ASSERT_TRUE(esc.ended());
    EXPECT_EQ(esc.status(), 0);
    EXPECT_EQ(esc.data_file(), kSample);
}

}  // namespace
}  // namespace hs
