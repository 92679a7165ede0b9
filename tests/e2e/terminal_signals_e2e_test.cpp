// Signals that end the program on a real terminal (a pseudo-terminal whose
// other side the test plays): in the middle of a long read of the data
// file, and at the codeword prompt with core dumps on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/files.h"
#include "support/pty_terminal.h"

namespace hs::test {
namespace {

// A data file as large as a read of it takes minutes: a sparse file, which
// costs no disk.
constexpr off_t kHugeFile = off_t{32} << 30;

// A termination while the program reads a large data file is acted on at
// once, not when the read is done: the program ends of it well before the
// read could have come to an end.
TEST(LongPasses, ATerminationDuringTheReadOfALargeFileEndsTheProgramAtOnce) {
    TempDir drive;
    test::write_file(drive.file("hopper.dat"), "");
    if (truncate(drive.file("hopper.dat").c_str(), kHugeFile) != 0)
        GTEST_SKIP() << "no sparse file of that size here";
    PtyTerminalOptions options;
    options.env = {{"HOPSCOTTER_DRIVE_C", drive.path()}};
    PtyTerminal terminal({HS_BINARY}, drive.path(), options);
    ASSERT_TRUE(terminal.started());
    ASSERT_TRUE(terminal.output_until("PLEASE BE PATIENT: reading the data file", 0, 20000))
        << testing::PrintToString(terminal.output());
    ASSERT_EQ(kill(terminal.pid(), SIGTERM), 0);
    const int status = terminal.wait_exit(5000);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the program went on reading: " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
}  // namespace hs::test
