// Keeping codewords out of core files. A core file lands beside the data
// file, readable by whoever may read there, and may be sent off with a bug
// report: no codeword typed or held in the clear may be in it.
//
// Two means, for two kinds of secret:
// - the default codeword, held for the whole run, lives on a page of its
//   own that core dumps leave out (MADV_DONTDUMP), so that a core of the
//   program is still there to debug it by;
// - a codeword typed at a prompt passes through many buffers on its way
//   (the terminal's input, the line editor, the digest's working areas):
//   while a prompt has one, the process is not dumpable at all, and the
//   prompts wipe their entries as they end. Not being
//   dumpable also keeps other processes of the same user from reading it
//   through ptrace meanwhile (and makes /proc/PID root's), for that short
//   while only.
#pragma once

#include <cstddef>

namespace hs {

// A page of memory for secrets, left out of core dumps and, where the
// system allows it, out of swap. Made at start-up; holds kSize bytes,
// zeroed, wiped again when it goes.
class SecretBuffer {
  public:
    static constexpr size_t kSize = 64;
    SecretBuffer();
    ~SecretBuffer();
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;
    char* data() { return bytes_; }

  private:
    char* bytes_;
    size_t mapped_ = 0;     // the page's length, when the page was mapped
    char fallback_[kSize];  // where no page could be had: no protection
};

// The stretch in which a prompt holds a typed codeword: the process is not
// dumpable until it ends. Stretches may nest.
class SecretsHeld {
  public:
    SecretsHeld();
    ~SecretsHeld();
    SecretsHeld(const SecretsHeld&) = delete;
    SecretsHeld& operator=(const SecretsHeld&) = delete;
};

}  // namespace hs
