#include "store/data_file_format.h"

#include <string.h>  // explicit_bzero

#include <cstdio>
#include <cstring>

#include "store/codeword.h"

namespace hs {

namespace {

constexpr int kEndOfFile = -1;

// Line 1 as the reader takes it: room for the lock flag and its TAB, then
// for the longest codeword field held.
constexpr size_t kHeaderLineMax = 32 + kCodewordCapacity;

// The longest file the writer makes: line 1 with the longest field and a
// flag of any int, every text at its longest with CR LF, and the colour
// line of four ints, all of which the image must hold.
constexpr size_t kLongestDataFile =
    (11 + 1 + kCodewordCapacity - 1 + 2) +
    static_cast<size_t>(kPages * kKeysPerPage) * (kDescriptionMax + 2 + kContentsMax + 2) +
    (4 * 11 + 3);
static_assert(kLongestDataFile <= kDataFileImageMax);

// A buffered byte reader that ends at the end of the source or at the first
// character 26, and never hands out a NUL byte.
class ByteReader {
  public:
    explicit ByteReader(ByteSource& source) : source_(source) {}

    int next() {
        for (;;) {
            if (ended_) return kEndOfFile;
            if (pos_ == len_) {
                const ssize_t n = source_.read_some(buffer_, sizeof buffer_);
                if (n <= 0) return ended_ = true, kEndOfFile;
                pos_ = 0, len_ = static_cast<size_t>(n);
            }
            // Through unsigned char, byte 0xFF comes out as 255; a signed char would give -1, the
            // end mark.
            const unsigned char c = static_cast<unsigned char>(buffer_[pos_++]);
            if (c == kDosEndOfFile) return ended_ = true, kEndOfFile;
            if (c != 0) return c;
        }
    }

    // Holds one byte back until take() hands it out. Code outside this pair must not call next(),
    // which would step past a byte held here.
    int peek() {
        if (has_peeked_) return peeked_;
        peeked_ = next();
        has_peeked_ = true;
        return peeked_;
    }

    int take() {
        if (has_peeked_) {
            has_peeked_ = false;
            return peeked_;
        }
        return next();
    }

    // Reads one line into out, keeping at most max_chars characters and
    // skipping the rest. CR LF and a bare LF end the line; the line end is
    // kept as one '\n' after the characters. False when no line is left.
    bool read_line(char* out, int max_chars) {
        // out needs max_chars + 2 bytes, for the '\n' and the NUL. An empty line is still a line:
        // it gives "\n" and true.
        int c = take();
        if (c == kEndOfFile) return false;
        int n = 0;
        for (; c != kEndOfFile; c = take()) {
            if (c == '\n') break;
            if (c == '\r' && peek() == '\n') {
                take();
                c = '\n';
                break;
            }
            if (n < max_chars) out[n++] = static_cast<char>(c);
        }
        if (c == '\n') out[n++] = '\n';
        out[n] = '\0';
        return true;
    }

    void skip_blanks() {
        while (peek() == ' ' || peek() == '\t' || peek() == '\r' || peek() == '\n' ||
               peek() == '\v' || peek() == '\f')
            take();
    }

    bool read_number(int* value) {
        // A sign with no digit after it is consumed yet gives false, and value is left alone. For
        // "12\t7" the first call gives 12 and leaves the tab for skip_blanks().
        DecimalNumber number;
        while (number.take(peek())) take();
        if (!number.complete()) return false;
        *value = number.value();
        return true;
    }

