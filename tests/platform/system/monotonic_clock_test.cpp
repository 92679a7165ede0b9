// The backends' millisecond count wraps like a tick counter; what is left of
// a wait must stay right across the wrap, or a wait that spans it would end
// at once or never.
#include "platform/system/monotonic_clock.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace hs {
namespace {

TEST(MonotonicClock, TimeLeftAcrossTheWrap) {
    constexpr int32_t kMax = INT32_MAX, kMin = INT32_MIN;
    const struct {
        const char* label;
        int32_t deadline, now, left;
    } cases[] = {
        {"ahead", 1500, 1000, 500},
        {"reached", 1000, 1000, 0},
        {"passed", 1000, 1500, -500},
        {"deadline beyond the wrap", kMin + 99, kMax - 100, 200},
        {"passed, the count wrapped since", kMax - 100, kMin + 99, -200},
        {"from the last negative to zero", 0, -1, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(ms_left(c.deadline, c.now), c.left) << c.label;
}

TEST(MonotonicClock, CountsFromItsStartAndSleeps) {
    const struct timespec start = monotonic_now();
    EXPECT_GE(ms_since(start), 0);
    sleep_ms(0);   // nothing to wait for: returns at once
    sleep_ms(-5);  // a deadline that has passed: the same
    sleep_ms(3);
    EXPECT_GE(ms_since(start), 3);
}

}  // namespace
}  // namespace hs
