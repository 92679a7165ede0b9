// The colour change sequence: header colours, then option colours, each
// stepped with comma (background) and period (text) while the screen shows
// the result.
#pragma once

#include "store/context.h"

namespace hs {

void change_colours(Context& ctx);

}  // namespace hs
