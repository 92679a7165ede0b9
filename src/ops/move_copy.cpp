#include "ops/move_copy.h"

#include "screen/key_reader.h"
#include "screen/main_screen.h"

namespace hs {

namespace {

bool is_next_page_key(KeyCode code) {
    return code == key::Up || code == key::PgUp;
}
bool is_prior_page_key(KeyCode code) {
    return code == key::Down || code == key::PgDn;
}

}  // namespace

void move_within_page(KeyStore& store, int page, int from_index, int onto_index) {
    KeyRecord* records = store.pages[page];
    const KeyRecord kept = records[from_index];
    // The keys between close up toward the place the key was taken from.
    for (int i = from_index + 1; i <= onto_index; ++i) records[i - 1] = records[i];
    for (int i = from_index - 1; i >= onto_index; --i) records[i + 1] = records[i];
    records[onto_index] = kept;
}

void copy_to_page(KeyStore& store, int source_page, int target_page, int key_index) {
    store.pages[target_page][key_index] = store.pages[source_page][key_index];
}

void move_copy_key(Context& ctx) {
    // Both keys are read before either is looked at: an unfit first key
    // still gets the second prompt, and there is no way out in between.
    ctx.console.write_text("MOVE FROM WHICH?");
    const KeyCode from = read_key_choice(ctx);
    ctx.console.write_text("MOVE ONTO WHICH?");
    const KeyCode onto = read_key_choice(ctx);

    if (!is_programmable_key(from)) {
        ctx.console.write_text("INVALID TRANSFER");
        return;
    }
    const bool directory = is_directory_key(from);
    // A copy goes to the next or prior page of the from key's own pane,
    // whichever pane is active.
    const int page = directory ? ctx.state.directory_page : ctx.state.operation_page;

    if (directory ? is_directory_key(onto) : is_operation_key(onto)) {
        move_within_page(ctx.store, page, from, onto);
        if (directory)
            draw_directory_pane(ctx.console, ctx.store, ctx.state);
        else
            draw_operation_pane(ctx.console, ctx.store, ctx.state);
    } else if (is_next_page_key(onto)) {
        copy_to_page(ctx.store, page, (page + 1) % kPages, from);
    } else if (is_prior_page_key(onto)) {
        copy_to_page(ctx.store, page, (page + kPages - 1) % kPages, from);
    } else {
        ctx.console.write_text("INVALID TRANSFER");
        return;
    }
    // A pane redraw leaves one of its column windows current.
    select_information_window(ctx.console);
    ctx.console.write_text("COPYING FINISHED");
}

}  // namespace hs
