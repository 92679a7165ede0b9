// The file a shell function reads the user's directory from: emptied at
// start, written only by an ending with status 0, never through a link, and
// never blocking or half written.
#include "platform/files/cd_file.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "support/child_process.h"
#include "support/files.h"

namespace hs {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

// A directory name with everything a shell could trip over, a trailing
// newline included.
const std::string kOddPath = "/home/u/-a b'c\"$x*\n\xC3\xA9\n";

// Gives each test a temporary directory of its own, so the name that path() returns does not exist
// until a test or CdFile creates it.
class CdFileTest : public ::testing::Test {
  protected:
    std::string path() const { return dir_.file("cd"); }
    TempDir dir_;
    // Starts empty and is passed with its size to open and finish, which leave their message here
    // when they fail.
    char error_[512] = {};
};

// Each row runs one whole life of the file: open, perhaps keep, then finish with a status. Only
// status 0 together with a kept path leaves contents, so 255 and 1 give an empty file although a
// path was kept.
TEST_F(CdFileTest, OnlyAnEndingWithStatusZeroWritesTheKeptPathByteForByte) {
    const struct {
        const char* kept;  // null: nothing kept
        int status;
        std::string file;
    } cases[] = {
        {"/home/u/projects", 0, "/home/u/projects"},
        {kOddPath.c_str(), 0, kOddPath},
        {"/", 0, "/"},
        {nullptr, 0, ""},  // no hop
        {"/home/u/projects", 255, ""},
        {"/home/u/projects", 1, ""},
    };
    for (const auto& c : cases) {
        // A null must not reach the string concatenation, so the row without a path is labelled
        // "(none)".
        SCOPED_TRACE(std::to_string(c.status) + " " + (c.kept ? c.kept : "(none)"));
        // Being longer than the paths, the old text would leave a tail behind if open or finish
        // wrote over it without cutting the file first.
        write_file(path(), "stale contents that are longer than any path here");
        CdFile file;
        ASSERT_TRUE(file.open(path().c_str(), error_, sizeof error_)) << error_;
        EXPECT_EQ(read_file(path()), "");  // emptied at once
        if (c.kept) file.keep(c.kept);
        // Ending with another status, or with nothing kept, is no failure: finish still returns
        // true and the file stays empty.
        EXPECT_TRUE(file.finish(c.status, error_, sizeof error_)) << error_;
        EXPECT_EQ(read_file(path()), c.file);
    }
}

// The first path is the longer one, so an overwrite that kept its end would show up as "/b"
// followed by leftover characters.
TEST_F(CdFileTest, TheLastKeptPathIsTheOneWritten) {
    CdFile file;
    ASSERT_TRUE(file.open(path().c_str(), error_, sizeof error_));
    file.keep("/a/rather/long/first/path");
    file.keep("/b");
    ASSERT_TRUE(file.finish(0, error_, sizeof error_));
    EXPECT_EQ(read_file(path()), "/b");
}

TEST_F(CdFileTest, AMissingFileIsCreatedForItsOwnerAlone) {
    CdFile file;
    ASSERT_TRUE(file.open(path().c_str(), error_, sizeof error_)) << error_;
    struct stat st;
    ASSERT_EQ(stat(path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    // Masks the bits of group and others. A mode of 0644 would give 044 here and fail, while 0600
    // gives 0.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

TEST_F(CdFileTest, WhatIsNoRegularFileOfItsOwnIsRefusedAtOnceAndLeftAlone) {
    const std::string target = dir_.file("target");
    const struct {
        const char* what;
        std::function<std::string()> make;  // makes the thing; gives its path
        const char* reason;
    } cases[] = {
        {"a link to a file",
         [&] {
             fs::create_symlink(target, dir_.file("link"));
             return dir_.file("link");
         },
         "Is a symbolic link, which is not followed"},
        {"a link to nothing",
         [&] {
             fs::create_symlink(dir_.file("nowhere"), dir_.file("dangling"));
             return dir_.file("dangling");
         },
         "Is a symbolic link, which is not followed"},
        {"a FIFO nobody reads",
         [&] {
             // Opening a FIFO for writing waits for a reader unless the open is non-blocking, so a
             // plain open would hang the test here instead of failing it.
             mkfifo(dir_.file("fifo").c_str(), 0600);
             return dir_.file("fifo");
         },
         "Not a regular file"},
        {"a directory", [&] { return dir_.path(); }, "Is a directory"},
        {"a file in a missing directory", [&] { return dir_.file("missing/cd"); },
         "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Written afresh for each row, so that the check at the end of a row speaks for that row
        // alone.
        write_file(target, "the target's own contents");
        const std::string path = c.make();
        CdFile file;
        EXPECT_FALSE(file.open(path.c_str(), error_, sizeof error_));
        EXPECT_FALSE(file.is_open());
        EXPECT_EQ(std::string(error_),
                  "hopscotter: cannot write the directory to " + path + ": " + c.reason);
        EXPECT_EQ(read_file(target), "the target's own contents");
        // An open that followed the dangling link and created what it names would make this file
        // appear.
        EXPECT_FALSE(fs::exists(dir_.file("nowhere")));
        // Without a file the end writes nothing and fails nothing.
        EXPECT_TRUE(file.finish(0, error_, sizeof error_));
    }
}

TEST_F(CdFileTest, AFifoWithAReaderIsRefusedToo) {
    const std::string fifo = dir_.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Non-blocking, so this open returns without a writer. With a reader present, opening the FIFO
    // for writing can succeed, so the refusal has to come from the type of the file and not from a
    // failed open.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    CdFile file;
    EXPECT_FALSE(file.open(fifo.c_str(), error_, sizeof error_));
    EXPECT_THAT(error_, testing::HasSubstr("Not a regular file"));
    ::close(reader);
}

TEST_F(CdFileTest, ALinkSwappedInAfterTheStartSendsThePathNowhereElse) {
    const std::string target = dir_.file("target");
    write_file(target, "the target's own contents");
    CdFile file;
    ASSERT_TRUE(file.open(path().c_str(), error_, sizeof error_));
    // The file the program opened stays reachable by a second name.
    ASSERT_EQ(link(path().c_str(), dir_.file("opened").c_str()), 0);
    // From here the name leads to the target, while the opened file lives on as "opened". The path
    // must therefore go through the file already open; opening the name again at the end would
    // overwrite the target.
    fs::remove(path());
    fs::create_symlink(target, path());
    file.keep("/home/u/projects");
    ASSERT_TRUE(file.finish(0, error_, sizeof error_));
    EXPECT_EQ(read_file(target), "the target's own contents");
    EXPECT_EQ(read_file(dir_.file("opened")), "/home/u/projects");
}

// The escape character in the name comes out as the four characters \x1b, so the message cannot
// send a control sequence to the terminal.
TEST_F(CdFileTest, ANameThatCannotBeShownAsItIsIsEscapedInTheMessage) {
    const std::string path = dir_.file("missing\x1b[2J/cd");
    CdFile file;
    EXPECT_FALSE(file.open(path.c_str(), error_, sizeof error_));
    EXPECT_EQ(std::string(error_), "hopscotter: cannot write the directory to " + dir_.path() +
                                       "/missing\\x1b[2J/cd: No such file or directory");
}

TEST_F(CdFileTest, AWriteThatFailsLeavesTheFileEmptyAndSaysWhy) {
    // The size limit and the ignored signal apply to a whole process, so they are set in a child
    // and leave the other tests alone.
    const auto child = test::run_in_child([&] {
        // By default this signal ends the process when a write passes the limit; ignored, it lets
        // the write fail with "File too large".
        signal(SIGXFSZ, SIG_IGN);
        char error[512] = {};
        CdFile file;
        if (!file.open(path().c_str(), error, sizeof error)) return std::string("!open: ") + error;
        // The path has 16 characters, so at most "/hom" fits. The file must still end up empty,
        // since a partial path could name another directory.
        const struct rlimit limit = {4, 4};  // room for part of the path only
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return std::string("!no limit");
        file.keep("/home/u/projects");
        const bool written = file.finish(0, error, sizeof error);
        return std::string(written ? "written" : "failed") + "|" + error;
    });
    ASSERT_TRUE(child);
    // A setup failure in the child returns a text starting with "!", which cannot equal this one
    // and so shows its reason in the output.
    EXPECT_EQ(child->text,
              "failed|hopscotter: cannot write the directory to " + path() + ": File too large");
    EXPECT_EQ(read_file(path()), "");
}

}  // namespace
}  // namespace hs
