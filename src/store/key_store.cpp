/*
 * Finds the record behind a key on the pages now shown, and copies stored texts without their line
 * end.
 */
#include "store/key_store.h"

#include <cstring>

namespace hs {

KeyRecord& current_record(KeyStore& store, const InterfaceState& state, int key_index) {
    const int page = key_index >= kFirstDirectoryKey ? state.directory_page : state.operation_page;
    return store.pages[page][key_index];
}

void text_without_line_end(const char* text, char* out, size_t out_cap) {
    if (out_cap == 0) return;
    const std::string_view kept = without_line_end(text);
    // One byte stays free for the NUL: capacity 4 keeps "abc" of "abcdef\n".
    const size_t n = kept.size() < out_cap ? kept.size() : out_cap - 1;
    std::memcpy(out, kept.data(), n);
    out[n] = '\0';
}

}  // namespace hs
