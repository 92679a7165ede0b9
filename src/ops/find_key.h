// Ctrl+F: finds the key whose description or contents hold a text, on any
// page of either pane, and turns the pane to it.
#pragma once

#include "store/context.h"

namespace hs {

// The text is looked for, whatever the case of its ASCII letters, in the
// directory keys of pages 0 to 9 (F1 to F9 on each), then in the operation
// keys of pages 0 to 9 (A to Z, then 0 to 9 on each): a new text from the
// first of them, an empty entry again for the last text from the key after
// the one found last, round past the last key. The found key's pane
// becomes active on its page; the user then presses the key as usual.
void find_key(Context& ctx);

}  // namespace hs
