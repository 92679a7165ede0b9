#include "ops/move_copy.h"

namespace hs {

void move_copy_key(Context&) {}
void move_within_page(KeyStore&, int, int, int) {}
void copy_to_page(KeyStore&, int, int, int) {}

}  // namespace hs
