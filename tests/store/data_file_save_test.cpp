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
#include "support/child_process.h"
#include "support/copy_of_program.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/host_paths.h"
#include "support/screen_form.h"

namespace hs {
namespace {

using test::Copy;
using test::DataFileBuilder;
using test::Drive;
using test::read_file;
using test::real_path;
using test::TempDir;
using test::write_file;
using testing::AnyOf;
using testing::Not;
using testing::StartsWith;

// A file layer that fails one chosen step, once, with an input/output
// error: the save fails there, and the rescue copy that follows can still be
// written. The steps of a rewrite in place fail on the data file only.
class FailingFiles : public FileLayer {
  public:
    enum Step {
        kNone,
        kCreate,
        kWrite,
        kSync,
        kClose,
        kRename,
        kWritable,
        kRescue,
        kOpenWrite,
        kReserve,
        kTruncate,
    };
    explicit FailingFiles(Step step) : step_(step) {}
    // Failures start once the file has been read.
    void arm() { armed_ = true; }
    int create_temp(char* path_template, unsigned mode) override {
        if (step_ == kCreate) return fail();
        const int fd = FileLayer::create_temp(path_template, mode);
        if (fd >= 0 && !std::strstr(path_template, ".safety.")) data_file_fd_ = fd;
        return fd;
    }
    int open_write(const char* path) override {
        const int fd = step_ == kOpenWrite ? fail() : FileLayer::open_write(path);
        if (fd >= 0) data_file_fd_ = fd;
        return fd;
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        if (step_ == kWrite && size > 100 && !failed_write_ && on_data(fd)) {
            // A short write first, then the failure, as a full disk does.
            failed_write_ = true;
            FileLayer::write(fd, data, 100);
            return fail();
        }
        return FileLayer::write(fd, data, size);
    }
    int reserve(int fd, size_t size) override {
        return step_ == kReserve ? fail() : FileLayer::reserve(fd, size);
    }
    int truncate(int fd, size_t size) override {
        return step_ == kTruncate ? fail() : FileLayer::truncate(fd, size);
    }
    int sync(int fd) override { return on_data(fd) && once(kSync) ? fail() : FileLayer::sync(fd); }
    int close(int fd) override {
        const bool data = on_data(fd);
        const int rc = FileLayer::close(fd);
        if (fd == data_file_fd_) data_file_fd_ = -1;
        return data && once(kClose) ? fail() : rc;
    }
    int rename(const char* from, const char* to) override {
        return step_ == kRename ? fail() : FileLayer::rename(from, to);
    }
    bool writable(const char* path) override {
        return step_ == kWritable ? false : FileLayer::writable(path);
    }
    int create_exclusive(const char* path, unsigned mode) override {
        // The rescue step fails in the drive's root only, so the copy goes on
        // to the temporary directory.
        if (step_ == kRescue && std::strstr(path, root_.c_str()) == path) return fail();
        return FileLayer::create_exclusive(path, mode);
    }
    void set_root(const std::string& root) { root_ = root; }

  private:
    static int fail() {
        errno = EIO;
        return -1;
    }
    // The failures are meant for the file that takes the new contents: the
    // temporary file of an atomic save, or the data file itself in place
    // (not the safety copy, nor a file that is only read).
    bool on_data(int fd) const { return fd == data_file_fd_; }
    bool once(Step step) {
        if (step_ != step || failed_ || !armed_) return false;
        return failed_ = true;
    }
    int data_file_fd_ = -1;
    Step step_;
    bool failed_ = false;
    bool armed_ = false;
    bool failed_write_ = false;
    std::string root_ = "\x01";
};

// A file layer that does the real steps and notes each one, with the file
// it acts on: a path relative to the drive's root, "temp" for the temporary
// file of a save (whose name is only known once it is made) and "new" for a
// file made with create_exclusive, so that a test can read the order of the
// steps and whether each acts on the right file.
class RecordingFiles : public FileLayer {
  public:
    explicit RecordingFiles(const std::string& root) : root_(root + "/") {}
    std::vector<std::string> calls;

