// Writing the data file: atomic replacement, every failing step, rescue
// copies, and real processes killed or limited in the middle of a save.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/file_layer.h"
#include "platform/scripted_backend.h"
#include "store/data_file.h"
#include "store/data_file_format.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/screen_form.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::read_file;
using test::TempDir;
using test::write_file;

// A file layer that fails one chosen step, once: the save fails there, and
// the rescue copy that follows can still be written.
class FailingFiles : public FileLayer {
  public:
    enum Step { kNone, kCreate, kWrite, kSync, kClose, kRename, kWritable, kRescue };
    explicit FailingFiles(Step step) : step_(step) {}
    // Failures start once the file has been read.
    void arm() { armed_ = true; }
    int create_temp(char* path_template, unsigned mode) override {
        if (step_ == kCreate) return -1;
        return FileLayer::create_temp(path_template, mode);
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        if (step_ == kWrite && size > 100 && !failed_write_) {
            // A short write first, then the failure, as a full disk does.
            failed_write_ = true;
            FileLayer::write(fd, data, 100);
            return -1;
        }
        return FileLayer::write(fd, data, size);
    }
    int sync(int fd) override { return once(kSync) ? -1 : FileLayer::sync(fd); }
    int close(int fd) override {
        const int rc = FileLayer::close(fd);
        return once(kClose) ? -1 : rc;
    }
    int rename(const char* from, const char* to) override {
        return step_ == kRename ? -1 : FileLayer::rename(from, to);
    }
    bool writable(const char* path) override {
        return step_ == kWritable ? false : FileLayer::writable(path);
    }
    int create_exclusive(const char* path, unsigned mode) override {
        // The rescue step fails in the drive's root only, so the copy goes on
        // to the temporary directory.
        if (step_ == kRescue && std::strstr(path, root_.c_str()) == path) return -1;
        return FileLayer::create_exclusive(path, mode);
    }
    void set_root(const std::string& root) { root_ = root; }

  private:
    bool once(Step step) {
        if (step_ != step || failed_ || !armed_) return false;
        return failed_ = true;
    }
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

    int create_temp(char* path_template, unsigned mode) override {
        calls.push_back("create_temp " + relative(path_template));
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

  private:
    std::string relative(const std::string& path) const {
        if (!temp_.empty() && path == temp_) return "temp";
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

// A context on a temporary drive C, outside the main loop.
struct Drive {
    TempDir dir;
    std::unique_ptr<ScriptedBackend> backend = std::make_unique<ScriptedBackend>();
    std::unique_ptr<Platform> platform = std::make_unique<Platform>(*backend);
    std::unique_ptr<Context> ctx = std::make_unique<Context>(*platform);
    std::string start_dir = std::filesystem::current_path();

    Drive() {
        ctx->drives.map_drive('C', dir.path().c_str());
        ctx->drives.choose_start_drive(dir.path().c_str());
        std::strcpy(ctx->state.data_file_name, "hopper.dat");
    }
    ~Drive() { std::filesystem::current_path(start_dir); }

    std::string path() const { return dir.file("hopper.dat"); }
    // Runs a save; the status it ended with, or -1 when it returned.
    int save() {
        backend->push_keys("x");  // the key the failure message waits for
        try {
            save_data_file(*ctx);
        } catch (const ProgramEnded& e) {
            return e.status;
        }
        return -1;
    }
    std::vector<std::string> files() const { return test::file_names(dir.path()); }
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
// disk under a temporary name, then takes the file's name, and then the
// directory's new entry goes to disk too.
TEST(DataFileSave, ASaveWritesSyncsAndClosesATemporaryFileThenRenamesItAndSyncsTheDirectory) {
    RecordedDrive r;
    EXPECT_EQ(r.drive.save(), -1);
    EXPECT_EQ(r.files.calls, (std::vector<std::string>{
                                 "create_temp .hopper.dat.XXXXXX",
                                 "write temp",
                                 "sync temp",
                                 "close temp",
                                 "rename temp hopper.dat",
                                 "sync_directory root",
                             }));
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
        EXPECT_TRUE(read_file(d.path()) == kOld);
        EXPECT_EQ(d.files(), (std::vector<std::string>{"hopper.dat", "hopper.rescue.1"}));
        EXPECT_TRUE(read_file(d.dir.file("hopper.rescue.1")) ==
                    DataFileBuilder().description(0, 0, "CHANGED").bytes());
        struct stat st;
        ASSERT_EQ(stat(d.dir.file("hopper.rescue.1").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        const std::string notes = d.backend->exit_notes();
        EXPECT_NE(notes.find(d.dir.file("hopper.rescue.1")), std::string::npos) << notes;
        EXPECT_NE(notes.find("could not be written"), std::string::npos) << notes;
        // The failure path: the message, one key, the cleared screen.
        EXPECT_EQ(d.backend->waits(), 1u);
        EXPECT_EQ(test::screen_text(d.ctx->console), std::string(25, '\n'));
    }
}

TEST(DataFileSave, NoRescueCopyWithoutUnsavedChanges) {
    Drive d;
    FailingFiles files(FailingFiles::kRename);
    d.ctx->files = &files;
    load(d, kOld);
    EXPECT_EQ(d.save(), 255);
    EXPECT_EQ(d.files(), std::vector<std::string>{"hopper.dat"});
    EXPECT_STREQ(d.backend->exit_notes(), "");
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
// is killed.
[[noreturn]] void save_forever(Drive& d) {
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
        ASSERT_TRUE(now == kOld || now == one || now == two) << "round " << round;
    }
    // Temporary files of killed saves may stay, but never under the file's name.
    for (const auto& name : d.files())
        EXPECT_TRUE(name == "hopper.dat" || name.rfind(".hopper.dat.", 0) == 0) << name;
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
    EXPECT_TRUE(read_file(d.path()) == kOld);
    // The limit stops the rescue copy too; the program says the changes are lost.
    const std::string notes = read_file(d.dir.file("notes"));
    EXPECT_NE(notes.find("could not be written anywhere"), std::string::npos) << notes;
    for (const auto& name : d.files())
        EXPECT_EQ(name.rfind(".hopper.dat.", 0), std::string::npos) << name;
}

}  // namespace
}  // namespace hs
