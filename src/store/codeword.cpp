/*
 * Makes salted digests of codewords and checks entries against them. Setting and checking both
 * clip the entry to the same length first, so they agree on which characters count. All digests
 * are computed in one static area, so two threads must not use these functions at once, and a
 * digest must be copied or compared before that area is wiped.
 */
#include "store/codeword.h"

#include <crypt.h>
#include <string.h>  // explicit_bzero

#include <cstring>

namespace hs {

namespace {

// The working area of crypt_rn is large; one serves the whole run.
crypt_data& crypt_area() {
    // Static storage starts out zeroed, as crypt expects of a fresh area, and the wipe after each
    // use returns it to that state.
    static crypt_data area;
    return area;
}

// Compares two texts in time that depends only on their capacity.
bool equal_in_constant_time(const char* a, const char* b, size_t capacity) {
    unsigned char diff = 0;
    bool a_done = false, b_done = false;
    for (size_t i = 0; i < capacity; ++i) {
        // Once a text has ended it counts as zeros and is not read further, so bytes behind the
        // terminator have no effect. For "ab" and "abc" the third step compares 0 with 'c', and
        // diff stays nonzero.
        const unsigned char ca = a_done ? 0 : static_cast<unsigned char>(a[i]);
        const unsigned char cb = b_done ? 0 : static_cast<unsigned char>(b[i]);
        diff |= static_cast<unsigned char>(ca ^ cb);
        a_done = a_done || ca == 0;
        b_done = b_done || cb == 0;
    }
    return diff == 0;
}

// The output needs kClearCodewordMax + 1 bytes: with a limit of 12, a 15-character entry fills
// out[0] to out[11] and the terminator goes to out[12].
void clip_entry(const char* entry, char* out) {
    size_t n = std::strlen(entry);
    if (n > static_cast<size_t>(kClearCodewordMax)) n = kClearCodewordMax;
    std::memcpy(out, entry, n);
    out[n] = '\0';
}

// The entry as it counts: an empty one stands for the default codeword.
void entry_or_default(const char* entry, const char* default_codeword, char* out) {
    clip_entry(entry[0] != '\0' ? entry : default_codeword, out);
}

}  // namespace

bool is_stored_codeword(const char* field) {
    // The length test comes first so that a short codeword in the clear is never taken for a
    // digest, even if it looks like a setting.
    return std::strlen(field) > static_cast<size_t>(kClearCodewordMax) &&
           crypt_checksalt(field) == CRYPT_SALT_OK;
}

bool set_codeword(InterfaceState& state, const char* entry) {
    char clear[kClearCodewordMax + 1];
    clip_entry(entry, clear);
    char setting[CRYPT_GENSALT_OUTPUT_SIZE];
    crypt_data& area = crypt_area();
    const char* digest = nullptr;
    // The null pointer and zero length let crypt draw its own random salt, so the same entry gives
    // a different digest each time.
    if (crypt_gensalt_rn("$y$", 0, nullptr, 0, setting, sizeof setting))
        digest = crypt_rn(clear, setting, &area, sizeof area);
    explicit_bzero(clear, sizeof clear);
    // crypt can report failure by a text starting with '*' as well as by null. A digest too long
    // for the field is refused, since a cut one could never match again.
    if (!digest || digest[0] == '*' || std::strlen(digest) >= sizeof state.codeword) {
        state.codeword[0] = '\0';
        explicit_bzero(&area, sizeof area);
        return false;
    }
    std::memcpy(state.codeword, digest, std::strlen(digest) + 1);
    explicit_bzero(&area, sizeof area);
    return true;
}

bool codeword_matches(const InterfaceState& state, const char* entry) {
    char clear[kClearCodewordMax + 1];
    clip_entry(entry, clear);
    bool match;
    if (is_stored_codeword(state.codeword)) {
        crypt_data& area = crypt_area();
        // The stored digest serves as the setting: crypt takes method, cost and salt from its
        // front, so the right entry reproduces it exactly.
        const char* digest = crypt_rn(clear, state.codeword, &area, sizeof area);
        match = digest && digest[0] != '*' &&
                equal_in_constant_time(digest, state.codeword, sizeof state.codeword);
        explicit_bzero(&area, sizeof area);
    } else {
        // A longer field that crypt refuses still has a character where the clipped entry has its
        // terminator, so it matches nothing.
        match = equal_in_constant_time(clear, state.codeword, kClearCodewordMax + 1);
    }
    explicit_bzero(clear, sizeof clear);
    return match;
}

bool set_entered_codeword(InterfaceState& state, const char* entry, const char* default_codeword) {
    char clear[kClearCodewordMax + 1];
    const WipeOnExit wipe(clear, sizeof clear);
    entry_or_default(entry, default_codeword, clear);
    return set_codeword(state, clear);
}

bool entry_frees_lock(const InterfaceState& state, const char* entry,
                      const char* default_codeword) {
    char clear[kClearCodewordMax + 1];
    const WipeOnExit wipe(clear, sizeof clear);
    entry_or_default(entry, default_codeword, clear);
    return codeword_matches(state, clear) ||
           (state.codeword[0] == '\0' && std::strcmp(clear, default_codeword) == 0);
}

bool seal_codeword(InterfaceState& state) {
    // A digest must not be sealed again, or its own text would become the codeword.
    if (state.codeword[0] == '\0' || is_stored_codeword(state.codeword)) return true;
    char clear[kClearCodewordMax + 1];
    // The copy is needed because set_codeword empties the field when it fails.
    clip_entry(state.codeword, clear);
    const bool ok = set_codeword(state, clear);
    // Without a digest the codeword stays as it was: dropping it would free
    // the lock for the default codeword.
    if (!ok) std::memcpy(state.codeword, clear, std::strlen(clear) + 1);
    explicit_bzero(clear, sizeof clear);
    return ok;
}

}  // namespace hs
