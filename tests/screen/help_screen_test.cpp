// The help screen as the user sees it: the title in the information window,
// six pages in rows 3-22 in the header colours, one plain character per page,
// and the main screen again at the end.
#include "screen/help_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/scripted_backend.h"
#include "screen/help_text.h"
#include "screen/main_screen.h"
#include "support/screen_form.h"

namespace hs {
namespace {

using test::row_text;
using test::screen_text;

struct Snapshot {
    Cell cells[kScreenRows][kScreenCols];
    explicit Snapshot(const Console& console) {
        for (int r = 0; r < kScreenRows; ++r)
            for (int c = 0; c < kScreenCols; ++c) cells[r][c] = console.cell(r + 1, c + 1);
    }
    const Cell& at(int row, int col) const { return cells[row - 1][col - 1]; }
};

// The help page (1-6) whose second line stands in row 4, or 0.
int page_shown(const Console& console) {
    for (int page = 0; page < kHelpPages; ++page) {
        const char* line = help_line(page, 1);
        bool same = true;
        for (int col = 1; col <= kScreenCols && same; ++col)
            same = console.cell(4, col).ch == static_cast<uint8_t>(line[col - 1]);
        if (same) return page + 1;
    }
    return 0;
}

class HelpScreenTest : public testing::Test {
  protected:
    HelpScreenTest() : platform(backend), ctx(platform) {
        ctx.state.colors = ColorScheme{1, 14, 4, 15};
        std::strcpy(ctx.store.pages[0][kFirstDirectoryKey].description, "PROJECTS\n");
        std::strcpy(ctx.store.pages[0][0].description, "LIST FILES\n");
        ctx.state.directory_page = 2;
        ctx.state.operation_page = 7;
        redraw_screen(ctx.console, ctx.store, ctx.state);
        // As the key reader leaves it before the dispatch.
        ctx.console.select_window(1, 3, 1, 73);
        ctx.console.clear_window();
    }

    // Runs the help with the keys given; true when it came to its end.
    bool run(const char* keys) {
        EXPECT_TRUE(backend.push_keys(keys));
        try {
            show_help(ctx);
        } catch (const KeysExhausted&) {
            return false;
        }
        return true;
    }

