#include "shell/program.h"

#include <cstdio>
#include <cstring>

#include "ops/codeword_lock.h"
#include "ops/colour_change.h"
#include "ops/directory_keys.h"
#include "ops/find_key.h"
#include "ops/key_programming.h"
#include "ops/move_copy.h"
#include "ops/operation_key.h"
#include "ops/switch_file.h"
#include "screen/help_screen.h"
#include "screen/main_screen.h"
#include "store/answer_file.h"
#include "store/data_file.h"
#include "store/data_file_name.h"
#include "store/data_file_rescue.h"

namespace hs {

namespace {

constexpr const char* kReleaseText =
    "RELEASE NUMBER: 2.4A  COMPILE DATE: 30 MAY 1994  COMPILE TIME: 1700";

// Esc and Tab. The shell function follows to where the user stood when the
// key was pressed, before the root is made current; the directory reaches
// it only if the run then ends with 0 (main.cpp). Tab saves; Esc saves
// nothing, but keys changed by mistake can be had back from where it keeps
// them.
[[noreturn]] void leave(Context& ctx, bool save) {
    if (ctx.hopped && ctx.cd_file) ctx.cd_file->keep(ctx.drives.host_current_directory());
    write_unsaved_answers(ctx);
    plain_screen_in_root(ctx);
    if (save) {
        save_data_file(ctx);
        ctx.console.select_whole_screen();
        ctx.console.clear_window();
    } else {
        keep_left_unsaved(ctx);
    }
    ctx.platform.end_program(0);
}

// Turns the active pane's page and leaves the other pane's alone.
Stage page_step(Context& ctx, int step) {
    InterfaceState& s = ctx.state;
    if (s.active_pane == kDirectoryPane) {
        // kPages is added first because the remainder of a negative number is negative in C++:
        // from page 0 with step -1, ten pages give (0 - 1 + 10) % 10 = 9.
        s.directory_page = (s.directory_page + step + kPages) % kPages;
        // Pages count from 0 but keys from 1, so page 2 shows 19-27. The message goes out before
        // the pane is drawn, while the information window is still current.
        show_message(ctx.console, "DIRECTORY KEYS %3d-%3d", s.directory_page * 9 + 1,
                     s.directory_page * 9 + 9);
        // Drawn here because no stage covers this pane alone; kRedrawAll would also draw the frame
        // and the operation pane.
        draw_directory_pane(ctx.console, ctx.store, ctx.state);
        return kRedrawIndicator;
    }
    s.operation_page = (s.operation_page + step + kPages) % kPages;
    show_message(ctx.console, "OPERATION KEYS %3d-%3d", s.operation_page * 36 + 1,
                 s.operation_page * 36 + 36);
    return kRedrawOperationPane;
}

// Changing active_pane also makes run_program build new click targets, since the wheel depends on
// it.
Stage select_pane(Context& ctx, int pane) {
    ctx.state.active_pane = pane;
    ctx.console.write_text(pane == kDirectoryPane ? "DIRECTORY PANE ENABLED"
                                                  : "OPERATION PANE ENABLED");
    return kRedrawIndicator;
}

// The blanker: a black screen until the backslash comes again. The screen
// then comes back whole, whatever wrote over the black one meanwhile.
Stage blank_screen(Context& ctx) {
    ctx.console.select_background_color(0);
    ctx.console.clear_whole_screen();
    // Other keys are read and dropped here, so none of them reaches dispatch.
    while (ctx.keyboard.read_char() != '\\') {
    }
    ctx.platform.repaint_terminal();
    return kRedrawAll;
}

// Guards the keys that change key entries, = and ]. A nonzero lock_flag refuses, and the operation
// is then not called at all.
Stage unless_locked(Context& ctx, void (*operation)(Context&)) {
    if (ctx.state.lock_flag != 0)
        ctx.console.write_text("AUTHORITY DENIED");
    else
        operation(ctx);
    return kReadKey;
}

// For operations after which the loop has nothing to draw; they must leave the screen right
// themselves.
Stage then_read(Context& ctx, void (*operation)(Context&)) {
    operation(ctx);
    return kReadKey;
}

}  // namespace

Stage dispatch(Context& ctx, KeyCode code) {
    if (is_operation_key(code)) {
        run_operation_key(ctx, code);
        return kReadKey;
    }
    if (is_directory_key(code)) {
        run_directory_key(ctx, code);
        return kReadKey;
    }
    switch (code) {
        case key::F10:
            return then_read(ctx, toggle_auto_mode);
        case key::Home:
        case key::Left:
            return select_pane(ctx, kDirectoryPane);
        case key::Right:
        case key::End:
            return select_pane(ctx, kOperationPane);
        case key::Up:
        case key::PgUp:
            return page_step(ctx, +1);
        case key::Down:
        case key::PgDn:
            return page_step(ctx, -1);
        case key::Ins:
            return then_read(ctx, enter_new_drive);
        case key::Tab:
            leave(ctx, true);
        case key::Esc:
            leave(ctx, false);
        case key::Space:
            return then_read(ctx, report_mode);
        case key::Quote:
            return then_read(ctx, switch_data_file);
        case key::Plus:
            return then_read(ctx, show_help);
        case key::Minus:
            return then_read(ctx, codeword_lock);
        case key::Slash:
            return then_read(ctx, change_colours);
        case key::Semicolon:
            // The key for when something outside the program has written
            // over its screen.
            ctx.platform.repaint_terminal();
            return kRedrawAll;
        case key::Equals:
            return unless_locked(ctx, move_copy_key);
        case key::Question:
            ctx.console.write_text(kReleaseText);
            return kReadKey;
        case key::OpenBracket:
            return then_read(ctx, display_key);
        case key::Backslash:
            return blank_screen(ctx);
        case key::CloseBracket:
            return unless_locked(ctx, reprogram_key);
        case key::CtrlF:
            return then_read(ctx, find_key);
        default:
            break;
    }
    if (code >= 300) ctx.console.write_text("INVALID KEYPRESS");
    return kReadKey;
}

// A refused extension does not stop the run: it is reported, and the emptied extension then names
// the default file. The name must be set before load_data_file.
void run_program(Context& ctx, const CommandLine& command) {
    plain_screen_in_root(ctx);
    if (command.extension_refused) refuse_extension(ctx, command.argument);
    data_file_name_for(command.extension, ctx.state.data_file_name,
                       sizeof ctx.state.data_file_name);
    load_data_file(ctx);
    // Device errors need no handler here: a failing call simply returns.

    // Where the mouse acts at the main loop's key read. The table changes
    // with the active pane alone (which decides what the wheel does), so it
    // is made anew only when that has changed.
    ClickTargets targets;
    // No pane has this number, so the first pass always builds the table.
    int targets_pane = -1;
    Stage stage = kRedrawAll;
    for (;;) {
        // The stages are ordered from most to least drawing, and each test lets the earlier ones
        // through: kRedrawOperationPane skips the first block but draws its pane and the
        // indicator. Reordering Stage would break this.
        if (stage <= kRedrawAll) {
            ctx.console.hide_cursor();
            draw_frame(ctx.console, ctx.state);
            draw_directory_pane(ctx.console, ctx.store, ctx.state);
        }
        if (stage <= kRedrawOperationPane) draw_operation_pane(ctx.console, ctx.store, ctx.state);
        if (stage <= kRedrawIndicator) draw_page_indicator(ctx.console, ctx.state);
        if (ctx.state.active_pane != targets_pane) {
            main_screen_click_targets(ctx.state, targets);
            targets_pane = ctx.state.active_pane;
        }
        // The information window is cleared only once the next key has come, so a handler's
        // message stays readable until then.
        stage = dispatch(ctx, read_main_screen_key(ctx, targets));
    }
}

}  // namespace hs
