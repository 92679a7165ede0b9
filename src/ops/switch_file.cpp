// The ' key: offer to store the data in use, ask for the extension of
// another data file, and load it over the store. It asks for the extension
// through the line editor and draws the main screen anew around the load.
#include "ops/switch_file.h"

#include <cstdio>

#include "screen/line_editor.h"
#include "screen/main_screen.h"
#include "store/data_file.h"
#include "store/data_file_name.h"
#include "store/data_file_rescue.h"

namespace hs {

namespace {

// The places of the LOAD WHICH FILE? field: an extension of up to three
// characters (a name may have four, but not through this key).
constexpr int kLoadFieldPlaces = 3;

}  // namespace

void switch_data_file(Context& ctx) {
    Console& con = ctx.console;
    con.write_text("STORE THIS FILE?");
    // One whole key answers: an arrow or a function key is "not y", and
    // nothing of it is left to be typed into the field below.
    const uint8_t answer = ctx.keyboard.read_answer_key().ch;
    if (answer == 'y' || answer == 'Y') {
        plain_screen_in_root(ctx);
        save_data_file(ctx);
        redraw_screen(ctx.console, ctx.store, ctx.state);
        select_information_window(ctx.console);
    }

    con.clear_window();
    show_message(ctx.console, "LOAD WHICH FILE? ");
    char entry[kLoadFieldPlaces + 1] = {};
    edit_line(ctx, kLoadFieldPlaces, entry, false);
    con.clear_window();
    if (ctx.input_status == kCancelled) {
        con.write_text("COMMAND CANCELED");
        return;
    }

    plain_screen_in_root(ctx);
    // "exe" and "com" would name a program, and an extension holding a path
    // separator or naming "." or ".." no plain file in the root: all are
    // refused before anything is loaded, and named as the user typed them.
    if (!extension_allowed(entry)) {
        char shown[kHostFileNameCapacity];
        host_file_name(entry, shown, sizeof shown);
        refuse_extension(ctx, shown);
    }
    data_file_name_for(entry, ctx.state.data_file_name, sizeof ctx.state.data_file_name);
    load_data_file(ctx);

    ctx.state.active_pane = kDirectoryPane;
    ctx.state.directory_page = 0;
    ctx.state.operation_page = 0;
    redraw_screen(ctx.console, ctx.store, ctx.state);
}

}  // namespace hs
