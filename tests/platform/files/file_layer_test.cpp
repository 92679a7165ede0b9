// The file layer's atomic replace when the directory cannot be flushed
// after the rename, and the private files it makes.
#include "platform/files/file_layer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/files.h"

namespace hs {
namespace {

// The real layer, but the directory's flush fails with the error given.
class FailingDirectoryFlush : public FileLayer {
  public:
    explicit FailingDirectoryFlush(int error) : error_(error) {}
    int sync_directory(const char* path) override {
        if (error_ == 0) return FileLayer::sync_directory(path);
        errno = error_;
        return -1;
    }

  private:
    int error_;
};

// A flush that fails says the new name may not last: the save fails with
// its reason, though the new file is in place. A directory that cannot be
// asked (no read permission) or a file system that cannot flush one is as
// good as it gets. No temporary file is left either way.
TEST(ReplaceFile, ADirectoryThatCannotBeFlushedFailsTheSaveWithItsReason) {
    const struct {
        const char* what;
        int error;
        bool saved;
    } cases[] = {
        {"flushed", 0, true},
        {"an input/output error", EIO, false},
        {"no room", ENOSPC, false},
        {"cannot be read", EACCES, true},
        {"cannot be flushed", EINVAL, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.file("hopper.dat");
        test::write_file(path, "old");
        FailingDirectoryFlush files(c.error);
        SaveOutcome outcome;
        EXPECT_EQ(files.replace_file(path.c_str(), "new", 3, 0644, nullptr, &outcome), c.saved);
        EXPECT_EQ(outcome.error, c.saved ? 0 : c.error);
        EXPECT_EQ(outcome.renamed, !c.saved);
        EXPECT_EQ(outcome.written.known, c.saved);
        EXPECT_EQ(test::read_file(path), "new");
        EXPECT_EQ(test::file_names(dir.path()), std::vector<std::string>{"hopper.dat"});
    }
}

// What create_private makes of the path: the file's mode and contents
// once it wrote "new" to it, or "!" and the reason it gave. In a child
// process that a hang ends (an open that waits for a FIFO's reader).
std::string create_private_at(const std::string& path) {
    const auto child = test::run_in_child([&] {
        alarm(20);
        FileLayer files;
        const int fd = files.create_private(path.c_str());
        if (fd < 0) return "!" + std::string(describe_error(errno));
        const bool written = files.write_all(fd, "new", 3);
        files.close(fd);
        struct stat st;
        if (!written || ::stat(path.c_str(), &st) != 0) return std::string("!not written");
        return std::to_string(st.st_mode & 0777) + " " + test::read_file(path);
    });
    if (!child) return "!no child process";
    if (WIFSIGNALED(child->status))
        return "!hung or died (signal " + std::to_string(WTERMSIG(child->status)) + ")";
    return child->text;
}

// A private file (a safety copy) is the user's own regular file, emptied,
// or a new one only its owner reads. Nothing else at its path serves, and
// nothing makes the program wait: a FIFO fails at once, with or without a
// reader, and every refusal gives its own reason.
TEST(CreatePrivate, TakesOnlyTheUsersOwnRegularFileAndNeverWaits) {
    test::TempDir dir;
    const std::string at = dir.file("copy");
    int reader = -1;
    const struct {
        const char* what;
        std::function<void()> make;
        std::string outcome;
    } cases[] = {
        {"nothing there", [] {}, "384 new"},  // 0600
        {"the user's own file",
         [&] {
             test::write_file(at, "old contents");
             ::chmod(at.c_str(), 0640);
         },
         "416 new"},  // its mode stays
        {"a FIFO nobody reads", [&] { ASSERT_EQ(mkfifo(at.c_str(), 0600), 0); },
         "!Not a regular file"},
        {"a FIFO with a reader",
         [&] {
             ASSERT_EQ(mkfifo(at.c_str(), 0600), 0);
             reader = ::open(at.c_str(), O_RDONLY | O_NONBLOCK);
             ASSERT_GE(reader, 0);
         },
         "!Not a regular file"},
        {"a symbolic link",
         [&] {
             test::write_file(dir.file("target"), "target");
             std::filesystem::create_symlink(dir.file("target"), at);
         },
         "!" + std::string(std::strerror(ELOOP))},
        {"a directory", [&] { std::filesystem::create_directory(at); },
         "!" + std::string(std::strerror(EISDIR))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(at);
        c.make();
        EXPECT_EQ(create_private_at(at), c.outcome);
        if (reader >= 0) ::close(reader);
        reader = -1;
    }
    EXPECT_EQ(test::read_file(dir.file("target")), "target");
}

TEST(CreatePrivate, RefusesAnotherUsersFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
    test::TempDir dir;
    const std::string at = dir.file("copy");
    test::write_file(at, "theirs");
    ASSERT_EQ(::chown(at.c_str(), 65534, 65534), 0);
    EXPECT_EQ(create_private_at(at), "!" + std::string(std::strerror(EACCES)));
    EXPECT_EQ(test::read_file(at), "theirs");
}

}  // namespace
}  // namespace hs
