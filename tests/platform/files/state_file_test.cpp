// The pieces of the program's state files: the private directories on the
// way to one, a whole file read into a buffer, and the lock that copies of
// the program take around a write, across processes.
#include "platform/files/state_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/files/state_directory.h"
#include "support/files.h"

namespace hs {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::write_file;

unsigned mode_of(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(MakePrivateDirectories, MakesWhatIsMissingForItsOwnerAloneAndLeavesTheRest) {
    TempDir dir;
    ::chmod(dir.path().c_str(), 0755);
    ASSERT_TRUE(make_private_directories((dir.path() + "/a/b/file").c_str()));
    EXPECT_EQ(mode_of(dir.path()), 0755u);
    EXPECT_EQ(mode_of(dir.path() + "/a"), 0700u);
    EXPECT_EQ(mode_of(dir.path() + "/a/b"), 0700u);
    EXPECT_FALSE(fs::exists(dir.path() + "/a/b/file"));
    EXPECT_TRUE(make_private_directories((dir.path() + "/a/b/file").c_str()));  // all there

    write_file(dir.file("plain"), "x");
    errno = 0;
    EXPECT_FALSE(make_private_directories((dir.path() + "/plain/b/file").c_str()));
    EXPECT_EQ(errno, ENOTDIR);
}

// What read_whole_file gives for the file into a buffer of cap bytes: the
// bytes, or "!" and the reason.
std::string read_into(const std::string& path, size_t cap) {
    std::string buffer(cap, '\0');
    const ssize_t n = read_whole_file(system_file_layer(), path.c_str(), buffer.data(), cap);
    if (n < 0) return "!" + std::string(describe_error(errno));
    return buffer.substr(0, static_cast<size_t>(n));
}

TEST(ReadWholeFile, ReadsUpToTheBuffersSizeAndRefusesMore) {
    TempDir dir;
    write_file(dir.file("five"), "12345");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    EXPECT_EQ(read_into(dir.file("five"), 6), "12345");
    EXPECT_EQ(read_into(dir.file("five"), 5), "12345");
    EXPECT_EQ(read_into(dir.file("five"), 4), "!" + std::string(std::strerror(EFBIG)));
    EXPECT_EQ(read_into(dir.file("missing"), 5), "!" + std::string(std::strerror(ENOENT)));
    EXPECT_EQ(read_into(dir.path(), 5), "!" + std::string(std::strerror(EISDIR)));
    // A FIFO with no writer would wait for ever: it is no file of ours.
    EXPECT_EQ(read_into(dir.file("fifo"), 5), "!Not a regular file");
}

TEST(StateFileLock, WaitsForAnotherProcessToLetGo) {
    TempDir dir;
    const std::string path = dir.file("history");
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        const StateFileLock lock(path.c_str(), 1000);
        const char c = lock.held() ? 'y' : 'n';
        if (write(ready[1], &c, 1) != 1) _exit(2);
        usleep(300 * 1000);
        write_file(path + ".done", "");  // the last thing it does with the lock held
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    close(ready[0]);
    ASSERT_EQ(c, 'y');
    EXPECT_EQ(mode_of(path + ".lock"), 0600u);
    {
        // While the other holds it, a short wait gives up.
        const StateFileLock in_vain(path.c_str(), 20);
        EXPECT_FALSE(in_vain.held());
    }
    const StateFileLock lock(path.c_str(), 10000);
    EXPECT_TRUE(lock.held());
    EXPECT_TRUE(fs::exists(path + ".done"));  // it came once the holder was done
    int status = 0;
    waitpid(holder, &status, 0);
    EXPECT_TRUE(fs::exists(path + ".lock"));  // left in place for the next
}

}  // namespace
}  // namespace hs
