/*
 * Runs a line through system() with its standard streams redirected to files, then reads both
 * outputs back.
 */
#include "support/shell_run.h"

#include <sys/wait.h>

#include <cstdlib>

#include "support/files.h"

namespace hs::test {

ShellResult run_shell(const std::string& line, const std::string& input) {
    TempDir dir;
    write_file(dir.file("in"), input);
    // The parentheses make the redirections cover all of a line such as "a; b".
    const std::string command =
        "(" + line + ") <" + dir.file("in") + " >" + dir.file("out") + " 2>" + dir.file("err");
    const int rc = std::system(command.c_str());
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, read_file(dir.file("out")),
            read_file(dir.file("err"))};
}

}  // namespace hs::test
