/*
 * Checks how DOS drives and paths map onto host directories, using real directories, links and
 * permissions in a temporary tree. A test changes directory or drive through Drives and then
 * compares three views of the result: the DOS report, the host path that Drives keeps, and the
 * directory the process is really in. The process directory, and in the later tests the
 * environment, are shared by the whole program, so the fixtures save them before a test and
 * restore them afterwards. Tests that depend on denied access run in an unprivileged child and are
 * skipped where none can be run. Drive indexes count from 0 for A in current_drive and is_mapped,
 * but select_drive counts from 1.
 */
#include "platform/files/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/host_paths.h"

namespace hs {
namespace {

namespace fs = std::filesystem;
using test::process_directory;
using test::real_path;
using test::unprivileged;

// A temporary tree with drive C and drive D:
//   c/alpha/beta  c/gamma  c/file.txt  c/link -> d/delta  c/café
//   c/dup  c/Dup  c/DUP
//   d/delta  cc (a sibling whose name starts like c)
// The process's directory is checked before each report, since taking the
// report enters the current directory again.
class DrivesTest : public ::testing::Test {
  protected:
    // The process directory is saved before Drives is used, because choosing the start drive moves
    // the process into the tree.
    void SetUp() override {
        saved_cwd_ = process_directory();
        char base[] = "/tmp/hs-drives-XXXXXX";
        ASSERT_NE(mkdtemp(base), nullptr);
        base_ = base;
        chmod(base, 0755);  // let the unprivileged child of the permission tests in
        for (const char* dir :
             {"c/alpha/beta", "c/gamma", "c/café", "c/dup", "c/Dup", "c/DUP", "d/delta", "cc"})
            fs::create_directories(base_ + "/" + dir);
        std::ofstream(base_ + "/c/file.txt") << "not a directory\n";
        fs::create_directory_symlink(base_ + "/d/delta", base_ + "/c/link");
        drives_ = std::make_unique<Drives>();
        // One letter is given in upper case and one in lower case; both name the same drives as
        // their capitals. Choosing the start drive comes last, since it picks among the drives
        // mapped by then.
        ASSERT_TRUE(drives_->map_drive('C', (base_ + "/c").c_str()));
        ASSERT_TRUE(drives_->map_drive('d', (base_ + "/d").c_str()));
        drives_->choose_start_drive((base_ + "/c").c_str());
    }

    // Leaves the tree before deleting it, so that the next test does not start in a directory that
    // is gone.
    void TearDown() override {
        ASSERT_EQ(chdir(saved_cwd_.c_str()), 0);
        // A directory's mode is restored in the loop body, before the iterator moves on and
        // descends into it. Links are passed over because chmod would follow them.
        for (const auto& entry :
             fs::recursive_directory_iterator(base_, fs::directory_options::skip_permission_denied))
            if (entry.is_directory() && !entry.is_symlink()) chmod(entry.path().c_str(), 0755);
        // Most tests have no such directory; the call then fails and its result is ignored.
        chmod((base_ + "/c/locked").c_str(), 0755);
        fs::remove_all(base_);
    }

    // The current directory report, or "!" and the reason of the failure.
    std::string report(size_t capacity = 52) {
        // One byte more than the capacity that is passed on. It holds '#', and a report that
        // overruns its buffer would change it.
        std::vector<char> buffer(capacity + 1, '#');
        if (!drives_->get_current_directory(buffer.data(), capacity))
            return std::string("!") + drives_->last_reason();
        EXPECT_EQ(buffer[capacity], '#') << "wrote past the capacity";
        return buffer.data();
    }

    // Resolves links, so the result can be compared with the process directory: host("c/link") is
    // the same path as host("d/delta").
    std::string host(const std::string& below) { return real_path(base_ + "/" + below); }