    int open_read(const char* path) override {
        calls.push_back("open_read " + relative(path));
        const int fd = FileLayer::open_read(path);
        named(fd, "read");
        return fd;
    }
    int create_temp(char* path_template, unsigned mode) override {
        calls.push_back("create_temp " + without_writer(relative(path_template)));
        const int fd = FileLayer::create_temp(path_template, mode);
        temp_ = path_template;
        named(fd, "temp");
        return fd;
    }
    int create_exclusive(const char* path, unsigned mode) override {
        calls.push_back("create_exclusive " + relative(path));
        const int fd = FileLayer::create_exclusive(path, mode);
        named(fd, "new");
        return fd;
    }
    int create_private(const char* path) override {
        calls.push_back("create_private " + relative(path));
        const int fd = FileLayer::create_private(path);
        named(fd, "copy");
        return fd;
    }
    int open_write(const char* path) override {
        calls.push_back("open_write " + relative(path));
        const int fd = FileLayer::open_write(path);
        named(fd, "file");
        return fd;
    }
    int reserve(int fd, size_t size) override {
        calls.push_back("reserve " + name_of(fd));
        return FileLayer::reserve(fd, size);
    }
    int truncate(int fd, size_t size) override {
        calls.push_back("truncate " + name_of(fd));
        return FileLayer::truncate(fd, size);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        // Short writes would give more than one; one is what the order needs.
        if (calls.empty() || calls.back() != "write " + name_of(fd))
            calls.push_back("write " + name_of(fd));
        return FileLayer::write(fd, data, size);
    }
    int sync(int fd) override {
        calls.push_back("sync " + name_of(fd));
        return FileLayer::sync(fd);
    }
    int close(int fd) override {
        calls.push_back("close " + name_of(fd));
        return FileLayer::close(fd);
    }
    int rename(const char* from, const char* to) override {
        calls.push_back("rename " + relative(from) + " " + relative(to));
        return FileLayer::rename(from, to);
    }
    int unlink(const char* path) override {
        calls.push_back("unlink " + relative(path));
        return FileLayer::unlink(path);
    }
    int sync_directory(const char* path) override {
        calls.push_back("sync_directory " + relative(path));
        return FileLayer::sync_directory(path);
    }
    LockOutcome lock_directory(FileLock& lock, const char* path, WriteProgress* progress) override {
        calls.push_back("lock_directory " + relative(path));
        return FileLayer::lock_directory(lock, path, progress);
    }
    void unlock(FileLock& lock) override {
        calls.push_back("unlock");
        FileLayer::unlock(lock);
    }

