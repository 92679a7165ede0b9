// Reading the data file, through whole program runs on a temporary drive:
// a read error at any read, and a data file that is no regular file, end the
// run with the file access failure at start and at a switch, leaving the
// file and the keys in use as they were; a long read shows its message.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/files/file_layer.h"
#include "support/child_process.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/not_files.h"
#include "support/screens.h"
#include "support/session.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::failure_screen;
using test::file_names;
using test::Session;

// The file in use, with header colours 1 on 14, and the one a switch loads.
DataFileBuilder dat_builder() {
    return DataFileBuilder().description(0, 0, "DAT A").colours("1\t14\t0\t7");
}
const std::string kDat = dat_builder().bytes();
const std::string kBak = DataFileBuilder()
                             .description(0, 0, "BAK A")
                             .description(5, 3, "BAK PAGE 5")
                             .contents(9, 44, "\\bak")
                             .colours("4\t15\t0\t7")
                             .bytes();
// "/,xx" steps the header background from 1 to 2: a change only a save keeps.
const char* const kColourChange = "/,xx";
const std::string kDatChanged = dat_builder().colours("2\t14\t0\t7").bytes();

// Reads the file named by ending a few hundred bytes at a time and fails the
// read numbered fail_at (1 for the first) with an input/output error. Other
// files are read as they are.
class ReadErrorFiles : public FileLayer {
  public:
    ReadErrorFiles(const std::string& ending, int fail_at) : ending_(ending), fail_at_(fail_at) {}
    int open_read(const char* path) override {
        const int fd = FileLayer::open_read(path);
        const std::string p = path;
        if (fd >= 0 && p.size() >= ending_.size() &&
            p.compare(p.size() - ending_.size(), ending_.size(), ending_) == 0)
            failing_fd_ = fd, reads_ = 0;
        return fd;
    }
    ssize_t read(int fd, void* buffer, size_t size) override {
        if (fd != failing_fd_) return FileLayer::read(fd, buffer, size);
        if (++reads_ == fail_at_) {
            errno = EIO;
            return -1;
        }
        return FileLayer::read(fd, buffer, size < 300 ? size : 300);
    }
    int close(int fd) override {
        if (fd == failing_fd_) failing_fd_ = -1;
        return FileLayer::close(fd);
    }

  private:
    std::string ending_;
    int fail_at_;
    int failing_fd_ = -1;
    int reads_ = 0;
};

// The run ended on the file access failure after one key, with this line
// alone on standard error.
void expect_failure(Session& s, const std::string& line) {
    ASSERT_TRUE(s.ended());
    EXPECT_EQ(s.status(), 255);
    ASSERT_FALSE(s.screens().empty());
    EXPECT_EQ(s.screens().back(), failure_screen());
    EXPECT_EQ(s.screen(), std::string(25, '\n'));
    EXPECT_EQ(std::string(s.backend().exit_notes()), line + "\n");
}

TEST(DataFileRead, AReadErrorAtStartEndsTheRunAndWritesNothing) {
    for (const int fail_at : {1, 3}) {
        SCOPED_TRACE(fail_at);
        Session s;
        ReadErrorFiles files("/hopper.dat", fail_at);
        s.ctx().files = &files;
        s.write_data_file(kDat);
        s.keep_screens(true);
        s.run("x<Tab>");
        expect_failure(s, "hopscotter: cannot read data file " + s.drive().file("hopper.dat") +
                              ": Input/output error");
        EXPECT_EQ(s.backend().keys_left(), 1u);  // "x" was the failure's key; Tab never came
        EXPECT_EQ(s.data_file(), kDat);
        EXPECT_EQ(file_names(s.drive().path()), std::vector<std::string>{"hopper.dat"});
    }
}

