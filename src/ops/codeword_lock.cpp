#include "ops/codeword_lock.h"

#include "platform/system/secret_memory.h"
#include "screen/line_editor.h"
#include "store/codeword.h"

namespace hs {

namespace {

// Asks for a codeword on a masked field of 12 characters. An empty entry,
// and a cancelled one (the editor leaves the emptied entry as it was),
// stands for the default codeword, as the codeword code takes it. The
// information window is cleared once the editor returns.
void ask_codeword(Context& ctx, const char* prompt, char* entry) {
    ctx.console.write_text(prompt);
    entry[0] = '\0';
    edit_line(ctx, kClearCodewordMax, entry, true);
    ctx.console.clear_window();
}

void lock(Context& ctx, char* entry) {
    ask_codeword(ctx, "SELECT CODEWORD> ", entry);
    // The codeword is replaced whether the entry was accepted or cancelled.
    const bool stored = set_entered_codeword(ctx.state, entry, ctx.default_codeword);
    if (ctx.input_status == kCancelled || !stored) {
        // Without a digest nothing could ever free the lock, so a codeword
        // that could not be stored does not lock.
        ctx.console.write_text("COMMAND CANCELED");
        return;
    }
    ctx.state.lock_flag = 1;
    ctx.console.write_text("INTERFACE LOCKED");
}

void free_lock(Context& ctx, char* entry) {
    ask_codeword(ctx, "RETYPE CODEWORD> ", entry);
    if (ctx.input_status == kCancelled) {
        ctx.console.write_text("COMMAND CANCELED");
        return;
    }
    // The codeword itself stays until the next locking replaces it.
    if (entry_frees_lock(ctx.state, entry, ctx.default_codeword)) {
        ctx.state.lock_flag = 0;
        ctx.console.write_text("INTERFACE FREED!");
    } else {
        ctx.console.write_text("CODEWORD MISTAKE");
    }
}

}  // namespace

void codeword_lock(Context& ctx) {
    static_assert(kDefaultCodewordMax <= kClearCodewordMax);
    // What is typed here must reach no core file.
    const SecretsHeld held;
    char entry[kClearCodewordMax + 1];
    // The entry is the codeword in the clear; it does not outlive the call.
    const WipeOnExit wipe(entry, sizeof entry);
    if (ctx.state.lock_flag == 0)
        lock(ctx, entry);
    else
        free_lock(ctx, entry);
}

}  // namespace hs
