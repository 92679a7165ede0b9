#include "platform/system/settings.h"

#include <strings.h>  // strcasecmp

#include <cstdlib>

namespace hs {

namespace {

int escape_delay_from(const char* value) {
    constexpr int kDefault = 25, kMax = 10000;
    if (value == nullptr || *value == '\0') return kDefault;
    int ms = 0;
    for (const char* v = value; *v != '\0'; ++v) {
        if (*v < '0' || *v > '9') return kDefault;
        ms = ms * 10 + (*v - '0');
        if (ms > kMax) return kDefault;
    }
    return ms;
}

}  // namespace

const char* read_setting(const char* name) {
    return std::getenv(name);
}

bool setting_says_off(const char* value) {
    if (value == nullptr) return false;
    static constexpr const char* kOff[] = {"off", "no", "0", "false"};
    for (const char* off : kOff)
        if (strcasecmp(value, off) == 0) return true;
    return false;
}

PlatformSettings read_platform_settings() {
    PlatformSettings s;
    s.term = read_setting("TERM");
    s.escape_delay_ms = escape_delay_from(read_setting("ESCDELAY"));
    s.mouse = !setting_says_off(read_setting("HOPSCOTTER_MOUSE"));
    s.comspec = read_setting("COMSPEC");
    return s;
}

}  // namespace hs
