// The one-line input field behind every string prompt: a field of
// underscores right after the prompt, edited in place through character
// output and the plain character read only.
#pragma once

#include "store/context.h"

namespace hs {

constexpr int kEditMax = 499;

// Earlier answers that a field brings back with Up and Down.
class EarlierAnswers {
  public:
    virtual ~EarlierAnswers() = default;
    // The answer age steps back from the most recent (0); null when there
    // are not that many.
    virtual const char* answer(int age) const = 0;
};

// Edits a text of at most max_length (0-499) characters. On Enter the text
// goes into destination (which holds at least max_length + 1 bytes) and
// ctx.input_status becomes kAccepted; on Esc the destination is untouched
// and the status is kCancelled. A masked field shows '*' for each character.
//
// With earlier answers (never in a masked field), Up puts the next older
// one in place of the field's text and Down the next newer one, and past
// the newest the empty field again; the answer is then edited as if typed,
// the cursor at its end and insert mode on. Without, Up and Down do nothing.
void edit_line(Context& ctx, int max_length, char* destination, bool masked,
               const EarlierAnswers* earlier = nullptr);

}  // namespace hs
