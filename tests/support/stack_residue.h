// Test support: whether a secret outlives the calls that held it, in the
// stack memory they used. A function that keeps a codeword in a local
// buffer must wipe it on every way out; once it has returned, nothing else
// shows whether it did.
#pragma once

#include <functional>
#include <string_view>

namespace hs::test {

// Runs body well below the caller's frame, on stack memory cleared first,
// then looks through that memory for text: true when some of the body's
// calls left it there. Where the frames lie elsewhere (AddressSanitizer's
// fake stacks) nothing is found.
bool left_on_stack(const std::function<void()>& body, std::string_view text);

}  // namespace hs::test
