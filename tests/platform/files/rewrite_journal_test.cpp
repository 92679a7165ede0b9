// The journal of a rewrite in place: the safety copy that a killed rewrite
// leaves is found from the file, and the rewrite is completed from it when
// the copy is whole and its writer gone; anything else leaves the file as
// it is.
#include "platform/files/rewrite_journal.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/file_layer.h"
#include "support/child_process.h"
#include "support/files.h"
#include "support/host_paths.h"

namespace hs {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

const std::string kOld = std::string(3000, 'o');
const std::string kNew = std::string(2000, 'n');

// A data file and the safety copies of its rewrites, in the tests' state
// directory; the copies are taken away again at the end.
struct Rewrite {
    TempDir dir;
    std::string path = test::real_path(dir.path()) + "/hopper.dat";
    std::string state = test::test_state_directory();
    FileLayer& files = system_file_layer();

    Rewrite() { write_file(path, kOld); }
    ~Rewrite() {
        for (const std::string& copy : copies()) unlink(copy.c_str());
    }
    std::vector<std::string> copies() const { return test::safety_copies(); }
    // The journal of a rewrite of the file (under the path given) to kNew,
    // as a writer that was then killed leaves it.
    std::string leave_copy(const std::string& written_as) {
        struct stat st;
        stat(path.c_str(), &st);
        RewriteJournal journal;
        EXPECT_TRUE(journal.write(files, written_as.c_str(), st.st_dev, st.st_ino, kNew.data(),
                                  kNew.size()));
        return journal.path();
    }
    RewriteRecovery recover(std::string* copy = nullptr) {
        char where[PATH_MAX] = "";
        const RewriteRecovery r =
            finish_interrupted_rewrite(files, path.c_str(), where, sizeof where);
        if (copy) *copy = where;
        return r;
    }
};

TEST(RewriteJournal, ACopyIsTheNewContentsNamedFromTheFile) {
    Rewrite r;
    const std::string copy = r.leave_copy(r.path);
    struct stat st, mode;
    stat(r.path.c_str(), &st);
    ASSERT_EQ(copy.rfind(r.state + "/rewrite-" + std::to_string(st.st_dev) + "-" +
                             std::to_string(st.st_ino) + "-",
                         0),
              0u)
        << copy;
    EXPECT_EQ(read_file(copy), kNew);
    ASSERT_EQ(stat(copy.c_str(), &mode), 0);
    EXPECT_EQ(mode.st_mode & 0777, 0600u);
}

TEST(RewriteJournal, AnUnfinishedRewriteIsCompletedOnlyFromAWholeCopyOfThisFile) {
    struct Case {
        const char* label;
        std::string file;      // what the killed writer left in the file
        size_t copy_cut;       // the copy's length when cut short, else 0
        bool of_another_path;  // the copy is of the same inode under another name
        RewriteRecovery outcome;
        std::string after;  // the file afterwards
        bool copy_stays;
    } cases[] = {
        {"half written", kNew + kOld.substr(kNew.size()), 0, false, RewriteRecovery::kCompleted,
         kNew, false},
        {"not touched yet", kOld, 0, false, RewriteRecovery::kCompleted, kNew, false},
        {"written, the copy not yet gone", kNew, 0, false, RewriteRecovery::kNone, kNew, false},
        {"the copy cut short", kOld, 1500, false, RewriteRecovery::kNone, kOld, false},
        {"a copy of another name's rewrite", kNew.substr(0, 100) + kOld.substr(100), 0, true,
         RewriteRecovery::kNone, kNew.substr(0, 100) + kOld.substr(100), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Rewrite r;
        const std::string copy = r.leave_copy(c.of_another_path ? r.path + ".other" : r.path);
        if (c.copy_cut) {
            ASSERT_EQ(truncate(copy.c_str(), static_cast<off_t>(c.copy_cut)), 0);
        }
        write_file(r.path, c.file);
        std::string named;
        EXPECT_EQ(r.recover(&named), c.outcome);
        EXPECT_EQ(read_file(r.path), c.after);
        EXPECT_EQ(r.copies().size(), c.copy_stays ? 1u : 0u);
        if (c.outcome == RewriteRecovery::kCompleted) {
            EXPECT_EQ(named, copy);
        }
    }
}

// A copy that cannot be read to its end proves nothing: it stays for the
// next try, and the file, half written, is not taken as it is.
TEST(RewriteJournal, ACopyThatCannotBeReadStaysAndTheRecoveryFails) {
    struct UnreadableLayer : FileLayer {
        ssize_t read(int, void*, size_t) override {
            errno = EIO;
            return -1;
        }
    } unreadable;
    Rewrite r;
    const std::string copy = r.leave_copy(r.path);
    const std::string half = kNew + kOld.substr(kNew.size());
    write_file(r.path, half);
    char where[PATH_MAX] = "";
    errno = 0;
    EXPECT_EQ(finish_interrupted_rewrite(unreadable, r.path.c_str(), where, sizeof where),
              RewriteRecovery::kFailed);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(read_file(r.path), half);
    EXPECT_EQ(r.copies(), std::vector<std::string>{copy});
    // Once it reads again, the rewrite is completed from it.
    EXPECT_EQ(r.recover(), RewriteRecovery::kCompleted);
    EXPECT_EQ(read_file(r.path), kNew);
}

// Only the user's own copies count: one another user put in the place
// (in /tmp, say) leads to nothing.
TEST(RewriteJournal, AnotherUsersCopyIsLeftAlone) {
    if (geteuid() != 0) GTEST_SKIP() << "a file of another user needs root";
    Rewrite r;
    const std::string copy = r.leave_copy(r.path);
    ASSERT_EQ(chown(copy.c_str(), 65534, 65534), 0);
    write_file(r.path, kNew.substr(0, 10) + kOld.substr(10));
    EXPECT_EQ(r.recover(), RewriteRecovery::kNone);
    EXPECT_EQ(read_file(r.path), kNew.substr(0, 10) + kOld.substr(10));
}

// A writer that still runs holds its lock on the file: its rewrite is not
// completed under it, but waited for and then reported as busy; once the
// writer is gone, the rewrite is completed.
TEST(RewriteJournal, AWriterThatStillHoldsTheFileIsNotOvertaken) {
    Rewrite r;
    r.leave_copy(r.path);
    write_file(r.path, kNew.substr(0, 10) + kOld.substr(10));
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        const int fd = open(r.path.c_str(), O_WRONLY);
        if (fd < 0 || flock(fd, LOCK_EX) != 0 || write(ready[1], "x", 1) != 1) _exit(1);
        pause();
        _exit(0);
    }
    char byte;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    EXPECT_EQ(r.recover(), RewriteRecovery::kBusy);
    EXPECT_EQ(read_file(r.path), kNew.substr(0, 10) + kOld.substr(10));
    kill(writer, SIGKILL);
    waitpid(writer, nullptr, 0);
    EXPECT_EQ(r.recover(), RewriteRecovery::kCompleted);
    EXPECT_EQ(read_file(r.path), kNew);
    close(ready[0]);
    close(ready[1]);
}

// A new rewrite of the file supersedes the copies that killed ones left.
TEST(RewriteJournal, ANewCopyTakesTheOldOnesAway) {
    Rewrite r;
    const std::string first = r.leave_copy(r.path);
    struct stat st;
    stat(r.path.c_str(), &st);
    RewriteJournal journal;
    const std::string newer = "newer contents";
    ASSERT_TRUE(
        journal.write(r.files, r.path.c_str(), st.st_dev, st.st_ino, newer.data(), newer.size()));
    EXPECT_NE(std::string(journal.path()), first);
    EXPECT_EQ(r.copies().size(), 1u);
    journal.remove(r.files);
    EXPECT_TRUE(r.copies().empty());
}

// Settings as a test needs them, and as they were again at the end.
class Settings {
  public:
    void set(const char* name, const std::string& value) {
        if (was_.count(name) == 0) {
            const char* v = std::getenv(name);
            was_[name] = v ? std::optional<std::string>(v) : std::nullopt;
        }
        setenv(name, value.c_str(), 1);
    }
    ~Settings() {
        for (const auto& [name, value] : was_)
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
    }

