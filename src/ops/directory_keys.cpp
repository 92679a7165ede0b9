#include "ops/directory_keys.h"

#include "ops/operation_key.h"
#include "screen/key_reader.h"
#include "screen/main_screen.h"

namespace hs {

namespace {

// The current directory text: drive letter, colon, backslash and at most 48
// more characters, with its terminator.
constexpr int kDirectoryTextSize = 52;

// report_error writes at the screen cursor and ends with a line end that
// reaches row 2, so the whole report area is cleared around it and the
// information window made current again, which puts the cursor at row 1,
// column 3.
void clear_report_area(Context& ctx) {
    select_report_area(ctx.console);
    ctx.console.clear_window();
    select_information_window(ctx.console);
}

}  // namespace

void report_directory(Context& ctx) {
    clear_report_area(ctx);
    char directory[kDirectoryTextSize];
    const bool known = ctx.drives.get_current_directory(directory, sizeof directory);
    clear_report_area(ctx);
    if (known)
        show_message(ctx.console, "DIRECTORY %s", directory);
    else
        ctx.platform.report_error("CANNOT ACCESS SPECIFIED DRIVE");
}

void run_directory_key(Context& ctx, int key_index) {
    char path[kContentsMax + 2];
    text_without_line_end(current_record(ctx.store, ctx.state, key_index).contents, path,
                          sizeof path);
    const bool changed = ctx.drives.change_directory(path);
    if (changed) ctx.hopped = true;
    if (changed && ctx.state.auto_mode == 1) {
        // The key of that character on the operation page shown now.
        run_operation_key(ctx, ctx.state.auto_option_key);
        return;
    }
    clear_report_area(ctx);
    if (!changed) ctx.platform.report_error("CANNOT CHANGE DIRECTORY");
    ctx.platform.pause();  // time to read the error before the report replaces it
    report_directory(ctx);
}

void toggle_auto_mode(Context& ctx) {
    if (ctx.state.auto_mode == 1) {
        ctx.state.auto_mode = 0;
        ctx.console.write_text("AUTO MODE IS OFF");
        return;
    }
    ctx.console.write_text("AUTO OPTION KEY?");
    const KeyCode code = read_key_choice(ctx);
    if (!is_operation_key(code)) {
        // The key is used up here, not dispatched.
        ctx.console.write_text("INVALID KEYPRESS");
        return;
    }
    ctx.state.auto_option_key = code;
    ctx.state.auto_mode = 1;
    show_message(ctx.console, "AUTO OPTION IS %c", key_character(code));
}

void report_mode(Context& ctx) {
    if (ctx.state.auto_mode == 1)
        show_message(ctx.console, "AUTO OPTION IS %c", key_character(ctx.state.auto_option_key));
    else
        ctx.console.write_text("AUTO MODE IS OFF");
    ctx.platform.pause();
    report_directory(ctx);
}

void enter_new_drive(Context& ctx) {
    ctx.console.write_text("ENTER NEW DRIVE>");
    // A drive letter is asked for, not a key: no label on the screen names
    // a drive, so the mouse does nothing here.
    const KeyCode code = read_key(ctx);
    if (code < 0 || code > 25) {
        ctx.console.write_text("INVALID KEYPRESS");
        return;
    }
    // A letter with no drive behind it leaves the current drive as it is;
    // the report then shows that drive's directory.
    if (ctx.drives.is_mapped(code)) ctx.hopped = true;
    ctx.drives.select_drive(code + 1);
    ctx.platform.pause();
    report_directory(ctx);
}

}  // namespace hs
