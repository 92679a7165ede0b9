// Saves that rewrite the data file where it is: a second link, a
// directory that takes no new files, another owner's file; their safety
// copies and their failures.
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

}  // namespace
}  // namespace hs