  private:
    std::map<std::string, std::optional<std::string>> was_;
};

// Without a state directory a copy goes to a directory of the user's own
// in $TMPDIR, where the next load finds it by its name alone; the directory
// goes with the copy. One that someone else could have made there (a link,
// a directory others may write) is passed over.
TEST(RewriteJournal, WithoutAStateDirectoryTheCopyGoesToADirectoryOfTheUsersOwn) {
    Rewrite r;
    TempDir spare;
    write_file(spare.file("plain"), "");
    Settings settings;
    settings.set("XDG_STATE_HOME", spare.file("plain"));  // no directory can be made there
    settings.set("HOME", spare.file("plain"));
    settings.set("TMPDIR", spare.path());
    const std::string own = spare.path() + "/hopscotter-" + std::to_string(geteuid());

    const std::string copy = r.leave_copy(r.path);
    EXPECT_EQ(copy.rfind(own + "/rewrite-", 0), 0u) << copy;
    struct stat st;
    ASSERT_EQ(stat(own.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    write_file(r.path, kNew.substr(0, 10) + kOld.substr(10));
    EXPECT_EQ(r.recover(), RewriteRecovery::kCompleted);
    EXPECT_EQ(read_file(r.path), kNew);
    EXPECT_NE(stat(own.c_str(), &st), 0) << "the directory stays";

    TempDir elsewhere;
    ASSERT_EQ(symlink(elsewhere.path().c_str(), own.c_str()), 0);
    RewriteJournal journal;
    stat(r.path.c_str(), &st);
    ASSERT_TRUE(
        journal.write(r.files, r.path.c_str(), st.st_dev, st.st_ino, kNew.data(), kNew.size()));
    EXPECT_NE(std::string(journal.path()).rfind(own, 0), 0u) << journal.path();
    EXPECT_TRUE(test::file_names(elsewhere.path()).empty());
    journal.remove(r.files);
}

// When no place takes the copy because the last one, the user's directory
// in /tmp, was made by someone else first, the reason says so, not the
// "File exists" of the mkdir that found it. In a child with a /tmp of its
// own, which only root can mount.
TEST(RewriteJournal, APlaceSomeoneElseMadeIsRefusedForThatReason) {
    if (geteuid() != 0) GTEST_SKIP() << "a /tmp of its own needs root";
    const auto child = test::run_in_child([] {
        if (unshare(CLONE_NEWNS) != 0 ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", "/tmp", "tmpfs", 0, "size=1m") != 0)
            return std::string("!no /tmp of its own");
        write_file("/tmp/plain", "");
        setenv("XDG_STATE_HOME", "/tmp/plain", 1);  // no directory can be made there
        unsetenv("TMPDIR");
        const std::string theirs = "/tmp/hopscotter-" + std::to_string(geteuid());
        if (mkdir(theirs.c_str(), 0700) != 0 || chown(theirs.c_str(), 65534, 65534) != 0)
            return std::string("!no directory of another user");
        RewriteJournal journal;
        errno = 0;
        if (journal.write(system_file_layer(), "/data/hopper.dat", 1, 2, "new", 3))
            return std::string("written to ") + journal.path();
        return std::string(std::strerror(errno));
    });
    ASSERT_TRUE(child);
    if (child->text == "!no /tmp of its own") GTEST_SKIP() << "no mount namespace";
    EXPECT_EQ(child->text, std::strerror(EACCES));
}

}  // namespace
}  // namespace hs
