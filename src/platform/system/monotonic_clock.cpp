#include "platform/system/monotonic_clock.h"

namespace hs {

struct timespec monotonic_now() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now;
}

int32_t ms_since(const struct timespec& start) {
    const struct timespec now = monotonic_now();
    const int64_t ms = (static_cast<int64_t>(now.tv_sec) - start.tv_sec) * 1000 +
                       (now.tv_nsec - start.tv_nsec) / 1000000;
    return static_cast<int32_t>(static_cast<uint32_t>(ms));
}

int32_t ms_left(int32_t deadline_ms, int32_t now_ms) {
    return static_cast<int32_t>(static_cast<uint32_t>(deadline_ms) - static_cast<uint32_t>(now_ms));
}

void sleep_ms(int32_t ms) {
    if (ms <= 0) return;
    const struct timespec pause = {ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    nanosleep(&pause, nullptr);
}

}  // namespace hs
