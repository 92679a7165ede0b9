/*
 * Gives the in-process program context drive C as its current drive and a data file name, which
 * stays unset if mapping fails.
 */
#include "bench_context.h"

#include <cstdio>

namespace bench {

bool BenchContext::open(const std::string& dir, const char* data_file_name) {
    if (!ctx->drives.map_drive('C', dir.c_str()) || !ctx->drives.select_drive(3)) return false;
    std::snprintf(ctx->state.data_file_name, sizeof ctx->state.data_file_name, "%s",
                  data_file_name);
    return true;
}

}  // namespace bench
