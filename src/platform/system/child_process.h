// Starting the command interpreter for one command line, as a child
// process of the program, the way system() does it but with the
// interpreter chosen from COMSPEC.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstddef>

namespace hs {

// Whether path names a regular file that this process may execute.
bool is_executable_file(const char* path);

// Looks for a program by its name (no slash in it) in the directories of
// PATH, in their order, as a shell does: the first that holds an executable
// regular file of that name gives its path, into out. Empty and relative
// entries are passed over, so that nothing is ever taken from the current
// directory. False when there is none, or out has no room for the path.
bool find_on_path(const char* program, char* out, size_t cap);

// The program's signal dispositions while it waits for a child it started
// in the foreground (a command, the editor), as system() has them: an
// interrupt or a quit from the keyboard is the child's business, so the
// program ignores both, and a stop stops the program along with the child.
// What was there before comes back when it goes; whether each of the two
// was ignored already is what the child is to get (start_command).
class ForegroundWait {
  public:
    ForegroundWait();
    ~ForegroundWait();
    ForegroundWait(const ForegroundWait&) = delete;
    ForegroundWait& operator=(const ForegroundWait&) = delete;
    bool interrupt_was_ignored() const { return before_[0].sa_handler == SIG_IGN; }
    bool quit_was_ignored() const { return before_[1].sa_handler == SIG_IGN; }

  private:
    struct sigaction before_[3];  // SIGINT, SIGQUIT, SIGTSTP
};

// The interpreter for command lines: COMSPEC when it names an executable
// file, by an absolute path or by a name without a slash found on PATH
// (find_on_path); else /bin/sh. A relative path is never looked for in the
// current directory. What PATH gave stays valid until the next call.
const char* command_interpreter(const char* comspec);

// Starts `interpreter -c line` (argv exactly that) in the directory, with
// PWD set to it. The child gets SIGINT and SIGQUIT with default handling
// unless they are ignored by the choice of whoever started the program
// (int_ignored, quit_ignored). An interpreter that cannot be run (exec
// fails: no format the system knows, a missing #! program) gives way to
// /bin/sh. Returns the child's pid, or -1 when it could not be started:
// fork failed, the directory could not be entered, or no exec succeeded
// (the child is then reaped). A directory that cannot be entered is said
// in a line on standard error, folded to the terminal's width at blanks
// (folded_line.h), which names it as shown_directory has it: its visible
// form, as the caller makes it for the user's terminal (null: as it is).
pid_t start_command(const char* interpreter, const char* line, const char* directory,
                    const char* shown_directory, bool int_ignored, bool quit_ignored);

// Starts the program argv[0] (an absolute path) with the arguments argv
// (ending in a null), as start_command starts an interpreter, with the same
// handling of SIGINT and SIGQUIT, but with no other program in its place
// and, without a directory (null), where the program is. Returns the
// child's pid, or -1 when it could not be started (the child is reaped).
pid_t start_program(const char* const argv[], const char* directory, bool int_ignored,
                    bool quit_ignored);

// Waits for the child pid to end, again after an interruption by a signal,
// and puts its wait status into wait_status. False when the wait fails.
bool wait_for_end(pid_t pid, int& wait_status);

// The status a finished command reports: its exit status, or 128 plus the
// signal that ended it, as shells do.
int command_status(int wait_status);

}  // namespace hs
