#include "platform/system/setting_switch.h"

#include <strings.h>  // strcasecmp

namespace hs {

bool setting_says_off(const char* value) {
    if (value == nullptr) return false;
    static constexpr const char* kOff[] = {"off", "no", "0", "false"};
    for (const char* off : kOff)
        if (strcasecmp(value, off) == 0) return true;
    return false;
}

}  // namespace hs
