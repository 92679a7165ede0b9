// How a run ends with status 255, and the rescue copies of unsaved changes.
// Every way of ending with 255 leaves one line on standard error: what
// failed, where, why, and where the unsaved changes went.
//
// Also, for the data file code itself: the file layer a run uses, its
// row-13 messages, and the places and names of rescue copies, which the
// save also uses to keep a version of the file that someone else wrote.
#pragma once

#include <cstddef>

#include "platform/files/file_layer.h"
#include "store/context.h"

namespace hs {

// What a save that fails had made by then.
struct FailedSave {
    // The image of the store it was writing, in ctx.image, its codeword
    // sealed: the rescue copy is that image. 0 before the save made it.
    size_t image_length = 0;
    // The safety copy of a rewrite in place that failed once the file was
    // being rewritten: the line says that the file may be half written and
    // that its new contents are whole there, and ctx.rescue keeps its path.
    const char* safety_copy = nullptr;
};

// The file access failure: message in row 13, one key, cleared screen, and
// the end of the program with status 255. A rescue copy of unsaved changes
// is written first. why begins the line on standard error ("cannot open
// data file PATH: REASON"), which goes on to say where the changes went; a
// save that fails says what it had made.
[[noreturn]] void data_file_failure(Context& ctx, const char* why, const FailedSave& save = {});
// The same for an extension that names no data file ("exe", a path),
// named in the line as the user gave it (the locale's encoding).
[[noreturn]] void refuse_extension(Context& ctx, const char* extension);

// True when the keys, lock or colours differ from what the data file last
// read or written holds.
bool has_unsaved_changes(Context& ctx);

// Writes a rescue copy of the store when it holds unsaved changes, as
// hopper.rescue.N in the first place that takes it whole (write_rescue_file).
// The path goes into out. False when there was nothing to save or no copy
// could be written. A run writes one at most: later calls give the first
// one's outcome.
bool write_rescue_copy(Context& ctx, char* out, size_t out_cap);

// For Esc, which leaves without saving: when the keys, lock or colours
// hold changes that are not in the data file, they are kept in one file of
// the state directory, left-unsaved.dat (a data file, mode 0600), which the
// next such Esc replaces, and one line on standard error says where and how
// to bring them back. Nothing is written when nothing changed.
void keep_left_unsaved(Context& ctx);

// Keeps the line on standard error for a run that ends of a signal: what
// (e.g. "terminated"), and where the unsaved changes went, after writing
// the rescue copy. Nothing when nothing is unsaved, or when the line of a
// failure that ends the run was kept already.
void note_signal_ending(Context& ctx, const char* what);

// The file image last read or written, for has_unsaved_changes.
void remember_saved_image(Context& ctx);

// For the data file code.

// Writes one of the data file's messages (the patience messages, the file
// access error) at the start of the window (13,21)-(13,61), in the colours
// that are current.
void show_file_message(Console& console, const char* text);

// What goes into a rescue copy: written into fd, a new file at path, and
// made durable (FileLayer::write_durably, which closes fd and removes the
// file on failure). False, errno saying why, when it could not be written
// whole.
class RescueContents {
  public:
    virtual ~RescueContents() = default;
    virtual bool write(FileLayer& files, int fd, const char* path) = 0;
};

// Writes a new rescue copy hopper.rescue.N (mode 0600, N the first free
// number), trying each place in turn until one takes it whole: the root of
// the current drive, $TMPDIR, /tmp, $HOME. A full drive thus sends it on to
// the next place. Its path goes into path. False (errno saying why the last
// place failed) when none did.
bool write_rescue_file(Context& ctx, RescueContents& contents, char* path, size_t cap);

}  // namespace hs