  private:
    // A temporary file's name with the process and host that write it as
    // PID and HOST.
    static std::string without_writer(const std::string& name) {
        return std::regex_replace(name, std::regex("\\.saving\\.[0-9]+\\.[^.]+\\."),
                                  ".saving.PID.HOST.");
    }
    std::string relative(const std::string& path) const {
        if (!temp_.empty() && path == temp_) return "temp";
        // The state directory, and the safety copies there by the start of
        // their names.
        const std::string state = test::test_state_directory();
        if (path == state) return "state";
        if (path.rfind(state + "/rewrite-", 0) == 0) return "state/rewrite-...";
        if (path + "/" == root_) return "root";
        return path.rfind(root_, 0) == 0 ? path.substr(root_.size()) : path;
    }
    void named(int fd, const char* name) {
        if (fd >= 0) names_[fd] = name;
    }
    std::string name_of(int fd) const {
        const auto it = names_.find(fd);
        return it == names_.end() ? "fd " + std::to_string(fd) : it->second;
    }
    std::string root_;
    std::string temp_;
    std::map<int, std::string> names_;
};

const std::string kOld = DataFileBuilder().description(0, 0, "OLD").bytes();

void load(Drive& d, const std::string& bytes) {
    write_file(d.path(), bytes);
    load_data_file(*d.ctx);
}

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

// ---------------------------------------------------------------------------
// Saves in place

// The new bytes of key A.
std::string with_key_a(const std::string& description) {
    return DataFileBuilder().description(0, 0, description).bytes();
}

struct stat status_of(const std::string& path) {
    struct stat st = {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

// $TMPDIR for the test, where safety copies go, as it was again at the end.
class SpareDirectory {
  public:
    SpareDirectory() {
        const char* was = std::getenv("TMPDIR");
        if (was) was_ = was, had_ = true;
        setenv("TMPDIR", dir.path().c_str(), 1);
    }
    ~SpareDirectory() {
        if (had_)
            setenv("TMPDIR", was_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    std::vector<std::string> files() const { return test::file_names(dir.path()); }
    TempDir dir;

  private:
    std::string was_;
    bool had_ = false;
};

// A file with a second name: a rename would leave the other name on the
// old bytes, so the file is rewritten where it is.
TEST(DataFileSave, AFileWithASecondLinkIsRewrittenInPlace) {
    Drive d;
    SpareDirectory spare;
    load(d, kOld);
    const std::string other = d.dir.file("other name");
    ASSERT_EQ(link(d.path().c_str(), other.c_str()), 0);
    chmod(d.path().c_str(), 0640);
    const struct stat before = status_of(d.path());
    d.change_key_a("IN PLACE");
    EXPECT_EQ(d.save(), -1);
    const struct stat after = status_of(d.path());
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_nlink, 2u);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(read_file(other), with_key_a("IN PLACE"));
    EXPECT_EQ(d.files(), (std::vector<std::string>{"hopper.dat", "other name"}));
    EXPECT_TRUE(spare.files().empty());
    EXPECT_TRUE(test::safety_copies().empty());  // the safety copy went
    EXPECT_STREQ(d.backend->exit_notes(), "");
    // Once saved, the same run saves again without calling the file changed.
    d.change_key_a("AGAIN");
    EXPECT_EQ(d.save(), -1);
    EXPECT_EQ(read_file(other), with_key_a("AGAIN"));
    EXPECT_EQ(d.files(), (std::vector<std::string>{"hopper.dat", "other name"}));
}

// Before the file is touched a failure leaves it as it was, and the unsaved
// keys go to a rescue copy; once it is being rewritten a failure leaves the
// safety copy, whole, and the unsaved keys still go to a rescue copy in the
// drive's root, since the safety copy's directory may not outlast a boot.
TEST(DataFileSave, AFailingStepInPlaceLeavesTheFileOrItsSafetyCopy) {
    struct Case {
        FailingFiles::Step step;
        bool touched;
    } cases[] = {
        {FailingFiles::kOpenWrite, false}, {FailingFiles::kReserve, false},
        {FailingFiles::kWrite, true},      {FailingFiles::kTruncate, true},
        {FailingFiles::kSync, true},       {FailingFiles::kClose, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        Drive d;
        SpareDirectory spare;
        FailingFiles files(c.step);
        d.ctx->files = &files;
        load(d, kOld);
        ASSERT_EQ(link(d.path().c_str(), d.dir.file("other").c_str()), 0);
        files.arm();
        d.change_key_a("CHANGED");
        EXPECT_EQ(d.save(), 255);
        const std::string start =
            "hopscotter: cannot write data file " + real_path(d.path()) + ": Input/output error";
        EXPECT_TRUE(spare.files().empty());
        if (!c.touched) {
            EXPECT_EQ(read_file(d.path()), kOld);
            EXPECT_TRUE(test::safety_copies().empty());
            EXPECT_EQ(read_file(d.dir.file("hopper.rescue.1")), with_key_a("CHANGED"));
            EXPECT_EQ(d.notes(), start + "; the unsaved changes were written to " +
                                     d.dir.file("hopper.rescue.1") + "\n");
            continue;
        }
        EXPECT_EQ(d.files(), (std::vector<std::string>{"hopper.dat", "hopper.rescue.1", "other"}));
        EXPECT_EQ(read_file(d.dir.file("hopper.rescue.1")), with_key_a("CHANGED"));
        // The safety copy lies in the state directory, named after the file.
        const std::vector<std::string> copies = test::safety_copies();
        ASSERT_EQ(copies.size(), 1u);
        const std::string safety = copies[0];
        const struct stat file = status_of(d.path());
        EXPECT_EQ(copies[0].rfind(test::test_state_directory() + "/rewrite-" +
                                      std::to_string(file.st_dev) + "-" +
                                      std::to_string(file.st_ino) + "-",
                                  0),
                  0u);
        EXPECT_EQ(read_file(safety), with_key_a("CHANGED"));
        EXPECT_EQ(status_of(safety).st_mode & 0777, 0600u);
        EXPECT_EQ(d.notes(), start +
                                 " (the file may be half written; its new contents are whole in " +
                                 safety + "); the unsaved changes were written to " +
                                 d.dir.file("hopper.rescue.1") + "\n");
        unlink(safety.c_str());
    }
}

// Saves as an unprivileged user where a new file would not do: a directory
// that takes no new files, a file another user owns and shares with a group,
// a file with a second link. Each keeps its owner, group, mode and links.
TEST(DataFileSave, InPlaceSavesKeepOwnerGroupModeAndLinks) {
    if (geteuid() != 0) GTEST_SKIP() << "making files of other users needs root";
    constexpr uid_t kNobody = 65534;
    struct Case {
        const char* label;
        uid_t directory_owner;
        uid_t file_owner;
        gid_t file_group;
        mode_t file_mode;
        bool second_link;
    } cases[] = {
        {"a directory that takes no new files", 0, kNobody, kNobody, 0644, false},
        {"a group-shared file of another user", kNobody, 0, kNobody, 0660, false},
        {"a file with a second link", kNobody, kNobody, kNobody, 0640, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir base;
        chmod(base.path().c_str(), 0755);
        const std::string root = base.file("drive");
        ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
        ASSERT_EQ(chown(root.c_str(), c.directory_owner, c.directory_owner), 0);
        const std::string path = root + "/hopper.dat";
        write_file(path, kOld);
        ASSERT_EQ(chown(path.c_str(), c.file_owner, c.file_group), 0);
        ASSERT_EQ(chmod(path.c_str(), c.file_mode), 0);
        if (c.second_link) {
            ASSERT_EQ(link(path.c_str(), (root + "/link").c_str()), 0);
        }
        TempDir spare;
        ASSERT_EQ(chown(spare.path().c_str(), kNobody, kNobody), 0);
        const struct stat before = status_of(path);
        const std::vector<std::string> names = test::file_names(root);

        const auto result = test::unprivileged([&] {
            setenv("TMPDIR", spare.path().c_str(), 1);
            Copy copy(root);
            copy.load();
            copy.change_key_a("BY NOBODY");
            const int status = copy.save();
            return std::to_string(status) + " " + copy.notes();
        });
        ASSERT_TRUE(result) << "no unprivileged child";
        EXPECT_EQ(*result, "-1 ");
        const struct stat after = status_of(path);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_uid, c.file_owner);
        EXPECT_EQ(after.st_gid, c.file_group);
        EXPECT_EQ(after.st_mode & 07777, c.file_mode);
        EXPECT_EQ(after.st_nlink, c.second_link ? 2u : 1u);
        EXPECT_EQ(read_file(path), with_key_a("BY NOBODY"));
        EXPECT_EQ(test::file_names(root), names);
        EXPECT_TRUE(test::file_names(spare.path()).empty());
    }
}

// ---------------------------------------------------------------------------
// Files that someone else wrote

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
