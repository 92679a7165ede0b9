// The words that turn a setting of the environment off, the same for every
// setting that can be: HOPSCOTTER_MOUSE, HOPSCOTTER_HISTORY.
#pragma once

namespace hs {

// Whether the value says off: "off", "no", "0" or "false", in any case. An
// unset value (null) says nothing.
bool setting_says_off(const char* value);

}  // namespace hs
