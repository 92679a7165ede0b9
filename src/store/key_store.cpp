#include "store/key_store.h"

#include <cstring>

namespace hs {

KeyRecord& current_record(KeyStore& store, const InterfaceState& state, int key_index) {
    const int page = key_index >= kFirstDirectoryKey ? state.directory_page : state.operation_page;
    return store.pages[page][key_index];
}

void text_without_line_end(const char* text, char* out, size_t out_cap) {
    if (out_cap == 0) return;
    size_t n = std::strlen(text);
    if (n > 0 && text[n - 1] == '\n') --n;
    if (n >= out_cap) n = out_cap - 1;
    std::memcpy(out, text, n);
    out[n] = '\0';
}

}  // namespace hs
