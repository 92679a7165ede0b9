#include "store/data_file_name.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/text/cp437.h"
#include "store/ascii.h"

namespace hs {

namespace {

// The longest extension a data file name can hold: "hopper." and four
// characters fill its eleven. (The ' key's field takes three of them.)
constexpr size_t kExtensionLengthMax = 4;

// The text with its ASCII letters in lower case, cut to fit.
void lower_case(const char* in, char* out, size_t cap) {
    const size_t n = std::min(std::strlen(in), cap - 1);
    std::memcpy(out, in, n);
    out[n] = '\0';
    ascii_lower_case(out, n);
}

}  // namespace

bool extension_allowed(const char* extension) {
    if (std::strlen(extension) > kExtensionLengthMax || std::strpbrk(extension, "/\\") ||
        std::strcmp(extension, ".") == 0 || std::strcmp(extension, "..") == 0)
        return false;
    char lower[kExtensionLengthMax + 1];
    lower_case(extension, lower, sizeof lower);
    return std::strncmp(lower, "exe", 3) != 0 && std::strncmp(lower, "com", 3) != 0;
}

void data_file_name_for(const char* extension, char* name, size_t name_cap) {
    if (!extension || extension[0] == '\0') {
        std::snprintf(name, name_cap, "hopper.dat");
        return;
    }
    char lower[kExtensionLengthMax + 1];
    lower_case(extension, lower, sizeof lower);
    std::snprintf(name, name_cap, "hopper.%s", lower);
}

void host_file_name(const char* name, char* out, size_t cap) {
    cp437_to_utf8(name, out, cap);
}

}  // namespace hs
