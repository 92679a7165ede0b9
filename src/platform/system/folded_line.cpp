#include "platform/system/folded_line.h"

#include <cstring>
#include <cwchar>

#include "platform/system/terminal_size.h"

namespace hs {

namespace {

// One character of the text: its bytes and the columns it takes.
struct Char {
    size_t bytes;
    int columns;
};

Char char_at(const char* p, size_t n) {
    std::mbstate_t state{};
    wchar_t wc = 0;
    const size_t len = std::mbrtowc(&wc, p, n, &state);
    // No character here (or an incomplete one at the end): a byte, a column.
    if (len == 0 || len > n) return {1, 1};
    const int w = wcwidth(wc);
    return {len, w < 0 ? 1 : w};
}

int columns(const char* p, size_t n) {
    int total = 0;
    while (n > 0) {
        const Char c = char_at(p, n);
        total += c.columns;
        p += c.bytes;
        n -= c.bytes;
    }
    return total;
}

// The bytes of a word that go on a line with room columns free: all of it,
// else up to the last '/' that fits, so that a path breaks between its
// names, else as much as fits. Never less than one character, so that even
// a character wider than the line moves on.
size_t piece_that_fits(const char* p, size_t n, int room) {
    size_t used = 0, after_slash = 0;
    int taken = 0;
    while (used < n) {
        const Char c = char_at(p + used, n - used);
        if (taken + c.columns > room) break;
        taken += c.columns;
        used += c.bytes;
        if (c.bytes == 1 && p[used - 1] == '/') after_slash = used;
    }
    if (used == n) return n;
    if (after_slash > 0) return after_slash;
    return used > 0 ? used : char_at(p, n).bytes;
}

// Output into a fixed buffer, cut at its end, always terminated.
class Output {
  public:
    Output(char* out, size_t cap) : out_(out), cap_(cap) {
        if (cap_ > 0) out_[0] = '\0';
    }
    void put(const char* p, size_t n) {
        if (cap_ == 0) return;
        const size_t room = cap_ - 1 - length_;
        if (n > room) n = room;
        std::memcpy(out_ + length_, p, n);
        length_ += n;
        out_[length_] = '\0';
    }
    size_t length() const { return length_; }

  private:
    char* out_;
    size_t cap_;
    size_t length_ = 0;
};

}  // namespace

int terminal_columns(int fd) {
    return terminal_size(fd).cols;
}

size_t fold_line(const char* text, int width, char* out, size_t cap) {
    Output o(out, cap);
    if (width <= 0) {
        o.put(text, std::strlen(text));
        return o.length();
    }
    int column = 0;
    for (const char* p = text; *p;) {
        const char* blanks = p;
        while (*p == ' ') ++p;
        const size_t blank_count = static_cast<size_t>(p - blanks);
        const char* word = p;
        while (*p && *p != ' ') ++p;
        size_t n = static_cast<size_t>(p - word);
        if (n == 0) break;  // blanks at the end show nothing
        const int word_columns = columns(word, n);
        if (column + static_cast<int>(blank_count) + word_columns <= width) {
            o.put(blanks, blank_count);
            o.put(word, n);
            column += static_cast<int>(blank_count) + word_columns;
            continue;
        }
        // The blanks before the word make way for the line end.
        if (column > 0) o.put("\n", 1);
        for (;;) {
            const size_t piece = piece_that_fits(word, n, width);
            o.put(word, piece);
            column = columns(word, piece);
            word += piece;
            n -= piece;
            if (n == 0) break;
            o.put("\n", 1);
        }
    }
    return o.length();
}

}  // namespace hs
