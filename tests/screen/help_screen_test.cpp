// The help screen as the user sees it: the title in the information window,
// six pages in rows 3-22 in the header colours, one plain character per page,
// and the main screen again at the end.
#include "screen/help_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/scripted_backend.h"
#include "screen/main_screen.h"
#include "support/help_pages.h"
#include "support/screen_form.h"

namespace hs {
namespace {

using test::row_colours;
using test::row_text;
using test::screen_text;

// The colours of rows 1-25.
std::vector<std::string> colours_of(const Console& console) {
    std::vector<std::string> rows;
    for (int row = 1; row <= kScreenRows; ++row) rows.push_back(row_colours(console, row));
    return rows;
}

// The help page (1-6) that rows 3-22 show, or 0.
int page_shown(const Console& console) {
    std::string window;
    for (int row = 3; row <= 22; ++row) window += row_text(console, row) + "\n";
    for (int page = 1; page <= test::kHelpPageCount; ++page)
        if (window == test::help_page(page)) return page;
    return 0;
}

class HelpScreenTest : public testing::Test {
  protected:
    // Header colours 1 on 14, option colours 4 on 15; the pages shown hold
    // no keys.
    HelpScreenTest() : platform(backend), ctx(platform) {
        // Background and text colour of the header, then of the option part. The two pairs differ,
        // so a cell drawn in the wrong pair fails the attribute checks; header and option below
        // hold the same pairs as cell attributes.
        ctx.state.colors = ColorScheme{1, 14, 4, 15};
        std::strcpy(ctx.store.pages[0][kFirstDirectoryKey].description, "PROJECTS\n");
        std::strcpy(ctx.store.pages[0][0].description, "LIST FILES\n");
        // Two different page numbers, so that panes taken for each other would show. They appear
        // as "2 < 7" in row 1, columns 74 to 78, to the right of the information window, and must
        // survive the help title.
        ctx.state.directory_page = 2;
        ctx.state.operation_page = 7;
        redraw_screen(ctx.console, ctx.store, ctx.state);
        // As the key reader leaves it before the dispatch.
        ctx.console.select_window(1, 3, 1, 73);
        // Empties only the information window, columns 3 to 73 of row 1. The rest of the main
        // screen stays, and the tests expect the help to leave the parts outside its own area
        // alone.
        ctx.console.clear_window();
    }

    // Runs the help with the keys given; true when it came to its end.
    bool run(const char* keys) {
        // The keys are all queued before the help starts. When it asks for one more than there
        // are, KeysExhausted ends it in the middle of its wait, and the console keeps the page
        // that was showing. Tests use this to stop at a chosen page: n plain keys leave page n + 1
        // in view, for n up to 5.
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
};

// What the user sees at each wait of the help: the screen, the colours of
// every row and where the text position stands.
struct Waits {
    std::vector<std::string> screens;
    std::vector<std::vector<std::string>> colours;  // rows 1-25
    std::vector<std::pair<int, int>> text_positions;
    static void hook(void* data, const Console& console) {
        auto* self = static_cast<Waits*>(data);
        self->screens.push_back(screen_text(console));
        self->colours.push_back(colours_of(console));
        self->text_positions.push_back({console.cursor_row(), console.cursor_col()});
    }
};

// Each page stands in rows 3-22 in the header colours, over the main screen
// as the key reader left it: the help title in row 1 in the option colours,
// the page indicator, row 2 and the legend unchanged. The closing separator
// leaves the text position in the window's last row, so nothing scrolled.
TEST_F(HelpScreenTest, EveryPageFillsTheHelpWindowAndNothingElse) {
    const std::vector<std::string> before = colours_of(ctx.console);
    Waits waits;
    backend.set_wait_hook(&Waits::hook, &waits);
    EXPECT_TRUE(run("123456"));
    ASSERT_EQ(waits.screens.size(), 6u);
    for (int page = 1; page <= 6; ++page) {
        SCOPED_TRACE(testing::Message() << "page " << page);
        const size_t wait = static_cast<size_t>(page - 1);
        EXPECT_EQ(waits.screens[wait], test::help_screen(page, "2 < 7"));
        const std::vector<std::string>& colours = waits.colours[wait];
        EXPECT_EQ(colours[0], "4Fx80");
        for (int row = 1; row <= kScreenRows; ++row) {
            const size_t r = static_cast<size_t>(row - 1);
            EXPECT_EQ(colours[r], row >= 3 && row <= 22 ? "1Ex80" : before[r]) << "row " << row;
        }
        EXPECT_EQ(waits.text_positions[wait], std::make_pair(22, 79));
    }
}

TEST_F(HelpScreenTest, EscAndTabOnlyTurnPagesAndTheMainScreenComesBack) {
    // The main screen as a full redraw draws it, for comparison.
    ScriptedBackend other_backend;
    Platform other_platform(other_backend);
    Context reference(other_platform);
    reference.store = ctx.store;
    reference.state = ctx.state;
    redraw_screen(reference.console, reference.store, reference.state);

    EXPECT_TRUE(run("<Esc><Tab><Esc>+ <Tab>"));
    EXPECT_EQ(backend.keys_left(), 0u);
    EXPECT_EQ(screen_text(ctx.console), screen_text(reference.console));
    EXPECT_EQ(colours_of(ctx.console), colours_of(reference.console));
    EXPECT_FALSE(ctx.console.cursor_visible());
    EXPECT_EQ(ctx.console.background_color(), 4);
    EXPECT_EQ(ctx.console.text_color(), 15);
}

// An extended key is two characters to the plain read, so it turns two pages;
// at the last page its scan code is left over for the next read.
TEST_F(HelpScreenTest, ExtendedKeyCountsAsTwoCharacters) {
    // Notes the page in view at each wait. A character that is already pending is read without a
    // wait, so the page it turns away from is missing from the list.
    struct Recorder {
        std::vector<int> pages;
        static void hook(void* data, const Console& console) {
            static_cast<Recorder*>(data)->pages.push_back(page_shown(console));
        }
    };
    // For <Right>, the help waits on page 1, takes the zero character and turns to page 2, then
    // takes the scan code at once and turns to page 3, where it waits again: {1, 3}. In the last
    // case the zero ends the help from page 6 and the scan code 80 stays behind.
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
        // Each case has its own backend, platform and context, since a left-over scan code would
        // otherwise be read as the first key of the next case.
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
        // A run that ended for want of keys has nothing left over to look for.
        if (!c.finished) continue;
        // The read that follows is made by the test and not by the help, so it should not be
        // recorded as a page.
        b.set_wait_hook(nullptr, nullptr);
        if (c.left_over < 0) {
            // After <F1> from page 5 both characters are used up: one turned to page 6 and one
            // ended the help. The next read therefore finds nothing and throws.
            EXPECT_THROW(help.keyboard.read_char(), KeysExhausted);
        } else {
            EXPECT_EQ(help.keyboard.read_char(), c.left_over);
        }
    }
}

}  // namespace
}  // namespace hs
