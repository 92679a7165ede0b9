// Showing a key's contents and programming a key anew.
#pragma once

#include "store/context.h"

namespace hs {

void display_key(Context& ctx);
void reprogram_key(Context& ctx);

}  // namespace hs
