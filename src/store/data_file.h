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
// Every way of ending with status 255 leaves one line on standard error:
// what failed, where, why, and where the unsaved changes went.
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

// The file access failure: message in row 13, one key, cleared screen, and
// the end of the program with status 255. A rescue copy of unsaved changes
// is written first. why begins the line on standard error ("cannot open
// data file PATH: REASON"), which goes on to say where the changes went.
// A save that fails says what it had made by then (FailedSave).
struct FailedSave {
    // The image of the store it was writing, in ctx.image, its codeword
    // sealed: the rescue copy is that image. 0 before the save made it.
    size_t image_length = 0;
    // The safety copy of a rewrite in place that failed once the file was
    // being rewritten: the line says that the file may be half written and
    // that its new contents are whole there, and ctx.rescue keeps its path.
    const char* safety_copy = nullptr;
};
[[noreturn]] void data_file_failure(Context& ctx, const char* why, const FailedSave& save = {});
// The same for an extension that names no data file ("exe", a path),
// named in the line as the user gave it (the locale's encoding).
[[noreturn]] void refuse_extension(Context& ctx, const char* extension);

// True when the keys, lock or colours differ from what the data file last
// read or written holds.
bool has_unsaved_changes(Context& ctx);

// Writes a rescue copy of the store when it holds unsaved changes: into the
// root of the current drive as hopper.rescue.N, else into $TMPDIR or /tmp.
// The path goes into out. False when there was nothing to save or no copy
// could be written. A run writes one at most: later calls give the first
// one's outcome.
bool write_rescue_copy(Context& ctx, char* out, size_t out_cap);

// Keeps the line on standard error for a run that ends of a signal: what
// (e.g. "terminated"), and where the unsaved changes went, after writing
// the rescue copy. Nothing when nothing is unsaved, or when the line of a
// failure that ends the run was kept already.
void note_signal_ending(Context& ctx, const char* what);

// The file image last read or written, for has_unsaved_changes.
void remember_saved_image(Context& ctx);

}  // namespace hs
