// Moving a key within its page, the keys between closing up, and copying a
// key to the same key of the next or prior page.
#pragma once

#include "store/context.h"

namespace hs {

void move_copy_key(Context& ctx);
void move_within_page(KeyStore& store, int page, int from_index, int onto_index);
void copy_to_page(KeyStore& store, int source_page, int target_page, int key_index);

}  // namespace hs
