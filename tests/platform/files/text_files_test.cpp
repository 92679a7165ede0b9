// Whole text files for the command-line tools: the text that --import reads
// however the user gives it (a file, a pipe, a FIFO, standard input) and the
// reasons it gives when it cannot; the private temporary file of --edit.
// Cases that change what belongs to the whole process (standard input,
// signal dispositions) run in a child process.
#include "platform/files/text_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <thread>

#include "support/child_process.h"
#include "support/files.h"

namespace hs {
namespace {

using test::TempDir;

const std::string kText = "[operation page 0]\nA LIST | ls -l\n";

// What read_text_file gives for path, run in a child after prepare: the
// text read, or "failed: " and the reason.
std::string read_in_child(const std::string& path, const std::function<void()>& prepare = {}) {
    const auto child = test::run_in_child([&] {
        signal(SIGPIPE, SIG_IGN);  // a writer whose reader went must not end the child
        if (prepare) prepare();
        std::string text, why;
        return read_text_file(path.c_str(), 1 << 20, text, why) ? text : "failed: " + why;
    });
    if (!child) return "!no child process";
    if (!WIFEXITED(child->status)) return child->text + "!the child did not end normally";
    return child->text;
}

// The reading end of a pipe that holds text and has no writer left.
int pipe_holding(const std::string& text) {
    int fds[2] = {-1, -1};
    if (pipe(fds) != 0 || write(fds[1], text.data(), text.size()) < 0) _exit(3);
    close(fds[1]);
    return fds[0];
}

// Writes text into the FIFO once a reader has opened it, giving up after a
// few seconds (then the reader never came).
void write_when_read(const std::string& fifo, const std::string& text) {
    for (int tries = 0; tries < 500; ++tries) {
        const int fd = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            if (write(fd, text.data(), text.size()) < 0) {
            }
            close(fd);
            return;
        }
        const struct timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

// The text of --import is the user's input: a pipe such as <(command) or
// /dev/stdin, and a FIFO with its writer, read as a file is.
TEST(ReadTextFile, AFileAPipeAFifoAndStandardInputGiveTheirText) {
    TempDir dir;
    const std::string file = dir.file("keys.txt");
    test::write_file(file, kText);
    EXPECT_EQ(read_in_child(file), kText);

    // The pipe is made in the child, so that its end is the text's end.
    EXPECT_EQ(read_in_child("/dev/fd/40", [] { dup2(pipe_holding(kText), 40); }), kText);
    EXPECT_EQ(read_in_child("-", [] { dup2(pipe_holding(kText), STDIN_FILENO); }), kText);

    const std::string fifo = dir.file("keys.fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer;
    EXPECT_EQ(read_in_child(fifo, [&] { writer = std::thread(write_when_read, fifo, kText); }),
              kText);
}

// Each failure says why in the system's words, never as a number.
TEST(ReadTextFile, WhatCannotBeReadSaysWhy) {
    TempDir dir;
    const std::string large = dir.file("large.txt");
    test::write_file(large, std::string(2 << 20, 'x'));
    const struct {
        std::string path;
        std::string says;
    } cases[] = {
        {dir.file("missing.txt"), "failed: No such file or directory"},
        {dir.path(), "failed: Is a directory"},
        {large, "failed: it is too large to be a text form of a data file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(read_in_child(c.path), c.says);
    }
}

// The file is removed by a signal that would end the program, which then
// ends of it; a signal ignored when the program started (nohup) stays
// ignored, and the file stays until its owner goes.
TEST(PrivateTempFile, AnEndingSignalRemovesItAndAnIgnoredOneLeavesItAlone) {
    const struct {
        int signal;
        bool ignored;
        std::string outcome;
    } cases[] = {
        {SIGHUP, false, "!died of signal 1"},
        {SIGTERM, false, "!died of signal 15"},
        {SIGUSR1, false, "!died of signal 10"},
        {SIGRTMIN + 1, false, "!died of signal " + std::to_string(SIGRTMIN + 1)},
        {SIGHUP, true, "there after the signal; gone at the end"},
        {SIGINT, true, "there after the signal; gone at the end"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.signal) + (c.ignored ? " ignored" : ""));
        TempDir temp;
        const auto child = test::run_in_child([&] {
            setenv("TMPDIR", temp.path().c_str(), 1);
            if (c.ignored) signal(c.signal, SIG_IGN);
            std::string result;
            {
                PrivateTempFile file;
                std::string why;
                if (!file.create("hopper.dat", kText, why)) return "!not created: " + why;
                raise(c.signal);
                struct stat st;
                result = stat(file.path(), &st) == 0 ? "there after the signal" : "gone";
            }
            return result + (test::file_names(temp.path()).empty() ? "; gone at the end" : "");
        });
        ASSERT_TRUE(child);
        const std::string outcome =
            WIFSIGNALED(child->status)
                ? "!died of signal " + std::to_string(WTERMSIG(child->status))
                : child->text;
        EXPECT_EQ(outcome, c.outcome);
        EXPECT_TRUE(test::file_names(temp.path()).empty());
    }
}

}  // namespace
}  // namespace hs
