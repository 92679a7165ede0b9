// The one-line input field behind every string prompt: a field of
// underscores right after the prompt, edited in place through character
// output and the plain character read only.
#pragma once

#include "store/context.h"

namespace hs {

constexpr int kEditMax = 499;

// Edits a text of at most max_length (0-499) characters. On Enter the text
// goes into destination (which holds at least max_length + 1 bytes) and
// ctx.input_status becomes kAccepted; on Esc the destination is untouched
// and the status is kCancelled. A masked field shows '*' for each character.
void edit_line(Context& ctx, int max_length, char* destination, bool masked);

}  // namespace hs
