#include "store/switch_file.h"

namespace hs {

void switch_data_file(Context&) {}

}  // namespace hs