    ScriptedBackend backend;
    Platform platform;
    Context ctx;
    const uint8_t header = make_attr(1, 14);
    const uint8_t option = make_attr(4, 15);
};

TEST_F(HelpScreenTest, FirstPage) {
    EXPECT_FALSE(run(""));
    EXPECT_EQ(screen_text(ctx.console),
              "  HOPSCOTTER PROGRAMMABLE INTERFACE VERSION 2.4 (ONLINE HELP SECTION)    2 < 7\n"
              "\n"
              "  ────────────────────────────────────────────────────────────────────────────\n"
              "    THE HOPSCOTTER PROGRAMMABLE INTERFACE GIVES FASTER AND MORE FLEXIBLE\n"
              "    ACCESS TO YOUR WORK THAN A GRAPHICAL INTERFACE OR A MENU PROGRAM CAN:\n"
              "    90 WORKING DIRECTORIES AND 360 PRE-PROGRAMMED COMMAND STRINGS, EACH\n"
              "    OF THEM ONE KEYSTROKE AWAY.\n"
              "    NOTE: THE DRIVE THE PROGRAM STARTS ON IS THE DEFAULT DRIVE FOR COMMAND\n"
              "    STRINGS AND FOR THE DATA FILE; THE PROGRAM STARTS AND ENDS IN ITS ROOT.\n"
              "\n"
              "    THE PROGRAMMABLE KEYS: THE DIRECTORY KEYS F1 TO F9 SET THE WORKING\n"
              "    DIRECTORY AS THE CD COMMAND DOES, AND THE OPERATION KEYS A TO Z AND\n"
              "    0 TO 9 HOLD THE COMMANDS TO RUN, TEN PAGES OF EACH. THE ] KEY\n"
              "    PROGRAMS A KEY WITH A DESCRIPTION, WHICH THE MAIN SCREEN SHOWS, AND\n"
              "    ITS CONTENTS. THE RULES FOR THE CONTENTS ARE:\n"
              "\n"
              "    directory keys:  THE FULL PATH NAME WITH SINGLE BACKSLASHES, SUCH AS\n"
              "                     C:\\projects\\notes OR \\music (A SLASH WORKS AS WELL);\n"
              "                     THE DIRECTORY NEEDS NO CD IN FRONT OF IT.\n"
              "    operation keys:  THE STRING AS YOU WOULD TYPE IT AT THE SHELL PROMPT;\n"
              "                     THE REPLACEABLE PARAMETER IS THE $ (SEE PAGE 6).\n"
              "  ────────────────────────────────────────────────────────────────────────────\n"
              "  Esc  exit w/o save   -  lock settings  =  move/copy key   F10  set auto mode\n"
              "  Tab  exit and save   [  display a key  ]  program a key   Ins  set new drive\n"
              "  / \\  color,blanker   ;  escape prompt  '  load new file   Arw  set pane,page\n");
}

TEST_F(HelpScreenTest, LastPage) {
    EXPECT_FALSE(run("abcde"));
    EXPECT_EQ(screen_text(ctx.console),
              "  HOPSCOTTER PROGRAMMABLE INTERFACE VERSION 2.4 (ONLINE HELP SECTION)    2 < 7\n"
              "\n"
              "  ────────────────────────────────────────────────────────────────────────────\n"
              "     $ PARAMETER  THE REPLACEABLE PARAMETER: WHEN A COMMAND STRING HOLDS $\n"
              "                  SIGNS (AT MOST FIVE COUNT), THE INTERFACE PROMPTS FOR AN\n"
              "                  ARGUMENT FOR EACH, WHENEVER THE KEY IS PRESSED OR SERVES\n"
              "                  AS THE AUTO OPTION KEY. WITHOUT $ THE COMMAND RUNS AT\n"
              "                  ONCE, IN NORMAL AND IN AUTO MODE. FOR EXAMPLE, \"less $\"\n"
              "                  ASKS FOR THE FILE TO VIEW; ▲ ▼ RECALL EARLIER ANSWERS.\n"
              "\n"
              "    INS KEY       CHOOSES THE DEFAULT DRIVE, PROMPTING FOR A DRIVE LETTER\n"
              "                  A TO Z; HOPSCOTTER_DRIVE_A TO _Z NAME THE DRIVE FOLDERS.\n"
              "     ? KEY        SHOWS THE RELEASE NUMBER AND THE COMPILE DATE.\n"
              "    CTRL+F KEY    FINDS A KEY BY A TEXT IN IT; ENTER ALONE FINDS THE NEXT.\n"
              "     \\ KEY        BLANKS THE SCREEN UNTIL \\ IS PRESSED AGAIN.\n"
              "\n"
              "    THIS PROGRAM COMES AS IT IS, WITHOUT WARRANTY OF ANY KIND, EXPRESS OR\n"
              "    IMPLIED, OF MERCHANTABILITY OR OF FITNESS FOR A PARTICULAR PURPOSE.\n"
              "    THE WHOLE RISK AS TO ITS QUALITY AND PERFORMANCE IS WITH YOU. CHECK\n"
              "    EVERY COMMAND STRING BEFORE YOU PROGRAM IT, AND KEEP A COPY OF YOUR\n"
              "    DATA FILE. PRESS ANY KEY TO RETURN TO THE MAIN SCREEN.\n"
              "  ────────────────────────────────────────────────────────────────────────────\n"
              "  Esc  exit w/o save   -  lock settings  =  move/copy key   F10  set auto mode\n"
              "  Tab  exit and save   [  display a key  ]  program a key   Ins  set new drive\n"
              "  / \\  color,blanker   ;  escape prompt  '  load new file   Arw  set pane,page\n");
}

TEST_F(HelpScreenTest, ArrowPageShowsTheTriangles) {
    EXPECT_FALSE(run("ab"));
    EXPECT_EQ(row_text(ctx.console, 9),
              "     ▲ KEY        RAISES THE PAGE NUMBER OF THE ACTIVE PANE: THE DIRECTORY");
    EXPECT_EQ(row_text(ctx.console, 19),
              "    ◄ ► KEYS      SWITCH THE PANE THAT ▲ AND ▼ ACT ON: ◄ AND HOME THE");
}

// At every wait: rows 3-22 hold exactly that page's twenty lines in the header
// colours, the window has not scrolled, and the rest of the screen is the main
// screen as the key reader left it, with the help title over row 1.
struct PageCheck {
    const Snapshot* before;
    uint8_t header, option;
    int waits = 0;
    static void hook(void* data, const Console& console) {
        auto* self = static_cast<PageCheck*>(data);
        const int page = self->waits++;
        SCOPED_TRACE(testing::Message() << "page " << page + 1);
        for (int line = 0; line < kHelpPageLines; ++line) {
            const char* text = help_line(page, line);
            const size_t length = std::strlen(text);
            for (int col = 1; col <= kScreenCols; ++col) {
                const Cell& cell = console.cell(3 + line, col);
                const uint8_t want = col <= static_cast<int>(length) ? text[col - 1] : ' ';
                ASSERT_EQ(cell.ch, want) << "row " << 3 + line << " col " << col;
                ASSERT_EQ(cell.attr, self->header) << "row " << 3 + line << " col " << col;
            }
        }
        for (int col = 3; col <= 69; ++col) {
            ASSERT_EQ(console.cell(1, col).ch, static_cast<uint8_t>(kHelpTitle[col - 3]));
            ASSERT_EQ(console.cell(1, col).attr, self->option);
        }
        for (int row : {1, 2, 23, 24, 25})
            for (int col = 1; col <= kScreenCols; ++col) {
                if (row == 1 && col >= 3 && col <= 69) continue;
                ASSERT_EQ(console.cell(row, col).ch, self->before->at(row, col).ch)
                    << "row " << row << " col " << col;
                ASSERT_EQ(console.cell(row, col).attr, self->before->at(row, col).attr)
                    << "row " << row << " col " << col;
            }
        // The closing separator leaves the text position in the last row.
        EXPECT_EQ(console.cursor_row(), 22);
        EXPECT_EQ(console.cursor_col(), 79);
    }
};

TEST_F(HelpScreenTest, EveryPageFillsTheHelpWindowAndNothingElse) {
    const Snapshot before(ctx.console);
    PageCheck check{&before, header, option};
    backend.set_wait_hook(&PageCheck::hook, &check);
    EXPECT_TRUE(run("123456"));
    EXPECT_EQ(check.waits, 6);
}

TEST_F(HelpScreenTest, EscAndTabOnlyTurnPagesAndTheMainScreenComesBack) {
    // The main screen as a full redraw draws it, for comparison.
    ScriptedBackend other_backend;
    Platform other_platform(other_backend);
    Context reference(other_platform);
    reference.store = ctx.store;
    reference.state = ctx.state;
    redraw_screen(reference.console, reference.store, reference.state);
    const Snapshot want(reference.console);

    EXPECT_TRUE(run("<Esc><Tab><Esc>+ <Tab>"));
    EXPECT_EQ(backend.keys_left(), 0u);
    EXPECT_EQ(screen_text(ctx.console), screen_text(reference.console));
    for (int row = 1; row <= kScreenRows; ++row)
        for (int col = 1; col <= kScreenCols; ++col)
            ASSERT_EQ(ctx.console.cell(row, col).attr, want.at(row, col).attr)
                << "row " << row << " col " << col;
    EXPECT_FALSE(ctx.console.cursor_visible());
    EXPECT_EQ(ctx.console.background_color(), 4);
    EXPECT_EQ(ctx.console.text_color(), 15);
}

// An extended key is two characters to the plain read, so it turns two pages;
// at the last page its scan code is left over for the next read.
TEST_F(HelpScreenTest, ExtendedKeyCountsAsTwoCharacters) {
    struct Recorder {
        std::vector<int> pages;
        static void hook(void* data, const Console& console) {
            static_cast<Recorder*>(data)->pages.push_back(page_shown(console));
        }
    };
    const struct {
        const char* keys;
        std::vector<int> pages_at_waits;
        bool finished;
        int left_over;  // -1: the next read waits for a key
    } cases[] = {
        {"<Right>", {1, 3}, false, -1},
        {"abc<Up>", {1, 2, 3, 4, 6}, false, -1},
        {"abcd<F1>", {1, 2, 3, 4, 5}, true, -1},
        {"abcde<Down>", {1, 2, 3, 4, 5, 6}, true, 80},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        ScriptedBackend b;
        Platform p(b);
        Context help(p);
        help.state.colors = ctx.state.colors;
        Recorder recorder;
        b.set_wait_hook(&Recorder::hook, &recorder);
        ASSERT_TRUE(b.push_keys(c.keys));
        bool finished = true;
        try {
            show_help(help);
        } catch (const KeysExhausted&) {
            finished = false;
        }
        EXPECT_EQ(finished, c.finished);
        EXPECT_EQ(recorder.pages, c.pages_at_waits);
        if (!c.finished) continue;
        b.set_wait_hook(nullptr, nullptr);
        if (c.left_over < 0) {
            EXPECT_THROW(help.keyboard.read_char(), KeysExhausted);
        } else {
            EXPECT_EQ(help.keyboard.read_char(), c.left_over);
        }
    }
}

}  // namespace
}  // namespace hs
