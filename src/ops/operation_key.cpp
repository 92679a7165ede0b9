#include "ops/operation_key.h"

namespace hs {

void run_operation_key(Context&, int) {}

}  // namespace hs
