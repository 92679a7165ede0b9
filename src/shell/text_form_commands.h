// --export, --import and --edit: the data file as text, outside the full
// screen. The data file is read and written by the program's own code (the
// same reader, the same save, atomic or in place, with the rescue copy on
// failure); the context's backend is the command-line one, so that a
// failure there comes back here as ProgramEnded.
#pragma once

#include <string>
#include <vector>

#include "shell/command_line.h"
#include "store/context.h"
#include "store/text_form.h"

namespace hs {

// The exit statuses of the three commands.
enum TextCommandStatus {
    kTextCommandDone = 0,
    // Nothing written (errors in the text, a wrong codeword, a failure before
    // the data file was touched, or the user gave up), or a write that failed
    // once the file was being rewritten in place, which standard error says.
    kTextCommandFailed = 1,
    kWrongUsage = 2,  // a misused option, a refused extension, no terminal to ask on
};

// The largest text any of them reads: far beyond the text of a full data
// file, but not an endless input.
constexpr size_t kTextFormReadMax = 16 * 1024 * 1024;

// Each takes the data file's extension from the command line, and
// --import its FILE.
int export_data_file(Context& ctx, const CommandLine& command);
int import_data_file(Context& ctx, const CommandLine& command);
// In edit_session.cpp.
int edit_data_file(Context& ctx, const CommandLine& command);

// The steps the three share.

// Reads the data file named in ctx.state; false (said on standard error)
// when it cannot be read.
bool read_data_file(Context& ctx);
// A locked data file asks for its codeword on the terminal; the status to
// end with, or kTextCommandDone to go on.
int pass_lock(Context& ctx);
// The text form of the store, a codeword in the clear shown as its digest;
// false (said on standard error) when no digest can be made.
bool export_text(Context& ctx, std::string& text);
// Prints each error as FILE:LINE: what is wrong.
void print_errors(const char* file, const std::vector<TextFormError>& errors);
// Puts the form into the store and writes the data file through the save
// path, then says what changed in one line; when nothing did, and the
// file exists, "no changes" and nothing is written. A failed write says
// whether the file was left as it was or may be half written, and where
// the new contents then are. The status to end with.
int write_text_form(Context& ctx, const TextForm& form, const char* path, bool new_file);

}  // namespace hs
