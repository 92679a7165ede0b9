// Arbitrary bytes as a data file: the reader never crashes and keeps every
// text within its capacity, the writer always gives exactly 902 lines, and
// reading what it wrote gives back what was read.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "store/data_file_format.h"

namespace {

// Serves a block of memory it does not own, so the block must outlive the source. pos_ counts the
// bytes handed out; once it reaches size_, read_some returns 0, which marks the end of the data.
class MemorySource : public hs::ByteSource {
public:
    MemorySource(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    ssize_t read_some(char* buffer, size_t size) override {
        // Odd-sized pieces, so that lines and numbers fall across buffer edges.
        size_t n = size_ - pos_;
        if (n > size) n = size;
        // The piece length depends on the position alone, so an input that fails once fails the
        // same way again. Reads at positions 0, 13 and 32 are limited to 13, 19 and 17 bytes.
        if (n > 13) n = 13 + (pos_ % 7);
        if (n > size_ - pos_) n = size_ - pos_;
        std::memcpy(buffer, data_ + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// The abort is what the fuzzer records as a crash, keeping the input; the message tells which
// check failed.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "data file: %s\n", what);
    std::abort();
}

void check_capacity(const hs::KeyStore& store) {
    for (const auto& page : store.pages)
        for (const auto& r : page) {
            // strnlen gives the full array size when it finds no zero, so a length equal to the
            // size means an unterminated text.
            const size_t d = strnlen(r.description, sizeof r.description);
            const size_t c = strnlen(r.contents, sizeof r.contents);
            if (d >= sizeof r.description || c >= sizeof r.contents) fail("text beyond capacity");
            // For an empty text memchr searches no bytes and gives null, so the index d - 1 is
            // never formed from zero.
            if (std::memchr(r.description, '\n', d) && r.description[d - 1] != '\n')
                fail("line end inside a description");
            if (std::memchr(r.contents, '\n', c) && r.contents[c - 1] != '\n')
                fail("line end inside contents");
        }
}

hs::KeyStore first_store, second_store;
char image[hs::kDataFileImageMax], second_image[hs::kDataFileImageMax];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The stores are globals that outlive a run, so each run starts by clearing them; otherwise
    // texts from the previous input could show up in this one.
    first_store = hs::KeyStore{};
    hs::InterfaceState first{};
    MemorySource source(data, size);
    hs::parse_data_file(source, first_store, first);
    check_capacity(first_store);

    const size_t length = hs::format_data_file(first_store, first, image, sizeof image);
    // Counting starts at 1 because the last line has no line end: 902 lines hold 901 newlines.
    size_t lines = 1;
    for (size_t i = 0; i < length; ++i) lines += image[i] == '\n';
    if (lines != 902) fail("written file does not have 902 lines");
    if (length > 0 && (image[length - 1] == '\n' || image[length - 1] == '\r'))
        fail("line end after the colour line");

    second_store = hs::KeyStore{};
    hs::InterfaceState second{};
    MemorySource again(reinterpret_cast<const uint8_t*>(image), length);
    hs::parse_data_file(again, second_store, second);
    for (int p = 0; p < hs::kPages; ++p)
        for (int k = 0; k < hs::kKeysPerPage; ++k) {
            // A text read from a final line without a line end comes back with one.
            char a[64], b[64];
            hs::text_without_line_end(first_store.pages[p][k].description, a, sizeof a);
            hs::text_without_line_end(second_store.pages[p][k].description, b, sizeof b);
            if (std::strcmp(a, b) != 0) fail("description differs after a write and a read");
            hs::text_without_line_end(first_store.pages[p][k].contents, a, sizeof a);
            hs::text_without_line_end(second_store.pages[p][k].contents, b, sizeof b);
            if (std::strcmp(a, b) != 0) fail("contents differ after a write and a read");
        }
    if (first.lock_flag != second.lock_flag) fail("lock flag differs");
    if (std::strcmp(first.codeword, second.codeword) != 0) fail("codeword field differs");
    if (!(first.colors == second.colors)) fail("colours differ");
    // Writing the second store again compares the whole state at once, including whatever the
    // field checks above do not look at.
    const size_t second_length = hs::format_data_file(second_store, second, second_image, sizeof second_image);
    // The lengths are compared first, so memcmp runs only when both images hold that many written
    // bytes.
    if (second_length != length || std::memcmp(image, second_image, length) != 0)
        fail("second write differs from the first");
    return 0;
}
