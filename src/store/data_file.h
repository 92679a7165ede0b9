// Reading and writing the data file in the root of the current drive.
//
// A load reads the whole file into a copy of the store and keeps it only
// when every byte could be read: a read error is a file that cannot be read,
// never an end that leaves keys empty for the next save to write out. Only a
// regular file is a data file.
//
// A save replaces the file through the file layer: atomically as a rule, in
// place where the file's links, owner or group must stay. When the file is
// no longer what this run last read or wrote (another copy of the program,
// an editor), what it holds is first kept as a rescue copy.
//
// How a failure ends the run, and the rescue copies of unsaved changes:
// data_file_rescue.h.
#pragma once

#include "store/context.h"

namespace hs {

// The console as every read or write of the data file starts from, and as
// the program ends: the root directory of the current drive current, light
// grey on black, the whole screen cleared.
void plain_screen_in_root(Context& ctx);

// Reads the file named by data_file_name over the store. When it cannot be
// opened or read, the program ends with status 255 after the file access
// message.
void load_data_file(Context& ctx);
// For a command that makes the data file when it is not there yet: true
// when the system says that no file of that name exists (ENOENT). The store
// as it stands then counts as what the file holds, and the file as known to
// be absent, so that one that turns up before the save is kept as a rescue
// copy before it is replaced. False for anything else, a file there or one
// that cannot be looked at (EACCES, EIO, ELOOP): the caller loads it then,
// and the load takes its failure path where it must.
bool begin_new_data_file(Context& ctx);
// Writes the store to the file named by data_file_name. When it cannot be
// written, the program ends with status 255 after the file access message
// (having first put a rescue copy of unsaved changes in a safe place).
void save_data_file(Context& ctx);
}  // namespace hs
