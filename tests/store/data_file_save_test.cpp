// Writing the data file: atomic replacement, every failing step, rescue
// copies, and real processes killed or limited in the middle of a save.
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

TEST(DataFileSave, ReplacesTheFileAndLeavesNothingBehind) {
    Drive d;
    load(d, kOld);
    std::strcpy(d.ctx->store.pages[0][0].description, "NEW\n");
    EXPECT_EQ(d.save(), -1);
    EXPECT_EQ(read_file(d.path()), DataFileBuilder().description(0, 0, "NEW").bytes());
    EXPECT_EQ(d.files(), std::vector<std::string>{"hopper.dat"});
    EXPECT_FALSE(has_unsaved_changes(*d.ctx));
    EXPECT_EQ(test::row_text(d.ctx->console, 13),
              std::string(20, ' ') + "PLEASE BE PATIENT: writing the data file");
}

// A drive whose file layer records, holding the old file loaded and one
// change not saved yet; the record starts after the load.
struct RecordedDrive {
    Drive drive;
    RecordingFiles files{std::filesystem::canonical(drive.dir.path())};
    RecordedDrive() {
        drive.ctx->files = &files;
        load(drive, kOld);
        std::strcpy(drive.ctx->store.pages[0][0].description, "CHANGED\n");
        files.calls.clear();
    }
};

// What makes a save last, in its order: the new image is made whole and on
// disk under a temporary name that says who writes it, then takes the
// file's name, and then the directory's new entry goes to disk too. The
// lock that other copies take holds from the look at the file to the end.
TEST(DataFileSave, ASaveWritesSyncsAndClosesATemporaryFileThenRenamesItAndSyncsTheDirectory) {
    RecordedDrive r;
    EXPECT_EQ(r.drive.save(), -1);
    EXPECT_EQ(r.files.calls, (std::vector<std::string>{
                                 "lock_directory hopper.dat",
                                 // the file is still what the load read
                                 "open_read hopper.dat",
                                 "close read",
                                 "create_temp .hopper.dat.saving.PID.HOST.XXXXXX",
                                 "write temp",
                                 "sync temp",
                                 "close temp",
                                 "rename temp hopper.dat",
                                 "sync_directory root",
                                 "unlock",
                             }));
}

// A rewrite in place (the file has a second link) has its new contents
// whole and on disk, under a name the file leads to, before the file is
// touched; the copy goes once the file is on disk. The lock of other saves
// holds throughout.
TEST(DataFileSave, ARewriteInPlaceMakesItsSafetyCopyDurableBeforeItTouchesTheFile) {
    RecordedDrive r;
    ASSERT_EQ(link(r.drive.path().c_str(), r.drive.dir.file("other").c_str()), 0);
    EXPECT_EQ(r.drive.save(), -1);
    EXPECT_EQ(r.files.calls, (std::vector<std::string>{
                                 "lock_directory hopper.dat",
                                 "open_read hopper.dat",
                                 "close read",
                                 "open_write hopper.dat",
                                 "create_private state/rewrite-...",
                                 "write copy",
                                 "sync copy",
                                 "close copy",
                                 "sync_directory state",
                                 "reserve file",
                                 "write file",
                                 "truncate file",
                                 "sync file",
                                 "close file",
                                 "unlink state/rewrite-...",
                                 "sync_directory state",
                                 "unlock",
                             }));
    EXPECT_TRUE(test::safety_copies().empty());
}

// A rescue copy is a new file of its own, never one that was there before,
// and it is on disk before the program says where it is.
TEST(DataFileSave, ARescueCopyIsCreatedNewThenWrittenSyncedAndClosed) {
    RecordedDrive r;
    char where[4096];
    ASSERT_TRUE(write_rescue_copy(*r.drive.ctx, where, sizeof where));
    EXPECT_EQ(r.files.calls, (std::vector<std::string>{
                                 "create_exclusive hopper.rescue.1",
                                 "write new",
                                 "sync new",
                                 "close new",
                             }));
}

