// Saves over a file that someone else wrote, links, what killed saves left
// behind, and the message of a long save.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "platform/files/file_layer.h"
#include "platform/scripted_backend.h"
#include "store/data_file.h"
#include "store/data_file_format.h"
#include "store/data_file_rescue.h"
#include "store/save_fixtures.h"
#include "support/child_process.h"
#include "support/copy_of_program.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/host_paths.h"
#include "support/screen_form.h"

namespace hs {
namespace {

using namespace save_test;
using testing::AnyOf;
using testing::Not;
using testing::StartsWith;

// Two copies of the program on one file, each with a key of its own: the
// later save wins, and the version it replaces is kept.
TEST(DataFileSave, TwoCopiesSavingInTurnKeepBothVersions) {
    Drive first;
    write_file(first.path(), kOld);
    first.load();
    Copy second(first.root);
    second.load();
    first.change_key_a("FIRST");
    EXPECT_EQ(first.save(), -1);
    second.change_key_a("SECOND");
    EXPECT_EQ(second.save(), -1);

    EXPECT_EQ(read_file(first.path()), with_key_a("SECOND"));
    EXPECT_EQ(read_file(first.dir.file("hopper.rescue.1")), with_key_a("FIRST"));
    EXPECT_EQ(status_of(first.dir.file("hopper.rescue.1")).st_mode & 0777, 0600u);
    EXPECT_EQ(first.notes(), "");
    EXPECT_EQ(second.notes(), "hopscotter: " + real_path(first.path()) +
                                  " had been changed by another program; that version is kept in " +
                                  first.dir.file("hopper.rescue.1") + "\n");
    // The second copy knows the file it wrote: its next save keeps nothing.
    second.change_key_a("SECOND AGAIN");
    EXPECT_EQ(second.save(), -1);
    EXPECT_EQ(first.files(), (std::vector<std::string>{"hopper.dat", "hopper.rescue.1"}));
    // The first copy's next save keeps the second's version in turn.
    first.change_key_a("FIRST AGAIN");
    EXPECT_EQ(first.save(), -1);
    EXPECT_EQ(read_file(first.dir.file("hopper.rescue.2")), with_key_a("SECOND AGAIN"));
}

// An editor that rewrote the file where it was (same file, same size even):
// the checksum tells.
TEST(DataFileSave, AVersionWrittenInPlaceBySomeoneElseIsKept) {
    Drive d;
    load(d, kOld);
    const struct stat before = status_of(d.path());
    const std::string edited = with_key_a("NEW");  // as long as "OLD"
    write_file(d.path(), edited);
    ASSERT_EQ(status_of(d.path()).st_ino, before.st_ino);
    d.change_key_a("MINE");
    EXPECT_EQ(d.save(), -1);
    EXPECT_EQ(read_file(d.path()), with_key_a("MINE"));
    EXPECT_EQ(read_file(d.dir.file("hopper.rescue.1")), edited);
}

// A file taken away is nothing to keep; one replaced by something that is no
// regular file is not written over.
TEST(DataFileSave, AFileGoneIsWrittenAnewAndOneNoLongerAFileIsLeftAlone) {
    Drive d;
    load(d, kOld);
    unlink(d.path().c_str());
    d.change_key_a("ANEW");
    EXPECT_EQ(d.save(), -1);
    EXPECT_EQ(read_file(d.path()), with_key_a("ANEW"));
    EXPECT_EQ(d.files(), std::vector<std::string>{"hopper.dat"});

    unlink(d.path().c_str());
    ASSERT_EQ(mkfifo(d.path().c_str(), 0600), 0);
    d.change_key_a("NOT OVER A FIFO");
    EXPECT_EQ(d.save(), 255);
    struct stat st;
    ASSERT_EQ(lstat(d.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(d.notes(), "hopscotter: cannot write data file " + real_path(d.path()) +
                             ": Not a regular file; the unsaved changes were written to " +
                             d.dir.file("hopper.rescue.1") + "\n");
}

// ---------------------------------------------------------------------------
// Links, leftovers and the message

// The link stays a link when its target has gone, whether it names the
// target by an absolute path or through another link by a relative one.
TEST(DataFileSave, ALinkWhoseTargetHasGoneIsWrittenAtTheTarget) {
    Drive d;
    TempDir elsewhere;
    const std::string target = elsewhere.file("keys.dat");
    write_file(target, kOld);
    ASSERT_EQ(symlink(target.c_str(), d.dir.file("chain").c_str()), 0);
    ASSERT_EQ(symlink("chain", d.path().c_str()), 0);
    d.load();
    unlink(target.c_str());
    d.change_key_a("VIA LINKS");
    EXPECT_EQ(d.save(), -1);
    EXPECT_EQ(read_file(target), with_key_a("VIA LINKS"));
    EXPECT_TRUE(std::filesystem::is_symlink(d.path()));
    EXPECT_TRUE(std::filesystem::is_symlink(d.dir.file("chain")));
    EXPECT_EQ(d.files(), (std::vector<std::string>{"chain", "hopper.dat"}));
    EXPECT_EQ(test::file_names(elsewhere.path()), std::vector<std::string>{"keys.dat"});
}

// The temporary file of a save killed in the middle goes at the next save
// (a start leaves it: reading the file needs no look at its directory);
// one of a save that another copy is making, of another host, of another
// data file or of an older release (which names no writer) stays.
TEST(DataFileSave, TemporaryFilesOfKilledSavesGoAtTheNextSave) {
    Drive d;
    write_file(d.path(), kOld);
    const pid_t dead = fork();
    ASSERT_GE(dead, 0);
    if (dead == 0) _exit(0);
    waitpid(dead, nullptr, 0);
    const pid_t saving = fork();  // another copy, still running
    ASSERT_GE(saving, 0);
    if (saving == 0) {
        pause();
        _exit(0);
    }
    const std::string host = temporary_host_tag();
    const auto temporary = [&](const std::string& name, pid_t pid, const std::string& on) {
        return "." + name + ".saving." + std::to_string(pid) + "." + on + ".Ab1Cd2";
    };
    const std::string killed = temporary("hopper.dat", dead, host);
    const std::vector<std::string> staying = {
        temporary("hopper.dat", saving, host),
        temporary("hopper.dat", dead, "other-" + host),
        temporary("hopper.bak", dead, host),
        ".hopper.dat.Ab1Cd2",
    };
    for (const std::string& name : staying) write_file(d.dir.file(name), "partial");
    const auto names_but_file = [&] {
        std::vector<std::string> names = d.files();
        names.erase(std::find(names.begin(), names.end(), "hopper.dat"));
        return names;
    };
    std::vector<std::string> expected = staying;
    std::sort(expected.begin(), expected.end());

    write_file(d.dir.file(killed), "partial");
    d.load();
    std::vector<std::string> with_killed = expected;
    with_killed.push_back(killed);
    std::sort(with_killed.begin(), with_killed.end());
    EXPECT_EQ(names_but_file(), with_killed);
    d.change_key_a("SAVED");
    EXPECT_EQ(d.save(), -1);
    EXPECT_EQ(names_but_file(), expected);

    kill(saving, SIGKILL);
    waitpid(saving, nullptr, 0);
    EXPECT_EQ(d.save(), -1);
    expected.erase(std::find(expected.begin(), expected.end(), staying[0]));
    EXPECT_EQ(names_but_file(), expected);
}

// A file layer whose flushes to disk take 150 ms of the scripted clock.
class SlowSyncFiles : public FileLayer {
  public:
    explicit SlowSyncFiles(ScriptedBackend& backend) : backend_(backend) {}
    int sync(int fd) override {
        backend_.advance_clock(150);
        return FileLayer::sync(fd);
    }

  private:
    ScriptedBackend& backend_;
};

// A file layer whose reads take 150 ms of the scripted clock once armed:
// the look at the file on disk before a save is slow (a large file).
class SlowLookFiles : public FileLayer {
  public:
    explicit SlowLookFiles(ScriptedBackend& backend) : backend_(backend) {}
    ssize_t read(int fd, void* buffer, size_t size) override {
        if (armed) backend_.advance_clock(150);
        return FileLayer::read(fd, buffer, size);
    }
    bool armed = false;

  private:
    ScriptedBackend& backend_;
};

// The writing message reaches the terminal once the save has taken 100 ms,
// the look at the file before it included, and not for a save faster than
// that.
TEST(DataFileSave, ALongSaveShowsItsMessage) {
    const std::string message =
        std::string(20, ' ') + "PLEASE BE PATIENT: writing the data file" + std::string(20, ' ');
    Drive slow;
    SlowSyncFiles files(*slow.backend);
    slow.ctx->files = &files;
    load(slow, kOld);
    EXPECT_EQ(slow.save(), -1);
    EXPECT_EQ(slow.backend->shows(), 1u);
    EXPECT_EQ(std::string(slow.backend->shown_row(13)), message);

    Drive slow_look;
    SlowLookFiles looking(*slow_look.backend);
    slow_look.ctx->files = &looking;
    load(slow_look, kOld);
    looking.armed = true;
    EXPECT_EQ(slow_look.save(), -1);
    EXPECT_EQ(slow_look.backend->shows(), 1u);
    EXPECT_EQ(std::string(slow_look.backend->shown_row(13)), message);

    Drive fast;
    load(fast, kOld);
    EXPECT_EQ(fast.save(), -1);
    EXPECT_EQ(fast.backend->shows(), 0u);
}

// With too little memory for a digest, a codeword held in the clear cannot
// be sealed: the save fails, and the rescue copy keeps the codeword field as
// the data file had it, so the lock is as strong as it was.
TEST(DataFileSave, WithoutADigestTheRescueCopyKeepsTheCodewordAsTheFileHadIt) {
    Drive d;
    load(d, DataFileBuilder().header("1\tsecret").description(0, 0, "OLD").bytes());
    const auto result = test::run_short_of_memory([&] {
        d.change_key_a("CHANGED");
        const int status = d.save();
        return std::to_string(status) + " " + d.notes();
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, "255 hopscotter: cannot write data file " + real_path(d.path()) +
                                ": no digest of the codeword could be made; the unsaved changes "
                                "were written to " +
                                d.dir.file("hopper.rescue.1") + "\n");
    EXPECT_EQ(read_file(d.dir.file("hopper.rescue.1")),
              DataFileBuilder().header("1\tsecret").description(0, 0, "CHANGED").bytes());
    EXPECT_EQ(read_file(d.path()),
              DataFileBuilder().header("1\tsecret").description(0, 0, "OLD").bytes());
}

}  // namespace
}  // namespace hs
