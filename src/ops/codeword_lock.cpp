#include "ops/codeword_lock.h"

namespace hs {

void codeword_lock(Context&) {}

}  // namespace hs
