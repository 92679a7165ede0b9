#include "ops/key_programming.h"

#include <cstring>

#include "screen/key_reader.h"
#include "screen/line_editor.h"
#include "screen/main_screen.h"

namespace hs {

namespace {

// Asks for one entry of at most max_length characters on an empty field
// after the prompt. The entry gets its line end whatever the outcome, so
// that an accepted empty field stores a bare line end; the information
// window is cleared once the editor returns. True when it was accepted.
bool ask_entry(Context& ctx, const char* prompt, int max_length, char* entry) {
    ctx.console.write_text(prompt);
    entry[0] = '\0';
    edit_line(ctx, max_length, entry, false);
    const size_t n = std::strlen(entry);
    entry[n] = '\n';
    entry[n + 1] = '\0';
    ctx.console.clear_window();
    return ctx.input_status == kAccepted;
}

}  // namespace

void display_key(Context& ctx) {
    ctx.console.write_text("REDISPLAY WHICH?");
    const KeyCode code = read_key_choice(ctx);
    if (!is_programmable_key(code)) {
        ctx.console.write_text("INVALID KEYPRESS");
        return;
    }
    char contents[kContentsMax + 2];
    text_without_line_end(current_record(ctx.store, ctx.state, code).contents, contents,
                          sizeof contents);
    // The contents go in as an argument, never as the format: a '%' in a
    // command line shows as itself.
    show_message(ctx.console, "CONTENTS OF KEY: %s", contents);
}

void reprogram_key(Context& ctx) {
    ctx.console.write_text("REPROGRAM WHICH?");
    const KeyCode code = read_key_choice(ctx);
    if (!is_programmable_key(code)) {
        ctx.console.write_text("INVALID KEYPRESS");
        return;
    }
    // No page key is read while the key is programmed, so the record picked
    // now stays the one on the page shown.
    KeyRecord& record = current_record(ctx.store, ctx.state, code);

    // Room for the longer field, its line end and the terminator.
    char entry[kContentsMax + 2];
    static_assert(kDescriptionMax + 2 <= sizeof entry);

    // The description is stored as soon as it is accepted, so it stays
    // when the contents are then cancelled.
    if (ask_entry(ctx, "KEY DESCRIPTION? ", kDescriptionMax, entry))
        std::memcpy(record.description, entry, std::strlen(entry) + 1);

    if (ask_entry(ctx, "CONTENTS OF KEY? ", kContentsMax, entry)) {
        std::memcpy(record.contents, entry, std::strlen(entry) + 1);
        ctx.console.write_text("CONTENTS OF KEY UPGRADED");
    } else {
        ctx.console.write_text("CONTENTS OF KEY RETAINED");
    }

    // The key's pane shows its description; it is redrawn whatever the
    // entries gave, and the message above stays on row 1.
    if (is_directory_key(code))
        draw_directory_pane(ctx.console, ctx.store, ctx.state);
    else
        draw_operation_pane(ctx.console, ctx.store, ctx.state);
}

}  // namespace hs
