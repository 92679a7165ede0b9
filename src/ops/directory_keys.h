// Directory keys, auto mode, the mode report and drive selection.
#pragma once

#include "store/context.h"

namespace hs {

void run_directory_key(Context& ctx, int key_index);
void toggle_auto_mode(Context& ctx);
void report_mode(Context& ctx);
void enter_new_drive(Context& ctx);
void report_directory(Context& ctx);

}  // namespace hs
