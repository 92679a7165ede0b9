// Locking and freeing the reprogramming keys with a codeword.
#pragma once

#include "store/context.h"

namespace hs {

void codeword_lock(Context& ctx);

}  // namespace hs
