// The file that keeps the parameter answers from one run to the next
// ($XDG_STATE_HOME/hopscotter/history): read when a field first asks for
// an earlier answer, read again when another copy of the program has
// written it since, and replaced after every command that was given
// answers. A file that is missing, cannot be read or is no history of
// answers (damaged, or some other file) never stops a command: the run
// goes on with what it has and replaces the file at the next write.
#pragma once

#include "store/context.h"

namespace hs {

// The history the fields of a prompt bring back, up to date with the file;
// null when no answers are kept (HOPSCOTTER_HISTORY=off).
const AnswerHistory* earlier_answers(Context& ctx);

// Keeps the answers a command line was given, answers[i] for parameter
// i + 1, and writes the file with them: under its lock, over what the file
// holds by then, so that no copy of the program loses another's answers.
void keep_answers(Context& ctx, const char* command, const char* const answers[], int count);

// Writes the answers that the file does not hold yet because a write could
// not be made (the lock was held too long, the disk was full), if there are
// any: the next command's write takes them too, and so does the end of the
// run.
void write_unsaved_answers(Context& ctx);

}  // namespace hs