    std::string saved_cwd_;
    std::string base_;
    std::unique_ptr<Drives> drives_;
};

// Drive C has index 2 here, counting from 0 for A. The start directory only selects the drive, and
// the process then stands at that drive's root.
TEST_F(DrivesTest, StartsAtTheRootOfTheStartDrive) {
    EXPECT_EQ(drives_->current_drive(), 2);
    EXPECT_EQ(process_directory(), host("c"));
    EXPECT_EQ(report(), "C:\\");
    EXPECT_EQ(std::string(drives_->host_root()), host("c"));
    EXPECT_EQ(real_path(drives_->host_current_directory()), host("c"));
}

// One successful change of directory: an optional first step, the path under test, and the two
// places where its effect shows. The report keeps a link's name while host gives the place it
// leads to, so "link" pairs "C:\link" with "d/delta".
struct ChangeCase {
    const char* before;  // a change made first, or null
    const char* path;
    const char* report;
    const char* host;  // where the process then is, below the temporary tree
};

class ChangeDirectoryTest : public DrivesTest, public ::testing::WithParamInterface<ChangeCase> {};

// The process directory is compared before report() is called, because taking a report enters the
// current directory again and could hide a change that never moved the process.
TEST_P(ChangeDirectoryTest, ResolvesTheDosPath) {
    const ChangeCase& c = GetParam();
    if (c.before) {
        ASSERT_TRUE(drives_->change_directory(c.before)) << drives_->last_reason();
    }
    ASSERT_TRUE(drives_->change_directory(c.path)) << drives_->last_reason();
    EXPECT_EQ(process_directory(), host(c.host));
    EXPECT_EQ(report(), c.report);
    // Resolved first, since Drives keeps links in this path as they were typed and the expected
    // path has them followed.
    EXPECT_EQ(real_path(drives_->host_current_directory()), host(c.host));
    EXPECT_EQ(drives_->current_drive(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    PathForms, ChangeDirectoryTest,
    ::testing::Values(ChangeCase{nullptr, "alpha", "C:\\alpha", "c/alpha"},
                      ChangeCase{nullptr, "alpha\\beta", "C:\\alpha\\beta", "c/alpha/beta"},
                      ChangeCase{nullptr, "alpha/beta/", "C:\\alpha\\beta", "c/alpha/beta"},
                      ChangeCase{nullptr, "\\alpha\\beta", "C:\\alpha\\beta", "c/alpha/beta"},
                      ChangeCase{nullptr, "/alpha", "C:\\alpha", "c/alpha"},
                      ChangeCase{nullptr, "C:\\alpha\\beta", "C:\\alpha\\beta", "c/alpha/beta"},
                      ChangeCase{nullptr, "c:/alpha", "C:\\alpha", "c/alpha"},
                      ChangeCase{nullptr, "\\\\alpha//\\beta", "C:\\alpha\\beta", "c/alpha/beta"},
                      ChangeCase{nullptr, "alpha\\.\\beta\\.", "C:\\alpha\\beta", "c/alpha/beta"},
                      ChangeCase{nullptr, "alpha\\..\\gamma", "C:\\gamma", "c/gamma"},
                      ChangeCase{nullptr, "..", "C:\\", "c"},
                      ChangeCase{nullptr, "..\\..\\alpha", "C:\\alpha", "c/alpha"},
                      ChangeCase{nullptr, "C:\\..\\..", "C:\\", "c"},
                      ChangeCase{nullptr, "caf\x82", "C:\\caf\x82", "c/café"},
                      // Relative to the drive's current directory, with and without its letter.
                      ChangeCase{"alpha", "beta", "C:\\alpha\\beta", "c/alpha/beta"},
                      ChangeCase{"alpha", "C:beta", "C:\\alpha\\beta", "c/alpha/beta"},
                      ChangeCase{"alpha\\beta", "..", "C:\\alpha", "c/alpha"},
                      ChangeCase{"alpha\\beta", "..\\..\\gamma", "C:\\gamma", "c/gamma"},
                      ChangeCase{"alpha\\beta", "\\gamma", "C:\\gamma", "c/gamma"},
                      // The drive letter alone, or ".", is the current directory.
                      ChangeCase{"alpha", "C:", "C:\\alpha", "c/alpha"},
                      ChangeCase{"alpha", ".", "C:\\alpha", "c/alpha"},
                      // A link is followed but keeps its name, and .. leaves it as typed.
                      ChangeCase{nullptr, "link", "C:\\link", "d/delta"},
                      ChangeCase{"link", "..\\gamma", "C:\\gamma", "c/gamma"},
                      ChangeCase{nullptr, "link\\..", "C:\\", "c"},
                      // Names ignore case, as on DOS, and show as they are on disk.
                      ChangeCase{nullptr, "C:\\ALPHA\\Beta", "C:\\alpha\\beta", "c/alpha/beta"},
                      ChangeCase{nullptr, "GAMMA", "C:\\gamma", "c/gamma"},
                      ChangeCase{nullptr, "LINK\\..\\Alpha", "C:\\alpha", "c/alpha"},
                      // A name as written wins; else the first in byte order of
                      // those that differ only in case (the tree has DUP, Dup
                      // and dup, made in an order unlike that one).
                      ChangeCase{nullptr, "dup", "C:\\dup", "c/dup"},
                      ChangeCase{nullptr, "Dup", "C:\\Dup", "c/Dup"},
                      ChangeCase{nullptr, "DUP", "C:\\DUP", "c/DUP"},
                      ChangeCase{nullptr, "dUP", "C:\\DUP", "c/DUP"},
                      ChangeCase{nullptr, "duP", "C:\\DUP", "c/DUP"},
                      // Only ASCII letters fold: \x82 is é, and matches only é.
                      ChangeCase{nullptr, "\\CAF\x82", "C:\\caf\x82", "c/café"}));

// One change that must fail, with the exact reason that last_reason() gives afterwards.
struct FailureCase {
    const char* path;
    const char* reason;
};

class ChangeDirectoryFailureTest : public DrivesTest,
                                   public ::testing::WithParamInterface<FailureCase> {};

// Starts in alpha and not at the root, so that a failed change which fell back to the root, or
// stopped halfway along the path, would be noticed.
TEST_P(ChangeDirectoryFailureTest, LeavesEverythingAsItWas) {
    ASSERT_TRUE(drives_->change_directory("alpha"));
    EXPECT_FALSE(drives_->change_directory(GetParam().path));
    EXPECT_STREQ(drives_->last_reason(), GetParam().reason);
    EXPECT_EQ(process_directory(), host("c/alpha"));
    EXPECT_EQ(report(), "C:\\alpha");
    EXPECT_EQ(drives_->current_drive(), 2);
}

// Several of these would succeed if .. merely struck out the name before it. From C:\alpha,
// "nosuch\..\..\gamma" would shrink to C:\gamma, which exists, yet it must fail because nosuch
// does not. Paths without a leading backslash are looked up below alpha.
INSTANTIATE_TEST_SUITE_P(
    Failures, ChangeDirectoryFailureTest,
    ::testing::Values(FailureCase{"missing", "No such file or directory"},
                      FailureCase{"\\gamma\\missing", "No such file or directory"},
                      FailureCase{"\\file.txt", "No such file or directory"},
                      FailureCase{"\\file.txt\\beta", "No such file or directory"},
                      FailureCase{"E:\\", "No such file or directory"},
                      FailureCase{"e:", "No such file or directory"},
                      FailureCase{"D:\\missing", "No such file or directory"},
                      FailureCase{"Caf\x82", "No such file or directory"},
                      FailureCase{"\\caf\x90", "No such file or directory"},  // É is not é
                      // An empty path names no directory.
                      FailureCase{"", "No such file or directory"},
                      // What .. takes away must be a directory, as for cd -L.
                      FailureCase{"\\nosuch\\..", "No such file or directory"},
                      FailureCase{"\\file.txt\\..", "No such file or directory"},
                      FailureCase{"\\nosuch\\..\\gamma", "No such file or directory"},
                      FailureCase{"nosuch\\..\\..\\gamma", "No such file or directory"},
                      FailureCase{"\\gamma\\nosuch\\.\\..", "No such file or directory"},
                      FailureCase{"D:\\nosuch\\..", "No such file or directory"}));

TEST_F(DrivesTest, APathLongerThanTheLogicalBufferIsMissing) {
    const std::string name(60, 'n');
    std::string path;
    std::string host_path = base_ + "/c";
    // Five names of 60 characters, each with its separator, make a path of 305 characters.
    for (int i = 0; i < 5; ++i) {
        path += "\\" + name;
        host_path += "/" + name;
    }
    fs::create_directories(host_path);
    // Shows that the directory exists on the host, so the refusal below is due to the length of
    // the path alone.
    ASSERT_TRUE(fs::is_directory(host_path));
    EXPECT_FALSE(drives_->change_directory(path.c_str()));
    EXPECT_STREQ(drives_->last_reason(), "No such file or directory");
    EXPECT_EQ(report(), "C:\\");
}

// The capacity counts the terminating zero: 51 characters need 52 bytes, which is the default of
// report(). The limit belongs to the caller's buffer and not to the directory, as the same place
// can be reported with one byte more.
TEST_F(DrivesTest, AReportOfMoreThan51CharactersIsTooLarge) {
    const std::string fits(48, 'f');    // "C:\" and 48 characters: 51
    const std::string longer(49, 'l');  // 52 characters
    fs::create_directory(base_ + "/c/" + fits);
    fs::create_directory(base_ + "/c/" + longer);

    ASSERT_TRUE(drives_->change_directory(fits.c_str()));
    EXPECT_EQ(report(), "C:\\" + fits);
    // The 51 characters would fit, but their terminating zero would not.
    EXPECT_EQ(report(51), "!Result too large");

    // The leading backslash starts again from the root; without it the name would be looked up
    // inside the first directory.
    ASSERT_TRUE(drives_->change_directory(("\\" + longer).c_str()));
    // The change itself succeeded. Only the report fails, and the process stays in the long
    // directory, as the last check shows.
    EXPECT_EQ(report(), "!Result too large");
    EXPECT_EQ(report(53), "C:\\" + longer);
    EXPECT_EQ(process_directory(), host("c/" + longer));
}

// The process still stands in the removed directory, but it can no longer be entered by its path.
// So "." fails like the report does, while a path from the root leads out again.
TEST_F(DrivesTest, ARemovedCurrentDirectoryCannotBeReported) {
    fs::create_directory(base_ + "/c/gone");
    ASSERT_TRUE(drives_->change_directory("gone"));
    ASSERT_EQ(rmdir((base_ + "/c/gone").c_str()), 0);
    EXPECT_EQ(report(), "!Permission denied");
    EXPECT_FALSE(drives_->change_directory("."));
    ASSERT_TRUE(drives_->change_directory("\\alpha"));
    EXPECT_EQ(report(), "C:\\alpha");
}

// Each drive remembers a directory of its own. "D:delta" changes the one of D while the process
// stays in c/alpha, and selecting D later moves the process to d/delta.
TEST_F(DrivesTest, AnotherDrivesDirectoryChangesButTheDriveStays) {
    ASSERT_TRUE(drives_->change_directory("alpha"));
    ASSERT_TRUE(drives_->change_directory("D:delta"));
    EXPECT_EQ(drives_->current_drive(), 2);
    EXPECT_EQ(process_directory(), host("c/alpha"));
    EXPECT_EQ(report(), "C:\\alpha");

    // Here the number counts from 1, so 4 is D, whose index in current_drive is 3.
    EXPECT_TRUE(drives_->select_drive(4));
    EXPECT_EQ(process_directory(), host("d/delta"));
    EXPECT_EQ(report(), "D:\\delta");
    EXPECT_EQ(std::string(drives_->host_root()), host("d"));

    // The result tells whether the current drive changed, so false here is no error.
    EXPECT_FALSE(drives_->select_drive(4));  // already current
    EXPECT_TRUE(drives_->select_drive(3));
    EXPECT_EQ(process_directory(), host("c/alpha"));
    EXPECT_EQ(report(), "C:\\alpha");
}

TEST_F(DrivesTest, AnUnmappedDriveNumberChangesNothing) {
    ASSERT_TRUE(drives_->change_directory("gamma"));
    // 0, 27 and -3 lie outside the letters; 1, 5 and 26 stand for A, E and Z, which have no
    // directory mapped.
    for (int number : {0, 1, 5, 26, 27, -3}) {
        EXPECT_FALSE(drives_->select_drive(number)) << number;
        EXPECT_EQ(drives_->current_drive(), 2);
        EXPECT_EQ(process_directory(), host("c/gamma"));
        EXPECT_EQ(report(), "C:\\gamma");
    }
}

// Selecting succeeds because the drive is mapped, whatever became of its directory. The failure
// shows only when the directory is reported.
TEST_F(DrivesTest, SelectingADriveWhoseDirectoryWasRemovedReportsPermissionDenied) {
    fs::create_directory(base_ + "/d/gone");
    ASSERT_TRUE(drives_->change_directory("D:\\gone"));
    ASSERT_EQ(rmdir((base_ + "/d/gone").c_str()), 0);
    EXPECT_TRUE(drives_->select_drive(4));
    EXPECT_EQ(report(), "!Permission denied");
}

// The byte \x82 is é in the DOS names and becomes the two UTF-8 bytes of é in the host path. The
// file is sought at the root of the drive even when the current directory is alpha.
TEST_F(DrivesTest, RootFileNamesAreConvertedToTheHostEncoding) {
    char out[kHostPathMax];
    ASSERT_TRUE(drives_->host_root_file("hopper.dat", out, sizeof out));
    EXPECT_EQ(std::string(out), host("c") + "/hopper.dat");
    ASSERT_TRUE(drives_->change_directory("alpha"));  // the root stays the root
    ASSERT_TRUE(drives_->host_root_file("hopper.\x82t", out, sizeof out));
    EXPECT_EQ(std::string(out), host("c") + "/hopper.ét");

    // The length of the whole path plus one for the terminating zero. A buffer of just this size
    // is enough, and one byte less is refused.
    const size_t exact = host("c").size() + std::string("/hopper.dat").size() + 1;
    EXPECT_TRUE(drives_->host_root_file("hopper.dat", out, exact));
    EXPECT_FALSE(drives_->host_root_file("hopper.dat", out, exact - 1));
}

TEST_F(DrivesTest, ADirectoryThatMayNotBeEnteredIsPermissionDenied) {
    fs::create_directories(base_ + "/c/locked/inside");
    // Mode 0600 lacks the search permission, so neither the directory nor anything inside it can
    // be entered, even by its owner.
    ASSERT_EQ(chmod((base_ + "/c/locked").c_str(), 0600), 0);
    const std::string root = base_ + "/c";
    // A process with root's privileges passes such permission checks, so the attempt is made
    // without them. The child maps drives of its own and returns the three outcomes as one text.
    const auto result = unprivileged([&] {
        auto drives = std::make_unique<Drives>();
        if (!drives->map_drive('C', root.c_str())) return std::string("!map failed");
        drives->choose_start_drive(root.c_str());
        std::string out;
        // "alpha" comes last to show that refused changes do not spoil a later one.
        for (const char* path : {"locked", "locked\\inside", "alpha"}) {
            const bool ok = drives->change_directory(path);
            out += std::string(path) + "=" + (ok ? "ok" : drives->last_reason()) + ";";
        }
        return out;
    });
    // No result means that the child could not be run, which says nothing about Drives, so the
    // test is skipped and not failed.
    if (!result) GTEST_SKIP() << "cannot run a process without privileges here";
    EXPECT_EQ(*result, "locked=Permission denied;locked\\inside=Permission denied;alpha=ok;");
}

TEST_F(DrivesTest, ADirectoryMadeUnreachableCannotBeReported) {
    const std::string mine = base_ + "/c/mine";
    fs::create_directory(mine);
    // Only the owner of a directory, or root, may change its mode. When the tests run as root, the
    // directory is handed over so that the chmod in the child can work.
    if (geteuid() == 0) {
        ASSERT_EQ(chown(mine.c_str(), 65534, 65534), 0);
    }
    const std::string root = base_ + "/c";
    const auto result = unprivileged([&] {
        auto drives = std::make_unique<Drives>();
        if (!drives->map_drive('C', root.c_str())) return std::string("!map failed");
        drives->choose_start_drive(root.c_str());
        if (!drives->change_directory("mine")) return std::string("!cd failed");
        // Taken away only after the directory was entered. The process keeps standing in it, but
        // the report has to enter it again and is refused.
        if (chmod(mine.c_str(), 0) != 0) return std::string("!chmod failed");
        char buffer[52];
        const bool ok = drives->get_current_directory(buffer, sizeof buffer);
        return ok ? std::string(buffer) : std::string(drives->last_reason());
    });
    if (!result) GTEST_SKIP() << "cannot run a process without privileges here";
    EXPECT_EQ(*result, "Permission denied");
}

// One set of mapped drives and a start directory, with the index of the drive expected to be
// chosen, counted from 0 for A.
struct StartCase {
    std::vector<std::pair<char, const char*>> mapping;  // letter and directory in the tree
    const char* start;                                  // below the tree, or an absolute path
    int drive;
};

class StartDriveTest : public DrivesTest, public ::testing::WithParamInterface<StartCase> {};

// The drives from SetUp are dropped first, so that only those of the case compete. Whatever
// directory led to the choice, the process ends at the root of the chosen drive and not in the
// start directory.
TEST_P(StartDriveTest, PicksTheDriveHoldingTheDirectory) {
    const StartCase& c = GetParam();
    drives_->unmap_all();
    for (const auto& [letter, dir] : c.mapping)
        ASSERT_TRUE(drives_->map_drive(letter, (base_ + "/" + dir).c_str())) << dir;
    const std::string start = c.start[0] == '/' ? c.start : base_ + "/" + c.start;
    drives_->choose_start_drive(start.c_str());
    ASSERT_EQ(drives_->current_drive(), c.drive);
    EXPECT_EQ(process_directory(), real_path(drives_->host_root()));
    // Turns the index back into its letter: 16 gives 'Q', so the report is "Q:\".
    EXPECT_EQ(report(), std::string(1, static_cast<char>('A' + c.drive)) + ":\\");
}

// In the case of "cc", E is mapped to "c", which is a prefix of the text but not a parent
// directory. No drive holds "cc", so C is taken although it lies elsewhere. With Z and F only, the
// fallback is F, index 5.
INSTANTIATE_TEST_SUITE_P(
    Choices, StartDriveTest,
    ::testing::Values(StartCase{{{'C', "c"}, {'D', "d"}}, "d/delta", 3},
                      StartCase{{{'C', "c"}, {'D', "d"}}, "c/alpha/beta", 2},
                      // The deepest root wins, whichever letter it has.
                      StartCase{{{'C', "c"}, {'B', "c/alpha"}}, "c/alpha/beta", 1},
                      StartCase{{{'B', "c"}, {'Q', "c/alpha"}}, "c/alpha", 16},
                      StartCase{{{'B', "c"}, {'Q', "c/alpha"}}, "c/gamma", 1},
                      // A root holds only what lies below it, not a sibling sharing its prefix.
                      StartCase{{{'D', "d"}, {'E', "c"}, {'C', "d/delta"}}, "cc", 2},
                      // Links are compared by where they lead.
                      StartCase{{{'C', "c"}, {'D', "d"}}, "c/link", 3},
                      // Outside every drive: C, else the lowest letter.
                      StartCase{{{'Z', "c"}, {'C', "d"}}, "/", 2},
                      StartCase{{{'Z', "c"}, {'F', "d"}}, "/", 5},
                      StartCase{{{'Z', "c"}, {'F', "d"}}, "/no/such/place", 5},
                      // A drive whose directory is missing, or no directory,
                      // cannot be started on: the rule picks among the others.
                      StartCase{{{'C', "nosuch"}, {'D', "d"}}, "/", 3},
                      StartCase{{{'A', "nosuch"}, {'B', "c/file.txt"}, {'F', "d"}}, "/", 5},
                      StartCase{{{'C', "nosuch"}, {'B', "c"}, {'D', "d"}}, "d/delta", 3}));

// A root of "/" already ends in a slash, so joining a name to it must not double the slash, and it
// holds any directory that no deeper drive does.
TEST_F(DrivesTest, TheHostRootCanBeADrive) {
    ASSERT_TRUE(drives_->map_drive('R', "/"));
    drives_->choose_start_drive((base_ + "/d").c_str());
    ASSERT_EQ(drives_->current_drive(), 3);  // D lies deeper than /
    drives_->choose_start_drive((base_ + "/cc").c_str());
    // Neither C nor D holds "cc", which leaves R, index 17.
    ASSERT_EQ(drives_->current_drive(), 17);
    EXPECT_STREQ(drives_->host_root(), "/");
    char out[kHostPathMax];
    ASSERT_TRUE(drives_->host_root_file("hopper.dat", out, sizeof out));
    EXPECT_STREQ(out, "/hopper.dat");

    // Builds the DOS form of the tree's own path: "/tmp/x" loses its first slash and becomes
    // "tmp\x", to be put after "R:\".
    const std::string below = real_path(base_).substr(1);  // without the leading '/'
    std::string dos = below;
    for (char& c : dos)
        if (c == '/') c = '\\';
    ASSERT_TRUE(drives_->change_directory(("R:\\" + dos + "\\c\\..\\d").c_str()));
    EXPECT_EQ(process_directory(), host("d"));
    EXPECT_EQ(report(), "R:\\" + dos + "\\d");
    // More steps up than the path has names, so this also shows that .. stops at the root of the
    // host.
    ASSERT_TRUE(drives_->change_directory("..\\..\\..\\..\\..\\.."));
    EXPECT_EQ(process_directory(), "/");
    EXPECT_EQ(report(), "R:\\");
}

// Without a current drive the index is -1, and changes and reports fail with their usual reasons.
// A path such as "\" has no drive to start from, so it counts as missing.
TEST_F(DrivesTest, NoDriveMappedMeansNoCurrentDrive) {
    drives_->unmap_all();
    drives_->choose_start_drive((base_ + "/c").c_str());
    EXPECT_EQ(drives_->current_drive(), -1);
    EXPECT_FALSE(drives_->change_directory("\\"));
    EXPECT_STREQ(drives_->last_reason(), "No such file or directory");
    EXPECT_EQ(report(), "!Permission denied");
    EXPECT_FALSE(drives_->select_drive(3));

    // Nor is there one when no mapped drive can be entered.
    ASSERT_TRUE(drives_->map_drive('C', (base_ + "/nosuch").c_str()));
    // Mapping does not look at whether the directory exists, so both calls succeed. It is the
    // choice of the start drive that finds neither can be entered.
    ASSERT_TRUE(drives_->map_drive('D', (base_ + "/c/file.txt").c_str()));
    drives_->choose_start_drive((base_ + "/c").c_str());
    EXPECT_EQ(drives_->current_drive(), -1);
}

// A path is tidied when it is mapped: doubled slashes, "." and a trailing slash go, and .. removes
// the name before it if that name is a directory. So "//c/./alpha/" is kept as "/c/alpha", while
// "/nosuch/../c" stays as it is and does not turn into "/c".
TEST_F(DrivesTest, MapDriveKeepsTheLogicalFormOfAnyAbsolutePath) {
    const struct {
        std::string path;
        const char* root;  // the root as kept, below the tree; null: not mapped
    } cases[] = {
        {"c", nullptr},
        {"", nullptr},
        {"/" + std::string(kHostPathMax, 'x'), nullptr},
        {base_ + "/c", "c"},
        {base_ + "//c/./alpha/", "c/alpha"},
        {base_ + "/c/alpha/../gamma", "c/gamma"},
        // Links stay as written, and .. takes away the link's name, as cd -L does.
        {base_ + "/c/link", "c/link"},
        {base_ + "/c/link/../gamma", "c/gamma"},
        // A directory that is not there (yet) is mapped all the same; a ..
        // after a missing name leaves the path leading nowhere.
        {base_ + "/unmounted", "unmounted"},
        {base_ + "/c/file.txt", "c/file.txt"},
        {base_ + "/nosuch/../c", "nosuch/../c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Clears the mapping of the row before, so that a refused path is seen to leave E without
        // a drive.
        drives_->unmap_all();
        EXPECT_EQ(drives_->map_drive('E', c.path.c_str()), c.root != nullptr);
        EXPECT_EQ(drives_->is_mapped(4), c.root != nullptr);
        if (!c.root) continue;
        // host_root() speaks of the current drive, so E must be selected first. It is number 5
        // here but index 4 in is_mapped.
        drives_->select_drive(5);
        // Compared with the path as written and not with host(), which would resolve the links
        // that have to be kept.
        EXPECT_EQ(std::string(drives_->host_root()), base_ + "/" + c.root);
    }
    // Only letters name drives; a good directory does not help.
    EXPECT_FALSE(drives_->map_drive('1', (base_ + "/c").c_str()));
}

// A drive on a directory that is not there can be mapped and even selected. Only entering or
// reporting it fails, and a failed change leaves the process in c/alpha.
TEST_F(DrivesTest, ADriveWhoseDirectoryIsMissingFailsOnlyWhenUsed) {
    const std::string unmounted = base_ + "/unmounted";
    ASSERT_TRUE(drives_->map_drive('E', unmounted.c_str()));
    ASSERT_TRUE(drives_->change_directory("alpha"));
    for (const char* path : {"E:", "e:\\", "E:sub", "E:\\..", "\\gamma\\..\\E:"}) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(drives_->change_directory(path));
        EXPECT_STREQ(drives_->last_reason(), "No such file or directory");
        EXPECT_EQ(process_directory(), host("c/alpha"));
    }
    // The drive exists, so it can be made current; it cannot be reported.
    EXPECT_TRUE(drives_->select_drive(5));
    // The root of E was never there, and the reason says so; the removed directories in the tests
    // above give "Permission denied" instead.
    EXPECT_EQ(report(), "!No such file or directory");
    EXPECT_FALSE(drives_->change_directory("\\"));
    EXPECT_STREQ(drives_->last_reason(), "No such file or directory");
    // The host path is kept as text, so it can be asked for even while the directory does not
    // exist.
    EXPECT_STREQ(drives_->host_current_directory(), unmounted.c_str());

    // Once its directory is there, the drive works.
    fs::create_directories(unmounted + "/sub");
    // The drive is not mapped again: the path is tried anew at each change, so creating the
    // directory is enough. "sub" is relative to the root of E.
    ASSERT_TRUE(drives_->change_directory("sub")) << drives_->last_reason();
    EXPECT_EQ(report(), "E:\\sub");
    EXPECT_EQ(process_directory(), real_path(unmounted + "/sub"));
    // C still has alpha as its directory from before E was selected.
    EXPECT_TRUE(drives_->select_drive(3));
    EXPECT_EQ(report(), "C:\\alpha");
}

// Compares the path as text, with no links resolved. "link" stays in it, although the process is
// then in d/delta, and goes away again when .. takes it off.
TEST_F(DrivesTest, TheHostPathOfTheCurrentDirectoryKeepsTheLinksAsTheyWereGoneThrough) {
    const struct {
        const char* path;
        const char* host;  // below the tree
    } cases[] = {
        {"link", "c/link"},
        {"\\LINK", "c/link"},
        {"\\alpha\\..\\link\\.", "c/link"},
        {"\\link\\..\\gamma", "c/gamma"},
        {"\\", "c"},
    };
    // The rows run one after another on the same drives. Only the first path is relative and
    // starts at the root of C; the others begin with a backslash and do not depend on the row
    // before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_TRUE(drives_->change_directory(c.path)) << drives_->last_reason();
        EXPECT_EQ(std::string(drives_->host_current_directory()), base_ + "/" + c.host);
    }
    // A drive mapped through a link keeps it too.
    ASSERT_TRUE(drives_->map_drive('L', (base_ + "/c/link").c_str()));
    // L is the twelfth letter, and select_drive counts from 1.
    ASSERT_TRUE(drives_->select_drive(12));
    EXPECT_EQ(std::string(drives_->host_current_directory()), base_ + "/c/link");
    EXPECT_EQ(process_directory(), host("d/delta"));
}

// Sets the drive variables and HOME for one test and puts back what was there.
class EnvironmentTest : public DrivesTest {
  protected:
    // Clears all 26 drive variables and HOME after saving them, so that settings of the user
    // running the tests cannot change a result.
    void SetUp() override {
        DrivesTest::SetUp();
        for (char letter = 'A'; letter <= 'Z'; ++letter) names_.push_back(variable(letter));
        names_.push_back("HOME");
        for (const auto& name : names_) {
            const char* value = std::getenv(name.c_str());
            // An unset variable is saved as nullopt, apart from one set to an empty text, so that
            // TearDown can restore either state exactly.
            saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
            unsetenv(name.c_str());
        }
    }
    // Puts the variables back by index, setting those that had a value and unsetting the rest, and
    // only then removes the tree.
    void TearDown() override {
        for (size_t i = 0; i < names_.size(); ++i) {
            if (saved_[i])
                setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
            else
                unsetenv(names_[i].c_str());
        }
        DrivesTest::TearDown();
    }
    static std::string variable(char letter) { return std::string("HOPSCOTTER_DRIVE_") + letter; }
    void set_drive(char letter, const std::string& value) {
        setenv(variable(letter).c_str(), value.c_str(), 1);
    }
    // Empties the message first, so that a success is seen to leave it empty and no text remains
    // from an earlier call.
    bool configure() {
        error_[0] = '\0';
        return drives_->configure_from_environment(error_, sizeof error_);
    }

    // Filled in step with saved_: the value at an index there belongs to the name at the same
    // index here.
    std::vector<std::string> names_;
    std::vector<std::optional<std::string>> saved_;
    char error_[256];
};

// HOME points to d while SetUp had mapped C to c, so the checks would fail if the earlier mapping
// were still in force.
TEST_F(EnvironmentTest, HomeIsDriveCWhenNoDriveIsNamed) {
    setenv("HOME", (base_ + "/d").c_str(), 1);
    ASSERT_TRUE(configure()) << error_;
    EXPECT_EQ(drives_->current_drive(), 2);
    EXPECT_EQ(std::string(drives_->host_root()), host("d"));
    EXPECT_EQ(process_directory(), host("d"));
    for (int d = 0; d < 26; ++d) EXPECT_EQ(drives_->is_mapped(d), d == 2) << d;
}

// HOPSCOTTER_DRIVE_Q= is what a shell leaves of a variable cleared or
// assigned from one that is not there: no drive Q, and when no drive is
// named otherwise, drive C is HOME.
TEST_F(EnvironmentTest, ADriveSetButEmptyIsNoDrive) {
    // In the first three rows nothing but empty settings is present, so HOME becomes C. In the
    // last row D has a real directory, which is enough to leave HOME out, and the empty Q adds
    // nothing.
    const struct {
        std::vector<std::pair<char, std::string>> drives;
        int start;  // the one drive mapped
        std::string root;
    } cases[] = {
        {{{'Q', ""}}, 2, "c"},
        {{{'C', ""}}, 2, "c"},
        {{{'A', ""}, {'C', ""}, {'Z', ""}}, 2, "c"},
        {{{'Q', ""}, {'D', base_ + "/d"}}, 3, "d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.root + std::to_string(c.drives.size()));
        // Removes what the row before has set; otherwise its drives would still be named in this
        // one.
        for (char letter = 'A'; letter <= 'Z'; ++letter) unsetenv(variable(letter).c_str());
        setenv("HOME", (base_ + "/c").c_str(), 1);
        for (const auto& [letter, dir] : c.drives) set_drive(letter, dir);
        ASSERT_TRUE(configure()) << error_;
        EXPECT_EQ(drives_->current_drive(), c.start);
        EXPECT_EQ(std::string(drives_->host_root()), host(c.root));
        for (int d = 0; d < 26; ++d) EXPECT_EQ(drives_->is_mapped(d), d == c.start) << d;
    }
}

// HOME is ignored as soon as one drive is named, so C is not mapped. The process stands in d/delta
// when the configuration is read, which makes D the start drive and not M.
TEST_F(EnvironmentTest, NamedDrivesReplaceHomeAndTheStartDirectoryPicksOne) {
    setenv("HOME", (base_ + "/c").c_str(), 1);
    set_drive('D', base_ + "/d");
    set_drive('M', base_ + "/c");
    ASSERT_EQ(chdir((base_ + "/d/delta").c_str()), 0);
    ASSERT_TRUE(configure()) << error_;
    EXPECT_FALSE(drives_->is_mapped(2));
    EXPECT_TRUE(drives_->is_mapped(3));
    EXPECT_TRUE(drives_->is_mapped(12));
    EXPECT_EQ(drives_->current_drive(), 3);
    EXPECT_EQ(process_directory(), host("d"));
    EXPECT_EQ(report(), "D:\\");
}

// C and D come from SetUp and must be gone. The process stands in c, which E does not hold, so E
// is chosen as the lowest letter left.
TEST_F(EnvironmentTest, ReconfiguringForgetsTheOldDrives) {
    set_drive('E', base_ + "/d");
    ASSERT_TRUE(configure()) << error_;
    EXPECT_FALSE(drives_->is_mapped(2));
    EXPECT_FALSE(drives_->is_mapped(3));
    EXPECT_EQ(drives_->current_drive(), 4);
}

// A drive that cannot be entered is passed over as long as another one can. In the second row C is
// a file and Q is missing, so D starts, and HOME is not consulted because drives are named.
TEST_F(EnvironmentTest, AMissingDirectoryStopsTheStartOnlyWhenNoDriveIsLeft) {
    const std::string missing = base_ + "/unmounted";
    const std::string file = base_ + "/c/file.txt";
    // When no drive can be entered, the message names the lowest letter. R is listed before Q in
    // the fourth row, but Q is reported, and a closing phrase covers the others.
    const struct {
        std::vector<std::pair<char, std::string>> drives;
        const char* home;  // HOME below the tree, or null for none
        int start;         // the start drive, or -1 when the start fails
        std::string error;
    } cases[] = {
        {{{'C', missing}, {'D', base_ + "/d"}}, nullptr, 3, ""},
        {{{'C', file}, {'D', base_ + "/d"}, {'Q', missing}}, "c", 3, ""},
        {{{'Q', missing}},
         "c",
         -1,
         "hopscotter: no drive can be used: HOPSCOTTER_DRIVE_Q=" + missing +
             ": No such file or directory"},
        {{{'R', file}, {'Q', missing}},
         nullptr,
         -1,
         "hopscotter: no drive can be used: HOPSCOTTER_DRIVE_Q=" + missing +
             ": No such file or directory, nor any other mapped drive"},
        {{},
         "unmounted",
         -1,
         "hopscotter: no drive can be used: HOME=" + missing + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        for (char letter = 'A'; letter <= 'Z'; ++letter) unsetenv(variable(letter).c_str());
        for (const auto& [letter, dir] : c.drives) set_drive(letter, dir);
        if (c.home)
            setenv("HOME", (base_ + "/" + c.home).c_str(), 1);
        else
            unsetenv("HOME");
        // The start fails exactly in the rows whose expected drive is -1.
        EXPECT_EQ(configure(), c.start >= 0);
        EXPECT_EQ(error_, c.error);
        EXPECT_EQ(drives_->current_drive(), c.start);
        // The drives named in the variables stay mapped even if they cannot be entered or the
        // whole start fails.
        for (const auto& [letter, dir] : c.drives) EXPECT_TRUE(drives_->is_mapped(letter - 'A'));
    }
}

// C is set to a good directory, so the refusal shows that one wrong setting stops the
// configuration. A relative path is not skipped like a missing directory would be.
TEST_F(EnvironmentTest, ASettingThatNamesNoAbsolutePathIsRefusedInOneLine) {
    const struct {
        const char* value;
        const char* error;
    } cases[] = {
        {"relative/dir",
         "hopscotter: HOPSCOTTER_DRIVE_Q must name an absolute directory: relative/dir"},
        {".", "hopscotter: HOPSCOTTER_DRIVE_Q must name an absolute directory: ."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        set_drive('C', base_ + "/c");
        set_drive('Q', c.value);
        EXPECT_FALSE(configure());
        EXPECT_STREQ(error_, c.error);
    }
    // Only the beginning of the message is compared, since the very long path follows it and the
    // buffer for the message has 256 bytes.
    set_drive('Q', "/" + std::string(kHostPathMax, 'x'));
    EXPECT_FALSE(configure());
    EXPECT_EQ(
        std::string(error_).rfind("hopscotter: HOPSCOTTER_DRIVE_Q names too long a path: ", 0), 0u);
}

// SetUp has unset HOME and the drive variables, so nothing is left to map. An empty HOME counts as
// none and gives the same message.
TEST_F(EnvironmentTest, NothingToMapIsAnError) {
    EXPECT_FALSE(configure());
    EXPECT_STREQ(error_, "hopscotter: no drive is mapped: set HOME or HOPSCOTTER_DRIVE_C");
    setenv("HOME", "", 1);
    EXPECT_FALSE(configure());
    EXPECT_STREQ(error_, "hopscotter: no drive is mapped: set HOME or HOPSCOTTER_DRIVE_C");
}

}  // namespace
}  // namespace hs
