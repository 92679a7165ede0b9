// The backend of the commands that run without the full screen (--export,
// --import, --edit). They read and write the data file through the same
// code as the program, whose failure path shows a message on the screen
// model, waits for a key and ends the program; here there is no screen and
// nobody to press a key, so the wait returns at once, the lines kept for
// standard error are written at once, and the end is thrown as
// ProgramEnded for the command to report and choose its own exit status.
#pragma once

#include <time.h>

#include "platform/pc/backend.h"

namespace hs {

class CommandLineBackend : public Backend {
  public:
    // A file size limit (ulimit -f) makes a write fail, so that the save
    // takes its failure path, instead of ending the process half way.
    CommandLineBackend();
    Keystroke wait_keystroke(const Console& console, const KeyWait& wait) override;
    int32_t clock_ms() override;
    void sleep_until(const Console& console, int32_t deadline_ms) override;
    // Nothing runs here: the commands run no command lines.
    CommandEnd run_command(Console& console, const char* line, const char* host_directory) override;
    void note_for_exit(const char* line) override;
    // There is no screen to paint.
    void repaint_terminal() override {}
    [[noreturn]] void end(int status) override;

  private:
    struct timespec start_;
};

}  // namespace hs
