// The user's own editor, for --edit: $VISUAL, else $EDITOR, else a program
// named editor, else vi, found on PATH, as other tools that hand a file to
// an editor choose it.
#pragma once

#include <string>

namespace hs {

// Runs the editor on the file and waits for it to end. While it runs,
// Ctrl+C and Ctrl+\ are the editor's business: the waiting program ignores
// them, and a stop (Ctrl+Z) stops it along with the editor. name gets what the editor is called,
// for messages. Returns the editor's exit status (128 + n when a signal n ended it), or -1 when no
// editor was found or it could not be started.
int run_editor(const char* path, std::string& name);

}  // namespace hs
