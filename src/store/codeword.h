// The lock codeword. It is kept and written as a yescrypt digest; a field
// from an older data file that is not a digest is a codeword in the clear,
// accepted as it is and turned into a digest at the next write.
#pragma once

#include <string.h>  // explicit_bzero

#include <cstddef>

#include "store/key_store.h"

namespace hs {

// Wipes a buffer that holds a codeword in the clear when its scope ends,
// on every way out of it.
class WipeOnExit {
  public:
    WipeOnExit(void* data, size_t size) : data_(data), size_(size) {}
    ~WipeOnExit() { explicit_bzero(data_, size_); }
    WipeOnExit(const WipeOnExit&) = delete;
    WipeOnExit& operator=(const WipeOnExit&) = delete;

  private:
    void* data_;
    size_t size_;
};

// True when the field is in the stored form: longer than 12 characters and
// a setting the system's crypt accepts.
bool is_stored_codeword(const char* field);

// Stores the digest of the entry (at most 12 characters are used). False
// when no digest could be made; the codeword is then left empty.
bool set_codeword(InterfaceState& state, const char* entry);

// True when the entry is the codeword: by the digest for a stored codeword,
// by a constant-time comparison for one in the clear. No codeword compares
// as the empty text.
bool codeword_matches(const InterfaceState& state, const char* entry);

// An entry typed at a codeword prompt: an empty one stands for the default
// codeword, at locking and at freeing alike, and only its first 12
// characters count, as the prompt's field takes them.

// Stores the digest of the entry as the codeword, as set_codeword does.
bool set_entered_codeword(InterfaceState& state, const char* entry, const char* default_codeword);
// True when the entry frees the lock: it is the codeword, or, for a lock
// without a codeword (only a hand-edited file holds one), the default
// codeword, since an empty entry stands for it and nothing else could ever
// free such a lock.
bool entry_frees_lock(const InterfaceState& state, const char* entry, const char* default_codeword);

// Turns a codeword held in the clear into its stored form, so that the data
// file never holds it in the clear. Does nothing for a stored or empty one.
// False when no digest could be made (no memory for it); the codeword is
// then still held in the clear, as it was.
bool seal_codeword(InterfaceState& state);

}  // namespace hs
