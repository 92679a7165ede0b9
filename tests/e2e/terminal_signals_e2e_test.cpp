// Signals that end the program on a real terminal (a pseudo-terminal whose
// other side the test plays): in the middle of a long read of the data
// file, and while the terminal has stopped reading.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/pty_terminal.h"

namespace hs::test {
namespace {

// A data file as large as a read of it takes minutes: a sparse file, which
// costs no disk.
constexpr off_t kHugeFile = off_t{32} << 30;

// The program on the pty, with drive C on the directory.
PtyTerminalOptions on_drive(const TempDir& drive) {
    PtyTerminalOptions options;
    options.env = {{"HOPSCOTTER_DRIVE_C", drive.path()}};
    return options;
}

// A termination while the program reads a large data file is acted on at
// once, not when the read is done: the program ends of it well before the
// read could have come to an end.
TEST(LongPasses, ATerminationDuringTheReadOfALargeFileEndsTheProgramAtOnce) {
    TempDir drive;
    test::write_file(drive.file("hopper.dat"), "");
    if (truncate(drive.file("hopper.dat").c_str(), kHugeFile) != 0)
        GTEST_SKIP() << "no sparse file of that size here";
    PtyTerminal terminal({HS_BINARY}, drive.path(), on_drive(drive));
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.output_until("PLEASE BE PATIENT: reading the data file", 0, 20000))
        << testing::PrintToString(terminal.output());
    ASSERT_EQ(kill(terminal.pid(), SIGTERM), 0);
    const int status = terminal.wait_exit(5000);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the program went on reading: " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// Programs key A of page 0 ("CHANGED", "echo changed") once the main screen
// is up (which a large data file may take a while to bring).
bool change_key_a(PtyTerminal& terminal) {
    if (!terminal.output_until("OPERATION KEYS", 0, 20000)) return false;
    const char* const steps[][2] = {{"]a", "KEY DESCRIPTION?"},
                                    {"CHANGED\r", "CONTENTS OF KEY?"},
                                    {"echo changed\r", "UPGRADED"}};
    for (const auto& [keys, answer] : steps) {
        terminal.send(keys);
        if (!terminal.output_until(answer)) return false;
    }
    return true;
}

// Whether the process is blocked in a write (from /proc; false when that
// cannot be read).
bool blocked_in_write(pid_t pid) {
    const std::string call = read_file("/proc/" + std::to_string(pid) + "/syscall");
    return !call.empty() && std::atol(call.c_str()) == SYS_write;
}

// A terminal that has stopped reading (a stalled ssh link, a suspended
// terminal emulator) while the program has output for it: the program is
// made to repaint until its write waits for room. A termination or a
// hang-up then writes the rescue copy and ends the program at once (a
// second is promised; the wait here is generous), whether or not anyone
// reads; once the terminal reads again, it is put back as it was.
TEST(StalledTerminal, AnEndingSignalRescuesAndEndsAtOnceWhenNobodyReads) {
    const std::string data = DataFileBuilder().description(0, 0, "OLD").bytes();
    const std::string changed =
        DataFileBuilder().description(0, 0, "CHANGED").contents(0, 0, "echo changed").bytes();
    constexpr int kTries = 10;
    int late = 0, unrescued = 0, blocked_tries = 0, unrestored = 0;
    for (const int signal : {SIGTERM, SIGHUP}) {
        for (int i = 0; i < kTries; ++i) {
            TempDir drive;
            write_file(drive.file("hopper.dat"), data);
            PtyTerminal terminal({HS_BINARY}, drive.path(), on_drive(drive));
            ASSERT_TRUE(change_key_a(terminal));
            // From here nobody reads.
            bool blocked = false;
            for (int k = 0; k < 400 && !blocked; ++k) {
                terminal.send(";");
                usleep(2000);
                blocked = blocked_in_write(terminal.pid());
            }
            blocked_tries += blocked ? 1 : 0;
            const size_t before = terminal.output().size();
            ASSERT_EQ(kill(terminal.pid(), signal), 0);
            const int status = terminal.wait_exit_unread(5000);
            if (status == -1) ++late;
            if (read_file(drive.file("hopper.rescue.1")) != changed) ++unrescued;
            if (status == -1) {
                terminal.wait_exit();
                continue;
            }
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
            terminal.settle();
            if (terminal.output().find("\x1b[?1049l", before) == std::string::npos ||
                !(terminal.modes().c_lflag & ICANON))
                ++unrestored;
        }
    }
    EXPECT_GT(blocked_tries, 0) << "the program was never seen waiting to write";
    EXPECT_EQ(late, 0) << "of " << 2 * kTries << " tries (" << blocked_tries << " blocked)";
    EXPECT_EQ(unrescued, 0) << "of " << 2 * kTries << " tries";
    EXPECT_EQ(unrestored, 0) << "of " << 2 * kTries << " tries";
}

// Fills the output queue of the program's terminal (its other end, the
// slave, opened here too) until it takes nothing for a while: the terminal
// has stopped reading, and the program's next write waits for room.
void fill_output_queue(pid_t program) {
    char name[PATH_MAX] = {};
    const std::string link = "/proc/" + std::to_string(program) + "/fd/0";
    if (readlink(link.c_str(), name, sizeof name - 1) <= 0) return;
    const int slave = open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) return;
    const std::string filler(512, '.');
    for (int quiet = 0; quiet < 20;) {
        if (write(slave, filler.data(), filler.size()) > 0 || write(slave, ".", 1) > 0)
            quiet = 0;
        else
            ++quiet, usleep(5000);
    }
    close(slave);
}

// A signal that comes during a save, whose message then goes to a terminal
// that has stopped reading: the save is finished (the look at a large file
// takes a good part of a second, long enough for its message), and the
// program ends; the message's write does not hold the ending back.
TEST(StalledTerminal, ASignalDuringASaveWhoseMessageTheTerminalDoesNotTake) {
    const std::string changed =
        DataFileBuilder().description(0, 0, "CHANGED").contents(0, 0, "echo changed").bytes();
    constexpr int kTries = 3;
    int late = 0, lost = 0;
    for (const int signal : {SIGTERM, SIGHUP}) {
        for (int i = 0; i < kTries; ++i) {
            TempDir drive;
            // A data file of zeros, which holds no keys, large enough that a
            // look at it takes a while.
            write_file(drive.file("hopper.dat"), "");
            ASSERT_EQ(truncate(drive.file("hopper.dat").c_str(), off_t{256} << 20), 0);
            PtyTerminal terminal({HS_BINARY}, drive.path(), on_drive(drive));
            ASSERT_TRUE(change_key_a(terminal));
            terminal.settle(50);
            // From here nobody reads. Tab starts the save, which writes
            // nothing to the terminal until its message is due.
            fill_output_queue(terminal.pid());
            terminal.send("\t");
            usleep(20000);
            ASSERT_EQ(kill(terminal.pid(), signal), 0);
            const int status = terminal.wait_exit_unread(5000);
            if (status == -1) ++late;
            if (read_file(drive.file("hopper.dat")) != changed &&
                read_file(drive.file("hopper.rescue.1")) != changed)
                ++lost;
            terminal.wait_exit();
        }
    }
    EXPECT_EQ(late, 0) << "of " << 2 * kTries << " tries";
    EXPECT_EQ(lost, 0) << "of " << 2 * kTries << " tries";
}

}  // namespace
}  // namespace hs::test
