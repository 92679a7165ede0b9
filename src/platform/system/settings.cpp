#include "platform/system/settings.h"

#include <strings.h>  // strcasecmp

#include <cstddef>
#include <cstdlib>

namespace hs {

namespace {

int escape_delay_from(const char* value) {
    constexpr int kDefault = 25, kMax = 10000;
    if (value == nullptr) return kDefault;
    int ms = 0;
    for (const char* v = value; *v != '\0'; ++v) {
        if (*v < '0' || *v > '9') return kDefault;
        ms = ms * 10 + (*v - '0');
        if (ms > kMax) return kDefault;
    }
    return ms;
}

// Whether the value is one of the words, in any case.
template <size_t N>
bool says_one_of(const char* value, const char* const (&words)[N]) {
    if (value == nullptr) return false;
    for (const char* word : words)
        if (strcasecmp(value, word) == 0) return true;
    return false;
}

}  // namespace

const char* read_setting(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] ? value : nullptr;
}

bool setting_says_off(const char* value) {
    static constexpr const char* kOff[] = {"off", "no", "0", "false"};
    return says_one_of(value, kOff);
}

bool setting_says_on(const char* value) {
    static constexpr const char* kOn[] = {"on", "yes", "1", "true"};
    return says_one_of(value, kOn);
}

PlatformSettings read_platform_settings() {
    PlatformSettings s;
    s.term = read_setting("TERM");
    s.escape_delay_ms = escape_delay_from(read_setting("ESCDELAY"));
    s.mouse = !setting_says_off(read_setting("HOPSCOTTER_MOUSE"));
    s.cursor_in_fields = setting_says_on(read_setting("HOPSCOTTER_CURSOR"));
    s.comspec = read_setting("COMSPEC");
    return s;
}

}  // namespace hs
