// Test support: a shell command line run to its end, with what it wrote on
// standard output and standard error and its exit status, for the tests of
// the program's command-line options.
#pragma once

#include <string>

namespace hs::test {

struct ShellResult {
    int status;       // the exit status; -1 when a signal ended the shell
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs the line with sh, its standard input read from input (nothing: at
// its end at once), so that nothing can wait for a terminal.
ShellResult run_shell(const std::string& line, const std::string& input = "");

}  // namespace hs::test
