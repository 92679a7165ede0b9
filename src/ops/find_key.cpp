/*
 * Treats the keys of both panes as one numbered sequence, so a single position kept in ctx.find is
 * enough to resume a search. A call reads a text, walks the sequence once around from its start
 * and stops at the first match, then turns that pane to the page and redraws it. Cancelling the
 * entry leaves the kept text and position untouched.
 */
#include "ops/find_key.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "screen/line_editor.h"
#include "screen/main_screen.h"
#include "store/ascii.h"

namespace hs {

namespace {

// The keys in the order they are searched: the 90 directory keys, then the
// 360 operation keys, each pane page by page.
constexpr int kDirectoryKeys = kKeysPerPage - kOperationKeys;  // on a page
constexpr int kDirectoryKeysInAll = kPages * kDirectoryKeys;
constexpr int kKeysInAll = kPages * kKeysPerPage;

struct Place {
    int pane;
    int page;
    int key_index;
};

// Position 13 gives directory page 1, F5; position 130, less 90, is 40 and gives operation page 1,
// index 4.
Place place_of(int position) {
    if (position < kDirectoryKeysInAll)
        return {kDirectoryPane, position / kDirectoryKeys,
                kFirstDirectoryKey + position % kDirectoryKeys};
    position -= kDirectoryKeysInAll;
    return {kOperationPane, position / kOperationKeys, position % kOperationKeys};
}

// Whether text holds what, the case of their ASCII letters aside.
bool holds(std::string_view text, std::string_view what) {
    return std::search(text.begin(), text.end(), what.begin(), what.end(), [](char a, char b) {
               return ascii_lower(a) == ascii_lower(b);
           }) != text.end();
}

bool key_holds(const KeyRecord& key, std::string_view what) {
    // The two fields are searched separately, so a match cannot run from one into the other.
    return holds(without_line_end(key.description), what) ||
           holds(without_line_end(key.contents), what);
}

}  // namespace

void find_key(Context& ctx) {
    FindState& find = ctx.find;
    show_message(ctx.console, "FIND? ");
    char entry[kFindTextMax + 1];
    entry[0] = '\0';
    edit_line(ctx, kFindTextMax, entry, false);
    ctx.console.clear_window();
    if (ctx.input_status == kCancelled) {
        ctx.console.write_text("COMMAND CANCELED");
        return;
    }
    // After a miss this is -1 + 1 = 0, the first key; after 449 it is 450, which the remainder
    // below turns into 0.
    int start = find.last_found + 1;
    if (entry[0] != '\0') {
        std::memcpy(find.text, entry, sizeof entry);
        start = 0;
    }
    const std::string_view what = find.text;

    find.last_found = -1;
    // An empty text would match nearly any key, so it skips the loop. When resuming, the key found
    // last is tried last and can be found again.
    for (int i = 0; !what.empty() && i < kKeysInAll; ++i) {
        const int position = (start + i) % kKeysInAll;
        const Place p = place_of(position);
        if (!key_holds(ctx.store.pages[p.page][p.key_index], what)) continue;
        find.last_found = position;
        InterfaceState& s = ctx.state;
        s.active_pane = p.pane;
        if (p.pane == kDirectoryPane) {
            s.directory_page = p.page;
            // Written before the redraw, which leaves a column window current.
            show_message(ctx.console, "FOUND F%d ON DIRECTORY PAGE %d",
                         p.key_index - kFirstDirectoryKey + 1, p.page);
            draw_directory_pane(ctx.console, ctx.store, s);
        } else {
            s.operation_page = p.page;
            show_message(ctx.console, "FOUND %c ON OPERATION PAGE %d", key_character(p.key_index),
                         p.page);
            draw_operation_pane(ctx.console, ctx.store, s);
        }
        draw_page_indicator(ctx.console, s);
        return;
    }
    ctx.console.write_text("NOT FOUND");
}

}  // namespace hs