  private:
    ByteSource& source_;
    char buffer_[16 * 1024];
    size_t pos_ = 0, len_ = 0;
    bool ended_ = false;
    bool has_peeked_ = false;
    int peeked_ = 0;
};

// Splits line 1 into the lock flag and the codeword field.
void take_header(const char* line, InterfaceState& state) {
    DecimalNumber flag;
    for (const char* p = line; flag.take(static_cast<unsigned char>(*p));) ++p;
    // A header that does not open with a number changes neither the lock flag nor the codeword.
    if (!flag.complete()) return;
    state.lock_flag = flag.value();

    const char* tab = std::strchr(line, '\t');
    char field[kCodewordCapacity] = {};
    if (tab) {
        size_t n = std::strcspn(tab + 1, "\n");
        if (n >= sizeof field) n = sizeof field - 1;
        std::memcpy(field, tab + 1, n);
        field[n] = '\0';
    }
    // After a valid flag, a missing tab or an empty field clears the codeword held before.
    if (field[0] == '\0') {
        state.codeword[0] = '\0';
    } else if (is_stored_codeword(field)) {
        std::memcpy(state.codeword, field, std::strlen(field) + 1);
    } else {
        size_t n = std::strlen(field);
        if (n > static_cast<size_t>(kClearCodewordMax)) n = kClearCodewordMax;
        std::memcpy(state.codeword, field, n);
        state.codeword[n] = '\0';
    }
    // Wipes the stack copy; the compiler may drop a plain memset of a buffer that is not read
    // again.
    explicit_bzero(field, sizeof field);
}

}  // namespace

void parse_data_file(ByteSource& source, KeyStore& store, InterfaceState& state) {
    ByteReader reader(source);

    char header[kHeaderLineMax + 2];
    if (reader.read_line(header, static_cast<int>(kHeaderLineMax))) take_header(header, state);
    explicit_bzero(header, sizeof header);

    bool more = true;
    for (int page = 0; page < kPages && more; ++page)
        for (int key = 0; key < kKeysPerPage && more; ++key) {
            char line[kDescriptionMax + 2] = {};
            more = reader.read_line(line, kDescriptionMax);
            if (more) std::memcpy(store.pages[page][key].description, line, sizeof line);
        }
    for (int page = 0; page < kPages && more; ++page)
        for (int key = 0; key < kKeysPerPage && more; ++key) {
            char line[kContentsMax + 2] = {};
            more = reader.read_line(line, kContentsMax);
            if (more) std::memcpy(store.pages[page][key].contents, line, sizeof line);
        }

    reader.skip_blanks();
    if (reader.peek() == kEndOfFile) {
        state.colors = kDefaultColors;
        return;
    }
    for (int i = 0; i < kColorFieldCount; ++i) {
        if (i > 0) reader.skip_blanks();
        int value;
        if (!reader.read_number(&value)) break;
        state.colors.*kColorFields[i].member = value;
    }
}

namespace {

// Appends to a bounded image; the capacity always suffices for what the
// store can hold, and anything beyond it is cut rather than overrun.
struct Image {
    char* out;
    size_t cap;
    size_t len = 0;
    void put(const char* text, size_t n) {
        // len never exceeds cap, so the subtraction cannot wrap.
        if (len + n > cap) n = cap - len;
        std::memcpy(out + len, text, n);
        len += n;
    }
    void put(const char* text) { put(text, std::strlen(text)); }
};

// An empty text and a lone "\n" both come out as a blank line, which reads back as "\n".
void put_text_line(Image& image, const char* text) {
    const std::string_view line = without_line_end(text);
    image.put(line.data(), line.size());
    image.put("\r\n", 2);
}

}  // namespace

size_t format_data_file(const KeyStore& store, const InterfaceState& state, char* out,
                        size_t out_cap) {
    Image image{out, out_cap};
    char number[64];
    // The tab is written even when the codeword is empty: "0\t" reads back as flag 0 and no
    // codeword.
    std::snprintf(number, sizeof number, "%d\t", state.lock_flag);
    image.put(number);
    image.put(state.codeword);
    image.put("\r\n", 2);
    for (int page = 0; page < kPages; ++page)
        for (int key = 0; key < kKeysPerPage; ++key)
            put_text_line(image, store.pages[page][key].description);
    for (int page = 0; page < kPages; ++page)
        for (int key = 0; key < kKeysPerPage; ++key)
            put_text_line(image, store.pages[page][key].contents);
    // The default colours come out as "7\t0\t0\t7".
    for (int i = 0; i < kColorFieldCount; ++i) {
        std::snprintf(number, sizeof number, "%s%d", i > 0 ? "\t" : "",
                      state.colors.*kColorFields[i].member);
        image.put(number);
    }
    return image.len;
}

}  // namespace hs
