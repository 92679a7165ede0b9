#include "platform/system/held_endings.h"

#include <signal.h>

#include "platform/system/signals.h"

namespace hs::signals {

namespace {

// Stretches may nest (a save inside a command's write); only the outermost
// one blocks and unblocks.
int depth = 0;
bool blocked = false;
sigset_t before;

}  // namespace

EndingsHeld::EndingsHeld() {
    if (depth++ > 0 || installed()) return;
    sigset_t endings;
    ending_signal_set(endings);
    blocked = sigprocmask(SIG_BLOCK, &endings, &before) == 0;
}

EndingsHeld::~EndingsHeld() {
    if (--depth > 0 || !blocked) return;
    blocked = false;
    // A signal that came meanwhile is delivered here, before this returns.
    sigprocmask(SIG_SETMASK, &before, nullptr);
}

}  // namespace hs::signals