// At a switch the keys in use stay as they were, none of the new file's
// mixed in, and what was not stored goes to the rescue copy.
TEST(DataFileRead, AReadErrorAtASwitchKeepsTheKeysInUseForTheRescueCopy) {
    for (const int fail_at : {1, 3}) {
        SCOPED_TRACE(fail_at);
        Session s;
        ReadErrorFiles files("/hopper.bak", fail_at);
        s.ctx().files = &files;
        s.write_data_file(kDat);
        s.write_data_file(kBak, "hopper.bak");
        s.keep_screens(true);
        s.run(std::string(kColourChange) + "'nbak<Enter>x");
        expect_failure(s, "hopscotter: cannot read data file " + s.drive().file("hopper.bak") +
                              ": Input/output error; the unsaved changes were written to " +
                              s.drive().file("hopper.rescue.1"));
        EXPECT_EQ(s.data_file(), kDat);
        EXPECT_EQ(s.data_file("hopper.bak"), kBak);
        EXPECT_EQ(s.data_file("hopper.rescue.1"), kDatChanged);
    }
}

// Runs the session's body in a child process with a guard against hanging
// (a FIFO that blocks the open, /dev/zero read for ever): the outcome, or how
// the child ended.
std::string guarded(const std::function<std::string()>& body) {
    const auto child = test::run_in_child([&] {
        alarm(20);
        return body();
    });
    if (!child) return "!no child process";
    if (WIFSIGNALED(child->status))
        return "!the run hung or died (signal " + std::to_string(WTERMSIG(child->status)) + ")";
    return child->text;
}

// What a session that should have failed shows of its end, for comparing.
std::string failure_outcome(Session& s) {
    return std::string(s.ended() ? "ended " : "running ") + std::to_string(s.status()) + "\n" +
           (!s.screens().empty() && s.screens().back() == failure_screen() ? "failure screen\n"
                                                                           : "other screen\n") +
           s.backend().exit_notes();
}

TEST(DataFileRead, ADataFileThatIsNoRegularFileFailsAtStart) {
    for (const test::NotAFile& c : test::not_files()) {
        SCOPED_TRACE(c.label);
        Session s;
        const std::string path = s.drive().file(std::string("hopper.") + c.extension);
        ASSERT_TRUE(c.make(path));
        const std::string outcome = guarded([&] {
            s.keep_screens(true);
            s.run("x", c.extension);
            return failure_outcome(s);
        });
        EXPECT_EQ(outcome, "ended 255\nfailure screen\nhopscotter: cannot open data file " + path +
                               ": " + c.reason + "\n");
    }
}

TEST(DataFileRead, ADataFileThatIsNoRegularFileFailsAtASwitch) {
    for (const test::NotAFile& c : test::not_files()) {
        SCOPED_TRACE(c.label);
        Session s;
        s.write_data_file(kDat);
        const std::string path = s.drive().file(std::string("hopper.") + c.extension);
        ASSERT_TRUE(c.make(path));
        const std::string outcome = guarded([&] {
            s.keep_screens(true);
            s.run(std::string(kColourChange) + "'n" + c.extension + "<Enter>x");
            return failure_outcome(s);
        });
        EXPECT_EQ(outcome, "ended 255\nfailure screen\nhopscotter: cannot open data file " + path +
                               ": " + c.reason + "; the unsaved changes were written to " +
                               s.drive().file("hopper.rescue.1") + "\n");
        EXPECT_EQ(s.data_file("hopper.rescue.1"), kDatChanged);
        EXPECT_EQ(s.data_file(), kDat);
    }
}

// A file layer whose every read takes 60 ms of the scripted clock.
class SlowFiles : public FileLayer {
  public:
    explicit SlowFiles(ScriptedBackend& backend) : backend_(backend) {}
    ssize_t read(int fd, void* buffer, size_t size) override {
        backend_.advance_clock(60);
        return FileLayer::read(fd, buffer, size < 500 ? size : 500);
    }

  private:
    ScriptedBackend& backend_;
};

// The reading message reaches the terminal once the read has taken 100 ms,
// and not for a file read faster than that.
TEST(DataFileRead, ALongReadShowsItsMessage) {
    const std::string message = std::string(20, ' ') + "PLEASE BE PATIENT: reading the data file";
    Session slow;
    SlowFiles files(slow.backend());
    slow.ctx().files = &files;
    slow.write_data_file(kDat);
    slow.run("");
    EXPECT_EQ(slow.backend().shows(), 1u);
    EXPECT_EQ(std::string(slow.backend().shown_row(13)), message + std::string(20, ' '));

    Session fast;
    fast.write_data_file(kDat);
    fast.run("");
    EXPECT_EQ(fast.backend().shows(), 0u);
}

}  // namespace
}  // namespace hs
