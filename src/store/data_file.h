// Reading and writing the data file in the root of the current drive.
// A write replaces the file atomically: the new image goes to a temporary
// file beside it, is flushed to disk and renamed over the old one, so that a
// crash or a failure at any moment leaves either the old or the new file.
#pragma once

#include "store/context.h"

namespace hs {

// The console as every read or write of the data file starts from, and as
// the program ends: the root directory of the current drive current, light
// grey on black, the whole screen cleared.
void plain_screen_in_root(Context& ctx);

// Reads the file named by data_file_name over the store. When it cannot be
// opened, the program ends with status 255 after the file access message.
void load_data_file(Context& ctx);
// Writes the store to the file named by data_file_name. When it cannot be
// written, the program ends with status 255 after the file access message
// (having first put a rescue copy of unsaved changes in a safe place).
void save_data_file(Context& ctx);

// The file access failure: message in row 13, one key, cleared screen, and
// the end of the program with status 255. A rescue copy of unsaved changes
// is written first.
// why says, for that line on standard error, what went wrong.
[[noreturn]] void data_file_failure(Context& ctx, const char* why);

// True when the keys, lock or colours differ from what the data file last
// read or written holds.
bool has_unsaved_changes(Context& ctx);

// Writes a rescue copy of the store when it holds unsaved changes: into the
// root of the current drive as hopper.rescue.N, else into $TMPDIR or /tmp.
// The path goes into out. False when there was nothing to save or no copy
// could be written.
bool write_rescue_copy(Context& ctx, char* out, size_t out_cap);

// The file image last read or written, for has_unsaved_changes.
void remember_saved_image(Context& ctx);

}  // namespace hs
