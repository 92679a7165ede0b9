#include "ops/colour_change.h"

namespace hs {

void change_colours(Context&) {}

}  // namespace hs
