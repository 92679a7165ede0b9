// The main screen's click targets against the screen it draws: every cell
// of a key's label and of its description window gives that key, a pane's
// header bar gives the key that makes the pane active, the wheel acts over
// each pane, and no other cell gives anything.
#include <gtest/gtest.h>

#include <string>

#include "platform/pc/console.h"
#include "platform/pc/scan_codes.h"
#include "screen/main_screen.h"
#include "store/key_store.h"

namespace hs {
namespace {

std::string text_at(const Console& console, int row, int col, int len) {
    std::string s;
    for (int c = col; c < col + len && c <= kScreenCols; ++c)
        s += static_cast<char>(console.cell(row, c).ch);
    return s;
}

// The key whose label the drawn frame shows at (row, col), read from the
// screen itself: "F1".."F9" or "A)".."9)" standing alone. {0, 0} when there
// is none.
Keystroke label_at(const Console& console, int row, int col) {
    if (col < 2 || col > kScreenCols - 2) return {};
    const std::string around = text_at(console, row, col - 1, 4);
    if (around[0] != ' ' || around[3] != ' ') return {};
    const std::string two = around.substr(1, 2);
    if (two[0] == 'F' && two[1] >= '1' && two[1] <= '9')
        return extended_key(static_cast<uint8_t>(scan::F1 + two[1] - '1'));
    if (two[1] == ')' && ((two[0] >= 'A' && two[0] <= 'Z') || (two[0] >= '0' && two[0] <= '9')))
        return plain_key(static_cast<uint8_t>(two[0]));
    return {};
}

// What a click on the cell should give, from the screen: a label's two
// cells and the 21 columns of the description window two after it.
Keystroke expected_click(const Console& console, int row, int col) {
    for (int start = 1; start <= kScreenCols; ++start) {
        const Keystroke key = label_at(console, row, start);
        if (key == Keystroke{}) continue;
        if (col == start || col == start + 1 || (col >= start + 4 && col <= start + 24)) return key;
    }
    if (text_at(console, row, 1, 18) == "  DIRECTORY KEYS  ") return extended_key(scan::Home);
    if (text_at(console, row, 1, 18) == "  OPERATION KEYS  ") return extended_key(scan::End);
    return {};
}

TEST(MainScreenClickTargets, EveryLabelAndDescriptionAndNothingElse) {
    Console console;
    InterfaceState state;
    draw_frame(console, state);
    ClickTargets targets;
    main_screen_click_targets(state, targets);
    int keys_found = 0;
    for (int row = 1; row <= kScreenRows; ++row)
        for (int col = 1; col <= kScreenCols; ++col) {
            SCOPED_TRACE(std::to_string(row) + "," + std::to_string(col));
            Keystroke got[2];
            const int n = targets.keystrokes_for({MouseEvent::kClick, row, col}, got);
            const Keystroke want = expected_click(console, row, col);
            EXPECT_EQ(n, want == Keystroke{} ? 0 : 1);
            if (n == 1) {
                EXPECT_EQ(got[0], want);
                keys_found += label_at(console, row, col) == want;
            }
        }
    EXPECT_EQ(keys_found, 45);  // the first cell of each label
}

TEST(MainScreenClickTargets, TheWheelActsOverEachPaneWithThatPaneActive) {
    const Keystroke home = extended_key(scan::Home), end = extended_key(scan::End);
    const Keystroke up = extended_key(scan::Up), down = extended_key(scan::Down);
    for (const int active : {kDirectoryPane, kOperationPane}) {
        SCOPED_TRACE(active);
        InterfaceState state;
        state.active_pane = active;
        ClickTargets targets;
        main_screen_click_targets(state, targets);
        for (int row = 1; row <= kScreenRows; ++row)
            for (const MouseEvent::Action action : {MouseEvent::kWheelUp, MouseEvent::kWheelDown}) {
                SCOPED_TRACE(row);
                const Keystroke turn = action == MouseEvent::kWheelUp ? up : down;
                const int pane = row >= 3 && row <= 7    ? kDirectoryPane
                                 : row >= 8 && row <= 21 ? kOperationPane
                                                         : -1;
                for (const int col : {1, 40, 80}) {
                    Keystroke got[2];
                    const int n = targets.keystrokes_for({action, row, col}, got);
                    if (pane < 0) {
                        EXPECT_EQ(n, 0);
                    } else if (pane == active) {
                        ASSERT_EQ(n, 1);
                        EXPECT_EQ(got[0], turn);
                    } else {
                        ASSERT_EQ(n, 2);
                        EXPECT_EQ(got[0], pane == kDirectoryPane ? home : end);
                        EXPECT_EQ(got[1], turn);
                    }
                }
            }
    }
}

}  // namespace
}  // namespace hs
