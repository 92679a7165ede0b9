#include "ops/directory_keys.h"

namespace hs {

void run_directory_key(Context&, int) {}
void toggle_auto_mode(Context&) {}
void report_mode(Context&) {}
void enter_new_drive(Context&) {}
void report_directory(Context&) {}

}  // namespace hs
