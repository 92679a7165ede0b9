// Inside the data file code: the file layer a run uses, and the places and
// names of rescue copies, which the save also uses to keep a version of the
// file that someone else wrote.
#pragma once

#include <cstddef>

#include "platform/file_layer.h"
#include "store/context.h"

namespace hs {

FileLayer& data_file_layer(Context& ctx);

// Writes one of the data file's messages (the patience messages, the file
// access error) at the start of the window (13,21)-(13,61), in the colours
// that are current.
void show_file_message(Console& console, const char* text);

// Creates a new, empty rescue copy hopper.rescue.N (mode 0600, N the first
// free number) in the root of the current drive, else in $TMPDIR or /tmp.
// Its path goes into path. The open file, or -1 (errno saying why) when
// none could be made.
int create_rescue_file(Context& ctx, char* path, size_t cap);

}  // namespace hs
