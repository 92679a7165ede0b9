// Test support: a stand-in for the command interpreter (COMSPEC), so that
// tests of what the program runs see each command line and its directory
// without anything being run. The program starts the interpreter as
// "COMSPEC -c LINE"; the recorder appends to its log one entry a command:
// each argument between the brackets, then the separator and the directory
// it ran in (links resolved), then a line end. With brackets "<>" and
// separator " ": "<-c><echo hi> /tmp/drive\n".
#pragma once

#include <string>

namespace hs::test {

// Writes text to path as a shell script the tests can execute.
void write_script(const std::string& path, const std::string& text);

// Writes the recorder to path; brackets holds the opening and the closing
// character. Neither they nor the separator may hold a single quote.
void write_command_recorder(const std::string& path, const std::string& log,
                            const std::string& brackets, const std::string& separator);

}  // namespace hs::test