TEST(DataFileSave, KeepsPermissionBitsAndNewFilesArePrivate) {
    Drive d;
    load(d, kOld);
    chmod(d.path().c_str(), 0640);
    EXPECT_EQ(d.save(), -1);
    struct stat st;
    ASSERT_EQ(stat(d.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    unlink(d.path().c_str());
    EXPECT_EQ(d.save(), -1);
    ASSERT_EQ(stat(d.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(DataFileSave, ALinkedDataFileIsReplacedAtItsTarget) {
    Drive d;
    TempDir elsewhere;
    const std::string target = elsewhere.file("real.dat");
    write_file(target, kOld);
    ASSERT_EQ(symlink(target.c_str(), d.path().c_str()), 0);
    load_data_file(*d.ctx);
    std::strcpy(d.ctx->store.pages[0][0].description, "VIA LINK\n");
    EXPECT_EQ(d.save(), -1);
    struct stat st;
    ASSERT_EQ(lstat(d.path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file(target), DataFileBuilder().description(0, 0, "VIA LINK").bytes());
}

TEST(DataFileSave, AnyFailingStepLeavesTheOldFileAndARescueCopy) {
    const FailingFiles::Step steps[] = {FailingFiles::kCreate, FailingFiles::kWrite,
                                        FailingFiles::kSync,   FailingFiles::kClose,
                                        FailingFiles::kRename, FailingFiles::kWritable};
    for (const auto step : steps) {
        SCOPED_TRACE(step);
        Drive d;
        FailingFiles files(step);
        d.ctx->files = &files;
        load(d, kOld);
        files.arm();
        std::strcpy(d.ctx->store.pages[0][0].description, "CHANGED\n");
        EXPECT_EQ(d.save(), 255);
        EXPECT_EQ(read_file(d.path()), kOld);
        EXPECT_EQ(d.files(), (std::vector<std::string>{"hopper.dat", "hopper.rescue.1"}));
        EXPECT_EQ(read_file(d.dir.file("hopper.rescue.1")),
                  DataFileBuilder().description(0, 0, "CHANGED").bytes());
        struct stat st;
        ASSERT_EQ(stat(d.dir.file("hopper.rescue.1").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        // One line: what failed, where, why, and where the changes went.
        EXPECT_EQ(
            std::string(d.backend->exit_notes()),
            "hopscotter: cannot write data file " + real_path(d.path()) +
                (step == FailingFiles::kWritable ? ": Permission denied" : ": Input/output error") +
                "; the unsaved changes were written to " + d.dir.file("hopper.rescue.1") + "\n");
        // The failure path: the message, one key, the cleared screen.
        EXPECT_EQ(d.backend->waits(), 1u);
        EXPECT_EQ(test::screen_text(d.ctx->console), std::string(25, '\n'));
    }
}

// Nothing unsaved, nothing to rescue; the line still says what failed.
TEST(DataFileSave, NoRescueCopyWithoutUnsavedChanges) {
    Drive d;
    FailingFiles files(FailingFiles::kRename);
    d.ctx->files = &files;
    load(d, kOld);
    EXPECT_EQ(d.save(), 255);
    EXPECT_EQ(d.files(), std::vector<std::string>{"hopper.dat"});
    EXPECT_EQ(
        std::string(d.backend->exit_notes()),
        "hopscotter: cannot write data file " + real_path(d.path()) + ": Input/output error\n");
}

TEST(DataFileSave, RescueCopiesTakeTheNextFreeNameAndFallBackToTheTemporaryDirectory) {
    Drive d;
    FailingFiles files(FailingFiles::kRename);
    d.ctx->files = &files;
    load(d, kOld);
    write_file(d.dir.file("hopper.rescue.1"), "someone else's");
    std::strcpy(d.ctx->store.pages[0][0].description, "CHANGED\n");
    EXPECT_EQ(d.save(), 255);
    EXPECT_EQ(read_file(d.dir.file("hopper.rescue.1")), "someone else's");
    EXPECT_EQ(read_file(d.dir.file("hopper.rescue.2")),
              DataFileBuilder().description(0, 0, "CHANGED").bytes());

    Drive e;
    TempDir tmp;
    FailingFiles root_fails(FailingFiles::kRescue);
    root_fails.set_root(e.dir.path());
    e.ctx->files = &root_fails;
    load(e, kOld);
    std::strcpy(e.ctx->store.pages[0][0].description, "CHANGED\n");
    setenv("TMPDIR", tmp.path().c_str(), 1);
    char where[4096];
    EXPECT_TRUE(write_rescue_copy(*e.ctx, where, sizeof where));
    unsetenv("TMPDIR");
    EXPECT_EQ(std::string(where), tmp.file("hopper.rescue.1"));
}

// Saves two versions of the file, alternately, as fast as it can, until it
// is killed. Each process starts from the file the parent loaded, which an
// earlier one has replaced: it forgets that file, so that no version is
// kept as a rescue copy.
[[noreturn]] void save_forever(Drive& d) {
    d.ctx->saved.disk = FileIdentity{};
    for (int i = 0;; ++i) {
        std::strcpy(d.ctx->store.pages[0][0].description, (i % 2) ? "ONE\n" : "TWO\n");
        d.backend->clear_keys();
        d.save();
    }
}

TEST(DataFileSave, AKilledSaveLeavesTheOldOrTheNewFileWhole) {
    Drive d;
    load(d, kOld);
    const std::string one = DataFileBuilder().description(0, 0, "ONE").bytes();
    const std::string two = DataFileBuilder().description(0, 0, "TWO").bytes();
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) save_forever(d);
        usleep(200 + random() % 3000);
        kill(child, SIGKILL);
        int status;
        waitpid(child, &status, 0);
        const std::string now = read_file(d.path());
        ASSERT_THAT(now, AnyOf(kOld, one, two)) << "round " << round;
    }
    // Temporary files of killed saves may stay, but never under the file's
    // name, and the next save removes them.
    for (const auto& name : d.files())
        EXPECT_THAT(name, AnyOf("hopper.dat", StartsWith(".hopper.dat.saving.")));
    d.ctx->saved.disk = FileIdentity{};
    EXPECT_EQ(d.save(), -1);
    EXPECT_EQ(d.files(), std::vector<std::string>{"hopper.dat"});
}

TEST(DataFileSave, AFullDiskLeavesTheOldFile) {
    Drive d;
    load(d, kOld);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = {1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        std::strcpy(d.ctx->store.pages[0][0].description, "TOO BIG\n");
        const int ended = d.save();
        write_file(d.dir.file("notes"), d.backend->exit_notes());
        _exit(ended);
    }
    int status;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_EQ(read_file(d.path()), kOld);
    // The limit stops the rescue copy too; the program says the changes are lost.
    EXPECT_EQ(read_file(d.dir.file("notes")),
              "hopscotter: cannot write data file " + real_path(d.path()) +
                  ": File too large; the unsaved changes could not be written anywhere\n");
    for (const auto& name : d.files()) EXPECT_THAT(name, Not(StartsWith(".hopper.dat.")));
}

}  // namespace
}  // namespace hs
