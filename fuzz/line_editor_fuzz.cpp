// Arbitrary key bytes into the line editor. The first byte picks the field
// (bit 7 masked, the rest modulo 70 the number of places, so that the field
// and the column after it fit on row 1 behind the prompt); every later byte is
// a keystroke, a 0 byte taking the next one as its scan code. Each Enter or
// Esc ends one edit and the next begins on a fresh prompt.
//
// The target sees only what a user sees. Each time the editor waits for a
// key it checks the screen: row 1 holds the prompt, then the field as text
// (stars when masked) followed by underscores only, with the screen cursor on
// the text; nothing outside the field has changed. An accepted text must be
// what the field shows, and a cancelled edit must leave the destination
// alone. A typed '_' would make the end of the text invisible, so the target
// types '-' in its place.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"
#include "platform/scripted_backend.h"
#include "screen/line_editor.h"
#include "store/context.h"

namespace {

constexpr const char* kPrompt = "PROMPT? ";
constexpr int kFieldStart = 11;  // the information window starts in column 3
constexpr int kWidestField = hs::kScreenCols - kFieldStart;
constexpr char kFill = 0x7e;

struct Watch {
    int n = 0;
    bool masked = false;
    hs::Cell before[hs::kScreenRows][hs::kScreenCols];  // the screen as the edit began
    int length = 0;                                     // the text length the field shows
};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "line editor: %s\n", what);
    std::abort();
}

bool in_field(const Watch& w, int row, int col) {
    return row == 1 && col >= kFieldStart && col < kFieldStart + w.n;
}

void check_screen(Watch& w, const hs::Console& console) {
    if (console.cursor_row() != 1) fail("screen cursor left row 1");
    for (int row = 1; row <= hs::kScreenRows; ++row) {
        for (int col = 1; col <= hs::kScreenCols; ++col) {
            const hs::Cell& now = console.cell(row, col);
            const hs::Cell& was = w.before[row - 1][col - 1];
            if (now.attr != was.attr) fail("a colour changed");
            if (!in_field(w, row, col) && now.ch != was.ch) fail("wrote outside the field");
        }
    }
    int length = 0;
    while (length < w.n && console.cell(1, kFieldStart + length).ch != '_') ++length;
    for (int i = length; i < w.n; ++i)
        if (console.cell(1, kFieldStart + i).ch != '_') fail("text after the blanks");
    const int cursor = console.cursor_col() - kFieldStart;
    if (cursor < 0 || cursor > length) fail("screen cursor off the text");
    if (w.masked) {
        for (int i = 0; i < length; ++i)
            if (console.cell(1, kFieldStart + i).ch != '*') fail("masked text shown");
        if (cursor != length) fail("masked cursor not at the end");
    }
    w.length = length;
}

void on_wait(void* data, const hs::Console& console) {
    check_screen(*static_cast<Watch*>(data), console);
}

struct Rig {
    hs::ScriptedBackend backend;
    hs::Platform platform{backend};
    hs::Context ctx{platform};
    Watch watch;
};

void check_outcome(Rig& rig, const char* destination, const char* before) {
    Watch& w = rig.watch;
    const hs::Console& console = rig.ctx.console;
    // Enter and Esc write nothing: the screen is still as at the last wait.
    const int shown = w.length;
    check_screen(w, console);
    if (w.length != shown) fail("Enter or Esc changed the field");

    if (rig.ctx.input_status == hs::kCancelled) {
        if (std::memcmp(destination, before, hs::kEditMax + 2) != 0) fail("Esc touched the text");
        return;
    }
    if (rig.ctx.input_status != hs::kAccepted) fail("edit ended still editing");
    const size_t length = std::strlen(destination);
    if (length != static_cast<size_t>(w.length)) fail("accepted text is not the field's length");
    for (size_t i = 0; i < length; ++i) {
        const uint8_t c = static_cast<uint8_t>(destination[i]);
        if (c == 3 || c == 8 || c == 10 || c == 13 || c == 26 || c == 27)
            fail("a control key went into the text");
        if (!w.masked && console.cell(1, kFieldStart + static_cast<int>(i)).ch != c)
            fail("accepted text differs from the field");
    }
    if (std::memcmp(destination + length + 1, before + length + 1, hs::kEditMax + 1 - length) != 0)
        fail("wrote past the text's zero");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static Rig rig_for_the_run;  // one rig for the whole run: it is large
    Rig* rig = &rig_for_the_run;
    Watch& w = rig->watch;
    hs::Console& console = rig->ctx.console;

    w.n = (data[0] & 0x7f) % (kWidestField + 1);
    w.masked = (data[0] & 0x80) != 0;
    rig->backend.clear_keys();
    rig->backend.set_wait_hook(&on_wait, &w);
    for (size_t i = 1; i < size; ++i) {
        if (data[i] == 0) {
            rig->backend.push_key(hs::extended_key(i + 1 < size ? data[i + 1] : 0));
            ++i;
        } else {
            rig->backend.push_key(hs::plain_key(data[i] == '_' ? '-' : data[i]));
        }
    }
    rig->backend.push_key(hs::plain_key(13));

    console.select_window(1, 1, hs::kScreenRows, hs::kScreenCols);
    console.clear_window();
    while (rig->backend.keys_left() > 0) {
        console.select_window(1, 1, 1, hs::kScreenCols);
        console.clear_window();
        console.select_window(1, 3, 1, 73);
        console.write_text(kPrompt);
        for (int row = 1; row <= hs::kScreenRows; ++row)
            for (int col = 1; col <= hs::kScreenCols; ++col)
                w.before[row - 1][col - 1] = console.cell(row, col);
        w.length = 0;

        char destination[hs::kEditMax + 2];
        std::memset(destination, kFill, sizeof destination);
        destination[0] = 0;  // the callers hand over an empty text
        char before[sizeof destination];
        std::memcpy(before, destination, sizeof destination);
        hs::edit_line(rig->ctx, w.n, destination, w.masked);
        check_outcome(*rig, destination, before);
    }
    return 0;
}
