#include "screen/main_screen.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "platform/pc/scan_codes.h"

namespace hs {

namespace {

// Two leading blanks start the text at column 3, where the information window begins. Both titles
// end at column 69, short of the page indicator at column 74.
constexpr const char* kTitle =
    "  HOPSCOTTER PROGRAMMABLE INTERFACE VERSION 2.4 (PRESS PLUS FOR HELP)\n";
constexpr const char* kColourChangeTitle =
    "  PRESS ANY KEY EXCEPT COMMA AND PERIOD FOR NEXT STEP IN THIS PROCESS\n";
constexpr const char* kLegend[3] = {
    "  Esc  exit w/o save   -  lock settings  =  move/copy key   F10  set auto mode  ",
    "  Tab  exit and save   [  display a key  ]  program a key   Ins  set new drive  ",
    "  / \\  color,blanker   ;  escape prompt  '  load new file   Arw  set pane,page",
};

constexpr char kLine = static_cast<char>(196);
constexpr char kJoin = static_cast<char>(193);

// The layout of the panes, for drawing and for the mouse: three columns of
// keys, each a label and a column window for the descriptions.
struct PaneLayout {
    // These rows must agree with draw_frame, which does not read them: its order of writing alone
    // puts the bars in rows 3 and 8 and the labels in rows 4-6 and 9-20.
    int heading_row;  // the header bar above the pane
    int top, bottom;  // the column windows' rows (the last one holds no key)
    int first_key;    // the key index of the first column's first key
    int per_column;   // keys in a column
};
constexpr PaneLayout kDirectoryLayout = {3, 4, 7, kFirstDirectoryKey, 3};
constexpr PaneLayout kOperationLayout = {8, 9, 21, 0, 12};
// Column 0-2: where its labels and its column window (21 wide) start.
constexpr int label_left(int column) {
    return 3 + 26 * column;
}
// With the width below, the windows cover columns 7-27, 33-53 and 59-79, to the right of labels at
// 3-4, 29-30 and 55-56.
constexpr int window_left(int column) {
    return 7 + 26 * column;
}
constexpr int kWindowWidth = 21;

using Row = char[kScreenCols + 1];

// The fixed rows of the frame, each exactly 80 characters, laid out once.
struct FrameRows {
    Row blank;
    Row directory_bar, operation_bar, interface_bar;
    Row directory_labels[3];
    Row operation_labels[12];

    FrameRows() {
        std::memset(blank, ' ', kScreenCols);
        blank[kScreenCols] = '\0';
        make_bar(directory_bar, "  DIRECTORY KEYS  ");
        // The joins are set after make_bar, whose line would overwrite them.
        directory_bar[39] = kJoin;  // columns 40 and 70 join the pane borders
        directory_bar[69] = kJoin;
        make_bar(operation_bar, "  OPERATION KEYS  ");
        make_bar(interface_bar, "  INTERFACE KEYS  ");
        for (int i = 0; i < 3; ++i) {
            // The casts are needed because braces do not allow narrowing from int to char. For i =
            // 1 the row reads F2, F5, F8: keys are numbered down each column, as in draw_pane.
            char labels[3][3] = {{'F', char('1' + i)}, {'F', char('4' + i)}, {'F', char('7' + i)}};
            make_labels(directory_labels[i], labels);
        }
        for (int i = 0; i < 12; ++i) {
            char labels[3][3] = {{key_character(i), ')'},
                                 {key_character(12 + i), ')'},
                                 {key_character(24 + i), ')'}};
            make_labels(operation_labels[i], labels);
        }
    }

    static void make_bar(Row row, const char* name) {
        std::memset(row, ' ', kScreenCols);
        row[kScreenCols] = '\0';
        std::memcpy(row, name, std::strlen(name));
        std::memset(row + 18, kLine, 60);  // columns 19-78
    }

