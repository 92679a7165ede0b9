// The ' key: offer to store the data in use, ask for the extension of
// another data file, and load it over the store.
#include "store/switch_file.h"

#include <cstdio>

#include "screen/line_editor.h"
#include "screen/main_screen.h"
#include "shell/program.h"
#include "store/data_file.h"

namespace hs {

namespace {

constexpr int kExtensionMax = 3;

// What every read or write of the data file starts from: the root of the
// current drive current, light grey on black, the whole screen cleared.
void prepare_for_data_file(Context& ctx) {
    ctx.drives.change_directory("\\");
    ctx.console.select_text_color(7);
    ctx.console.select_background_color(0);
    select_full_screen(ctx);
    ctx.console.clear_window();
}

// ASCII letters only, as the DOS file system folds them.
char lower_case(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

void switch_data_file(Context& ctx) {
    Console& con = ctx.console;
    con.write_text("STORE THIS FILE?");
    const uint8_t answer = ctx.keyboard.read_char();
    if (answer == 'y' || answer == 'Y') {
        prepare_for_data_file(ctx);
        save_data_file(ctx);
        redraw_screen(ctx);
        select_information_window(ctx);
    }

    con.clear_window();
    show_message(ctx, "LOAD WHICH FILE? ");
    char entry[kExtensionMax + 1] = {};
    edit_line(ctx, kExtensionMax, entry, false);
    con.clear_window();
    if (ctx.input_status == kCancelled) {
        con.write_text("COMMAND CANCELED");
        return;
    }

    prepare_for_data_file(ctx);
    if (entry[0] == '\0') {
        std::snprintf(ctx.state.data_file_name, sizeof ctx.state.data_file_name, "hopper.dat");
    } else {
        for (char* c = entry; *c; ++c) *c = lower_case(*c);
        // "exe" and "com" would name a program, and an extension holding a
        // path separator or naming "." or ".." no plain file in the root:
        // all are refused before anything is loaded.
        if (!extension_allowed(entry))
            data_file_failure(ctx, "the data file extension was refused");
        std::snprintf(ctx.state.data_file_name, sizeof ctx.state.data_file_name, "hopper.%s",
                      entry);
    }
    load_data_file(ctx);

    ctx.state.active_pane = kDirectoryPane;
    ctx.state.directory_page = 0;
    ctx.state.operation_page = 0;
    redraw_screen(ctx);
}

}  // namespace hs
