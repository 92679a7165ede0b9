// The data file's layout: 902 lines of CR LF text (a header with the lock
// flag and codeword field, 450 descriptions, 450 contents, and a colour line
// with no line end). The reader takes any bytes at all: long lines keep their
// first characters, NUL bytes are dropped, a bare LF ends a line and a
// character 26 ends the file; whatever the file lacks keeps its old value.
#pragma once

#include <sys/types.h>

#include <algorithm>
#include <climits>
#include <cstddef>

#include "store/key_store.h"

namespace hs {

// Room for the largest data file the program writes.
constexpr size_t kDataFileImageMax = 64 * 1024;

// The bytes that the layout gives a meaning of their own: the reader drops
// NUL, a line feed ends a line, and character 26 ends the file, as it ends
// a DOS text file.
constexpr unsigned char kDosEndOfFile = 26;
// True when a stored text can hold the byte and have it back from the file
// as it went in: every byte but NUL, the line feed and the end of file.
constexpr bool data_file_can_hold(unsigned char byte) {
    return byte != 0 && byte != '\n' && byte != kDosEndOfFile;
}

// A decimal number as the reader takes one: an optional sign, then digits;
// a value beyond int saturates. Given a character at a time, so that the
// file's bytes and a line of text read numbers alike.
class DecimalNumber {
  public:
    // Takes c when it goes on with the number (a sign only first); false,
    // taking nothing, when it does not.
    bool take(int c) {
        if (c >= '0' && c <= '9') {
            magnitude_ = std::min(magnitude_ * 10 + (c - '0'), kSaturated);
            started_ = digits_ = true;
            return true;
        }
        if (started_ || (c != '-' && c != '+')) return false;
        negative_ = c == '-';
        started_ = true;
        return true;
    }
    // A number needs at least one digit.
    bool complete() const { return digits_; }
    int value() const {
        return static_cast<int>(
            std::clamp<long long>(negative_ ? -magnitude_ : magnitude_, INT_MIN, INT_MAX));
    }

  private:
    static constexpr long long kSaturated = static_cast<long long>(INT_MAX) + 1;
    long long magnitude_ = 0;
    bool negative_ = false;
    bool started_ = false;
    bool digits_ = false;
};

// Where the reader's bytes come from, a buffer at a time.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    // Up to size bytes; 0 at the end, -1 on a read error (taken as the end).
    virtual ssize_t read_some(char* buffer, size_t size) = 0;
};

// Reads a data file over the store and the state's lock flag, codeword and
// colours, as the file supplies them.
void parse_data_file(ByteSource& source, KeyStore& store, InterfaceState& state);

// Writes the file image for the store and state, the codeword field as it is
// held. Returns its length (always within kDataFileImageMax).
size_t format_data_file(const KeyStore& store, const InterfaceState& state, char* out,
                        size_t out_cap);

}  // namespace hs