    static void make_labels(Row row, const char labels[3][3]) {
        std::memset(row, ' ', kScreenCols);
        row[kScreenCols] = '\0';
        // Copies two characters and not their zero byte, which would end the row early. The - 1
        // turns a screen column into an index.
        for (int c = 0; c < 3; ++c) std::memcpy(row + label_left(c) - 1, labels[c], 2);
    }
};

const FrameRows& frame_rows() {
    static const FrameRows rows;
    return rows;
}

void header_colours(Console& console, const ColorScheme& colours) {
    console.select_background_color(colours.header_background);
    console.select_text_color(colours.header_foreground);
}

void option_colours(Console& console, const ColorScheme& colours) {
    console.select_background_color(colours.option_background);
    console.select_text_color(colours.option_foreground);
}

// Writes the descriptions of a pane, three column windows side by side,
// each cleared first so nothing of a longer description stays behind.
void draw_pane(Console& console, const KeyStore& store, const PaneLayout& pane, int page) {
    // No colours are chosen here: the current ones apply, which after draw_frame are the option
    // colours. Nothing positions the text between two descriptions either, so the step to the next
    // row comes from the stored text itself.
    for (int column = 0; column < 3; ++column) {
        const int left = window_left(column);
        console.select_window(pane.top, left, pane.bottom, left + kWindowWidth - 1);
        console.clear_window();
        for (int k = 0; k < pane.per_column; ++k)
            console.write_text(
                store.pages[page][pane.first_key + column * pane.per_column + k].description);
    }
}

// The keystroke of a programmable key: its character, or its function key.
Keystroke key_of(int key_index) {
    // F1 to F9 have consecutive scan codes, so the distance from the first directory key is
    // enough: the third key of the second column is at distance 1 * 3 + 2 = 5 and gives F6.
    if (key_index >= kFirstDirectoryKey)
        return extended_key(static_cast<uint8_t>(scan::F1 + key_index - kFirstDirectoryKey));
    return plain_key(static_cast<uint8_t>(key_character(key_index)));
}

// A click on a key of the pane, on its label or its description, gives
// that key.
void add_key_targets(const PaneLayout& pane, ClickTargets& targets) {
    for (int column = 0; column < 3; ++column)
        for (int k = 0; k < pane.per_column; ++k) {
            const int row = pane.top + k;
            const Keystroke key = key_of(pane.first_key + column * pane.per_column + k);
            targets.add(MouseEvent::kClick, row, label_left(column), row, label_left(column) + 1,
                        key);
            targets.add(MouseEvent::kClick, row, window_left(column), row,
                        window_left(column) + kWindowWidth - 1, key);
        }
}

// The targets of one pane: its keys, its heading (the key that makes it
// active), and the wheel over all of it.
void add_pane_targets(const PaneLayout& pane, bool active, Keystroke make_active,
                      ClickTargets& targets) {
    add_key_targets(pane, targets);
    targets.add(MouseEvent::kClick, pane.heading_row, 1, pane.heading_row, kScreenCols,
                make_active);
    const Keystroke up = extended_key(scan::Up), down = extended_key(scan::Down);
    if (active) {
        targets.add(MouseEvent::kWheelUp, pane.heading_row, 1, pane.bottom, kScreenCols, up);
        targets.add(MouseEvent::kWheelDown, pane.heading_row, 1, pane.bottom, kScreenCols, down);
    } else {
        targets.add(MouseEvent::kWheelUp, pane.heading_row, 1, pane.bottom, kScreenCols,
                    make_active, up);
        targets.add(MouseEvent::kWheelDown, pane.heading_row, 1, pane.bottom, kScreenCols,
                    make_active, down);
    }
}

}  // namespace

void draw_frame(Console& con, const InterfaceState& state) {
    const FrameRows& rows = frame_rows();
    const ColorScheme& colours = state.colors;
    option_colours(con, colours);
    con.select_whole_screen();
    con.clear_window();
    con.write_text(state.color_change_active == 1 ? kColourChangeTitle : kTitle);
    con.write_text(rows.blank);
    header_colours(con, colours);
    con.write_text(rows.directory_bar);
    option_colours(con, colours);
    for (const Row& row : rows.directory_labels) con.write_text(row);
    con.write_text(rows.blank);
    header_colours(con, colours);
    con.write_text(rows.operation_bar);
    option_colours(con, colours);
    for (const Row& row : rows.operation_labels) con.write_text(row);
    con.write_text(rows.blank);
    header_colours(con, colours);
    con.write_text(rows.interface_bar);
    option_colours(con, colours);
    for (const char* row : kLegend) con.write_text(row);
}

void draw_directory_pane(Console& console, const KeyStore& store, const InterfaceState& state) {
    draw_pane(console, store, kDirectoryLayout, state.directory_page);
}

void draw_operation_pane(Console& console, const KeyStore& store, const InterfaceState& state) {
    draw_pane(console, store, kOperationLayout, state.operation_page);
}

void main_screen_click_targets(const InterfaceState& state, ClickTargets& targets) {
    targets.clear();
    add_pane_targets(kDirectoryLayout, state.active_pane == kDirectoryPane,
                     extended_key(scan::Home), targets);
    add_pane_targets(kOperationLayout, state.active_pane != kDirectoryPane, extended_key(scan::End),
                     targets);
}

void key_click_targets(ClickTargets& targets) {
    targets.clear();
    add_key_targets(kDirectoryLayout, targets);
    add_key_targets(kOperationLayout, targets);
}

void draw_page_indicator(Console& console, const InterfaceState& state) {
    console.select_window(1, 74, 1, 80);
    // In ASCII 60 is '<' and 62 is '>', so an active_pane of 0 or 2 gives an arrow. With pages 0-9
    // the text is five characters long and covers the previous one without a clear.
    show_message(console, "%d %c %d", state.directory_page, 60 + state.active_pane,
                 state.operation_page);
}

// draw_frame has to come first because it clears the whole screen. At the end the narrow indicator
// window is still selected and the cursor hidden.
void redraw_screen(Console& console, const KeyStore& store, const InterfaceState& state) {
    console.hide_cursor();
    draw_frame(console, state);
    draw_directory_pane(console, store, state);
    draw_operation_pane(console, store, state);
    draw_page_indicator(console, state);
}

void show_message(Console& console, const char* format, ...) {
    // Longer text is cut at 149 characters, which still exceeds the 146 cells of the report area
    // (2 rows of 73). As format follows the printf rules, text that may hold a percent sign
    // belongs in an argument for %s.
    char text[150];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    console.write_text(text);
}

void select_information_window(Console& console) {
    console.select_window(1, 3, 1, 73);
}
void select_report_area(Console& console) {
    console.select_window(1, 1, 2, 73);
}

}  // namespace hs
