// Operation keys: a key's command line, with up to five $ parameters asked
// for on the spot, run through the command interpreter on a cleared screen.
#pragma once

#include "store/context.h"

namespace hs {

// The command buffer holds the longest line five 50-character entries can
// make of a 50-character command string.
constexpr int kCommandBufferSize = 296;

void run_operation_key(Context& ctx, int key_index);

}  // namespace hs
