// Copies of the program that save one data file at the same moment, as real
// processes: the later save always sees the earlier one and keeps the
// version it replaces, whether the file is replaced atomically or
// rewritten in place.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/file_lock.h"
#include "support/copy_of_program.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/host_paths.h"

namespace hs {
namespace {

using test::Copy;
using test::DataFileBuilder;
using test::read_file;
using test::TempDir;
using test::write_file;

constexpr uid_t kNobody = 65534;

std::string with_key_a(const std::string& description) {
    return DataFileBuilder().description(0, 0, description).bytes();
}

// Where the file lies, and so how it is saved.
struct Layout {
    const char* label;
    bool second_link;   // rewritten in place, to keep the link
    bool no_new_files;  // rewritten in place: its directory takes no new files
};

// The bytes of the rescue copies in a directory.
std::vector<std::string> rescue_copies(const std::string& directory) {
    std::vector<std::string> copies;
    for (const std::string& name : test::file_names(directory))
        if (name.rfind("hopper.rescue.", 0) == 0)
            copies.push_back(read_file(directory + "/" + name));
    return copies;
}

// The drive for one try: the old file, laid out as the case says. Where
// the directory is to take no new files, root cannot be kept out, so the
// copies run as nobody, who owns the drive.
struct Scene {
    TempDir base;
    std::string root = base.file("drive");
    std::string spare = base.file("spare");  // TMPDIR, and the state directory
    bool as_nobody;

    explicit Scene(const Layout& layout) : as_nobody(layout.no_new_files && geteuid() == 0) {
        chmod(base.path().c_str(), 0755);
        mkdir(root.c_str(), 0755);
        mkdir(spare.c_str(), 0700);
        write_file(root + "/hopper.dat", with_key_a("OLD"));
        if (layout.second_link) link((root + "/hopper.dat").c_str(), (root + "/link").c_str());
        if (as_nobody) {
            for (const std::string& path : {root, spare, root + "/hopper.dat"})
                chown(path.c_str(), kNobody, kNobody);
        }
        if (layout.no_new_files) chmod(root.c_str(), 0555);
    }
    ~Scene() { chmod(root.c_str(), 0755); }
};

// Two copies load the same file, each changes key A its own way, and both
// save at once: once both say they are ready, they are let go by a pipe
// that closes for both in the same instant. The number of the two versions
// that are then neither in the data file nor in a rescue copy.
int versions_lost(const Layout& layout, std::string& failure) {
    Scene scene(layout);
    int go[2], ready[2];
    if (pipe(go) != 0 || pipe(ready) != 0) return failure = "no pipe", 0;
    const char* names[] = {"ONE", "TWO"};
    pid_t children[2];
    for (int i = 0; i < 2; ++i) {
        children[i] = fork();
        if (children[i] < 0) return failure = "no fork", 0;
        if (children[i] > 0) continue;
        close(go[1]);
        close(ready[0]);
        if (scene.as_nobody && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(3);
        setenv("TMPDIR", scene.spare.c_str(), 1);
        setenv("XDG_STATE_HOME", scene.spare.c_str(), 1);
        Copy copy(scene.root);
        if (copy.load() != -1) _exit(4);
        copy.change_key_a(names[i]);
        char byte = 1;
        if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 0) _exit(5);
        _exit(copy.save() == -1 ? 0 : 6);
    }
    close(go[0]);
    close(ready[1]);
    char bytes[2];
    for (size_t got = 0; got < sizeof bytes;) {
        const ssize_t n = read(ready[0], bytes + got, sizeof bytes - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(ready[0]);
    close(go[1]);
    for (const pid_t child : children) {
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            failure = "a copy ended with " + std::to_string(status);
    }
    const std::string now = read_file(scene.root + "/hopper.dat");
    if (now != with_key_a("ONE") && now != with_key_a("TWO")) failure = "the file holds neither";
    std::vector<std::string> found = rescue_copies(scene.root);
    for (const std::string& copy : rescue_copies(scene.spare)) found.push_back(copy);
    found.push_back(now);
    int lost = 0;
    for (const char* name : names) {
        bool kept = false;
        for (const std::string& bytes : found) kept |= bytes == with_key_a(name);
        lost += kept ? 0 : 1;
    }
    return lost;
}

class ConcurrentSaves : public ::testing::TestWithParam<Layout> {};

TEST_P(ConcurrentSaves, TwoSavesAtTheSameMomentLoseNeitherVersion) {
    constexpr int kTries = 40;
    int lost = 0;
    for (int i = 0; i < kTries; ++i) {
        std::string failure;
        lost += versions_lost(GetParam(), failure);
        ASSERT_EQ(failure, "") << "try " << i;
    }
    EXPECT_EQ(lost, 0) << "versions lost in " << kTries << " tries";
}

INSTANTIATE_TEST_SUITE_P(EachWayOfSaving, ConcurrentSaves,
                         ::testing::Values(Layout{"atomic", false, false},
                                           Layout{"second_link", true, false},
                                           Layout{"no_new_files", false, true}),
                         [](const ::testing::TestParamInfo<Layout>& info) {
                             return std::string(info.param.label);
                         });

// A holder that keeps the lock (a copy stopped in the middle of its save):
// the save waits a few seconds, then fails as any failed save does, with
// the unsaved keys in a rescue copy, and writes nothing without the lock.
// The lock is taken here on a descriptor of the test's own, which counts as
// another holder.
TEST(ConcurrentSaves, ALockHeldTooLongFailsTheSaveWithARescueCopy) {
    test::Drive d;
    write_file(d.path(), with_key_a("OLD"));
    ASSERT_EQ(d.load(), -1);
    FileLock held;
    ASSERT_EQ(held.take(d.root.c_str(), 0), LockOutcome::kTaken);
    d.change_key_a("WAITED");
    EXPECT_EQ(d.save(), 255);
    EXPECT_EQ(read_file(d.path()), with_key_a("OLD"));
    EXPECT_EQ(read_file(d.dir.file("hopper.rescue.1")), with_key_a("WAITED"));
    EXPECT_EQ(d.notes(), "hopscotter: cannot write data file " + test::real_path(d.path()) +
                             ": another program has kept it locked for 3 seconds; the unsaved "
                             "changes were written to " +
                             d.dir.file("hopper.rescue.1") + "\n");
    // Once the holder lets go, the next save takes the lock and writes.
    held.release();
    d.change_key_a("LATER");
    EXPECT_EQ(d.save(), -1);
    EXPECT_EQ(read_file(d.path()), with_key_a("LATER"));
}

}  // namespace
}  // namespace hs
