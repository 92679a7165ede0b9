// The backends' clock: milliseconds on the monotonic clock, counted from a
// start the backend keeps, in an int32_t that wraps as a tick counter does.
// Time left is taken as an unsigned difference, so a wrap of the count
// neither ends a wait early nor makes it last for ever.
#pragma once

#include <time.h>

#include <cstdint>

namespace hs {

struct timespec monotonic_now();
int32_t ms_since(const struct timespec& start);
// Milliseconds from now_ms until deadline_ms; zero or less once it has come.
int32_t ms_left(int32_t deadline_ms, int32_t now_ms);
// Sleeps for ms milliseconds, or less when a signal comes.
void sleep_ms(int32_t ms);

}  // namespace hs
