// Test support for the tests of saves: file layers that fail a chosen step
// or record every step, the old file the tests start from, and its load.
#pragma once

#include <fcntl.h>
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

namespace hs::save_test {

using test::Copy;
using test::DataFileBuilder;
using test::Drive;
using test::read_file;
using test::real_path;
using test::TempDir;
using test::write_file;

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

inline const std::string kOld = DataFileBuilder().description(0, 0, "OLD").bytes();

inline void load(Drive& d, const std::string& bytes) {
    write_file(d.path(), bytes);
    load_data_file(*d.ctx);
}

// The new bytes of key A.
inline std::string with_key_a(const std::string& description) {
    return DataFileBuilder().description(0, 0, description).bytes();
}

inline struct stat status_of(const std::string& path) {
    struct stat st = {};
    EXPECT_EQ(stat(path.c_str(), &st), 0) << path;
    return st;
}

}  // namespace hs::save_test
