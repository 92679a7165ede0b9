// Where a rescue copy goes when its first places are full: each place in
// turn (the drive's root, $TMPDIR, /tmp, $HOME) until one takes it whole,
// on a layer that makes directories full and on a real file system that
// has filled up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "platform/files/file_layer.h"
#include "support/child_process.h"
#include "support/copy_of_program.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/host_paths.h"
#include "support/small_tmpfs.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::read_file;
using test::TempDir;
using test::write_file;

std::string with_key_a(const std::string& description) {
    return DataFileBuilder().description(0, 0, description).bytes();
}

// A file layer on which some directories are full: a file made there
// takes a hundred bytes, then no more (ENOSPC), as on a full drive, where
// making a file still works. Saves fail before their rename.
class FullDirectories : public FileLayer {
  public:
    explicit FullDirectories(std::vector<std::string> full) : full_(std::move(full)) {}
    int create_exclusive(const char* path, unsigned mode) override {
        return noted(path, FileLayer::create_exclusive(path, mode));
    }
    int create_temp(char* path_template, unsigned mode) override {
        return noted(path_template, FileLayer::create_temp(path_template, mode));
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        if (!on_full_.count(fd)) return FileLayer::write(fd, data, size);
        if (written_ >= 100) {
            errno = ENOSPC;
            return -1;
        }
        const ssize_t n = FileLayer::write(fd, data, std::min<size_t>(size, 100 - written_));
        if (n > 0) written_ += static_cast<size_t>(n);
        return n;
    }
    int close(int fd) override {
        on_full_.erase(fd);
        return FileLayer::close(fd);
    }

  private:
    int noted(const char* path, int fd) {
        const std::string name(path);
        const std::string dir = name.substr(0, name.rfind('/'));
        if (fd >= 0 && std::find(full_.begin(), full_.end(), dir) != full_.end())
            on_full_.insert(fd), written_ = 0;
        return fd;
    }
    std::vector<std::string> full_;
    std::set<int> on_full_;
    size_t written_ = 0;
};

TEST(RescuePlaces, EachPlaceInTurnUntilOneTakesTheCopyWhole) {
    struct Case {
        const char* label;
        std::vector<std::string> full;  // of "root", "tmpdir", "/tmp", "home"
        const char* expected;           // where the copy goes, or "" for nowhere
    } cases[] = {
        {"the drive is full", {"root"}, "tmpdir"},
        {"so is $TMPDIR", {"root", "tmpdir"}, "/tmp"},
        {"and /tmp", {"root", "tmpdir", "/tmp"}, "home"},
        {"everywhere", {"root", "tmpdir", "/tmp", "home"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        test::Drive d;
        TempDir tmpdir, home;
        const auto place = [&](const std::string& name) {
            return name == "root"     ? d.root
                   : name == "tmpdir" ? tmpdir.path()
                   : name == "home"   ? home.path()
                                      : name;
        };
        std::vector<std::string> full;
        for (const std::string& name : c.full) full.push_back(place(name));
        const auto result = test::run_in_child([&] {
            setenv("TMPDIR", tmpdir.path().c_str(), 1);
            setenv("HOME", home.path().c_str(), 1);
            FullDirectories files(full);
            d.ctx->files = &files;
            write_file(d.path(), with_key_a("OLD"));
            d.load();
            d.change_key_a("RESCUED");
            const int status = d.save();
            return std::to_string(status) + " " + d.notes();
        });
        ASSERT_TRUE(result);
        const std::string why = "hopscotter: cannot write data file " + test::real_path(d.path()) +
                                ": No space left on device";
        EXPECT_EQ(read_file(d.path()), with_key_a("OLD"));
        if (c.expected[0] == '\0') {
            EXPECT_EQ(result->text,
                      "255 " + why + "; the unsaved changes could not be written anywhere\n");
        } else {
            // Other copies may lie in /tmp already: the line names this one,
            // which is taken away again at once.
            const std::string said = "; the unsaved changes were written to ";
            const size_t at = result->text.find(said);
            ASSERT_NE(at, std::string::npos) << result->text;
            const std::string copy =
                result->text.substr(at + said.size(), result->text.size() - at - said.size() - 1);
            EXPECT_EQ(copy.substr(0, copy.rfind('/')), place(c.expected));
            EXPECT_EQ(copy.substr(copy.rfind('/') + 1, 14), "hopper.rescue.");
            const std::string bytes = read_file(copy);
            if (std::string(c.expected) == "/tmp") unlink(copy.c_str());
            EXPECT_EQ(result->text, "255 " + why + said + copy + "\n");
            EXPECT_EQ(bytes, with_key_a("RESCUED"));
        }
        // A copy that could not be written whole is not left behind.
        for (const std::string& dir : full) {
            if (dir == "/tmp") continue;
            for (const std::string& name : test::file_names(dir))
                EXPECT_EQ(name.rfind("hopper.rescue.", 0), std::string::npos) << dir << "/" << name;
        }
    }
}

// The same on a drive that has really filled up: a small tmpfs, filled to
// the last byte. The save fails, the old file stays whole, and the unsaved
// keys go to $TMPDIR.
TEST(RescuePlaces, AFullDriveSendsTheRescueCopyToTheTemporaryDirectory) {
    TempDir tmpdir;
    const auto result = test::on_small_tmpfs(64 * 1024, [&](const std::string& mount) {
        setenv("TMPDIR", tmpdir.path().c_str(), 1);
        test::Copy copy(mount);
        write_file(copy.path(), with_key_a("OLD"));
        copy.load();
        test::fill_up(mount);
        copy.change_key_a("FROM A FULL DRIVE");
        const int status = copy.save();
        return std::to_string(status) + " " + copy.notes() + read_file(copy.path());
    });
    if (!result) GTEST_SKIP() << "no tmpfs could be mounted (that needs root)";
    const std::string copy = tmpdir.file("hopper.rescue.1");
    EXPECT_EQ(read_file(copy), with_key_a("FROM A FULL DRIVE"));
    EXPECT_NE(result->find("; the unsaved changes were written to " + copy + "\n"),
              std::string::npos)
        << *result;
    EXPECT_EQ(result->rfind("255 hopscotter: cannot write data file ", 0), 0u) << *result;
    EXPECT_NE(result->find(with_key_a("OLD")), std::string::npos) << "the old file is not whole";
}

}  // namespace
}  // namespace hs
