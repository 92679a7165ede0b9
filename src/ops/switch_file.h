// Switching to another data file while the program runs.
#pragma once

#include "store/context.h"

namespace hs {

void switch_data_file(Context& ctx);

}  // namespace hs
