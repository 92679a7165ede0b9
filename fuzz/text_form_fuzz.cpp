// Arbitrary bytes, both as a text form and as a data file.
//
// As a text form, over a free and over a locked data file: the reader never
// crashes; when it reports no errors, every key fits its field and holds no
// byte a data file cannot keep, and writing the form as text and reading
// that again gives the same keys and colours.
//
// As a data file: whatever the data file's reader keeps, its text form is
// read back without an error and gives the same data file, byte for byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "store/codeword.h"
#include "store/data_file_format.h"
#include "store/text_form.h"
#include "support/codewords.h"
#include "support/string_source.h"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "text form: %s\n", what);
    std::abort();
}

void check_fields(const hs::KeyStore& store) {
    for (const auto& page : store.pages)
        for (const auto& r : page)
            for (const char* text : {r.description, r.contents}) {
                const size_t n = std::strlen(text);
                const size_t cap = text == r.description ? hs::kDescriptionMax : hs::kContentsMax;
                if (n == 0 || text[n - 1] != '\n') fail("a text without its line end");
                if (n - 1 > cap) fail("a text beyond its field");
                for (size_t i = 0; i + 1 < n; ++i)
                    if (text[i] == '\n' || text[i] == 26) fail("a byte no data file keeps");
            }
}

bool same_keys(const hs::KeyStore& a, const hs::KeyStore& b) {
    for (int p = 0; p < hs::kPages; ++p)
        for (int k = 0; k < hs::kKeysPerPage; ++k)
            if (std::strcmp(a.pages[p][k].description, b.pages[p][k].description) != 0 ||
                std::strcmp(a.pages[p][k].contents, b.pages[p][k].contents) != 0)
                return false;
    return true;
}

hs::TextForm form, again;
hs::KeyStore store;
char image[hs::kDataFileImageMax], second_image[hs::kDataFileImageMax];

void as_text_form(std::string_view text, const hs::InterfaceState& data_file) {
    if (!hs::parse_text_form(text, &data_file, form).empty()) return;
    check_fields(form.store);
    hs::InterfaceState state = data_file;
    state.colors = form.colors;
    const std::string written = hs::format_text_form(form.store, state, "hopper.dat");
    if (!hs::parse_text_form(written, &data_file, again).empty())
        fail("the text written from a good form has errors");
    if (!same_keys(form.store, again.store) || !(form.colors == again.colors))
        fail("the text written from a good form reads differently");
}

void as_data_file(const uint8_t* data, size_t size) {
    store = hs::KeyStore{};
    hs::InterfaceState state{};
    hs::test::StringSource source(std::string(reinterpret_cast<const char*>(data), size), 11);
    hs::parse_data_file(source, store, state);
    // A codeword in the clear is shown as a digest; one fixed digest stands
    // in for it here, as making one costs more than a whole run.
    if (state.codeword[0] && !hs::is_stored_codeword(state.codeword))
        std::strcpy(state.codeword, hs::test::kSecretDigest);
    const std::string text = hs::format_text_form(store, state, "hopper.dat");
    if (!hs::parse_text_form(text, &state, form).empty()) fail("an exported text has errors");
    hs::InterfaceState written = state;
    written.colors = form.colors;
    written.lock_flag = form.lock_flag;
    std::memcpy(written.codeword, form.codeword, sizeof written.codeword);
    const size_t a = hs::format_data_file(store, state, image, sizeof image);
    const size_t b = hs::format_data_file(form.store, written, second_image, sizeof second_image);
    if (a != b || std::memcmp(image, second_image, a) != 0)
        fail("export and import do not give the data file back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    hs::InterfaceState free_file{};
    free_file.colors = hs::ColorScheme{7, 0, 0, 7};
    as_text_form(text, free_file);
    hs::InterfaceState locked_file = free_file;
    locked_file.lock_flag = 1;
    std::strcpy(locked_file.codeword, hs::test::kSecretDigest);
    locked_file.colors = hs::ColorScheme{99, -1, 0, 7};
    as_text_form(text, locked_file);
    as_data_file(data, size);
    return 0;
}
