#include "support/stack_residue.h"

#include <cstddef>

namespace hs::test {

namespace {

// The body runs this far below left_on_stack's own calls, so that the
// search's frame cannot cover what it left; and this much below that is
// cleared first and searched afterwards.
constexpr size_t kDepth = 16 * 1024;
constexpr size_t kSearched = 64 * 1024;
// What the search skips below its own frame.
constexpr size_t kSearchFrame = 4 * 1024;

// Clears the stack memory that the body and the search will use, so that
// only what the body leaves there can be found.
__attribute__((noinline)) void clear_below() {
    volatile char area[kDepth + kSearched + kSearchFrame];
    for (volatile char& c : area) c = 0;
}

__attribute__((noinline)) void run_deep(const std::function<void()>& body) {
    volatile char pad[kDepth];
    pad[0] = 0;
    body();
    asm volatile("" : : "r"(pad) : "memory");
}

// Reads stack memory below its own frame, which no object owns: the
// sanitizer is told to let it.
__attribute__((noinline, no_sanitize("address"))) bool found_below(const char* text,
                                                                   size_t length) {
    const char* top = static_cast<const char*>(__builtin_frame_address(0)) - kSearchFrame;
    const char* bottom = top - (kDepth + kSearched - kSearchFrame);
    for (const char* p = bottom; p + length <= top; ++p) {
        size_t i = 0;
        while (i < length && p[i] == text[i]) ++i;
        if (i == length) return true;
    }
    return false;
}

}  // namespace

bool left_on_stack(const std::function<void()>& body, std::string_view text) {
    clear_below();
    run_deep(body);
    return found_below(text.data(), text.size());
}

}  // namespace hs::test
