#include "ops/key_programming.h"

namespace hs {

void display_key(Context&) {}
void reprogram_key(Context&) {}

}  // namespace hs
