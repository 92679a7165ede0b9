// A rewrite in place that a killed run left unfinished, met by the next
// load or save of the file: the load completes it before it reads and says
// so, a save completes it and keeps it before it replaces it, and one that
// cannot be completed fails the load rather than read a half-written file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "platform/files/file_layer.h"
#include "platform/files/rewrite_journal.h"
#include "store/key_store.h"
#include "support/copy_of_program.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/host_paths.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::read_file;
using test::write_file;

std::string with_key_a(const std::string& description) {
    return DataFileBuilder().description(0, 0, description).bytes();
}

const std::string kOld = with_key_a("OLD");
const std::string kNew = with_key_a("NEW FROM A KILLED RUN");

// Leaves the data file at path, which has a second link, as a rewrite to
// kNew that was killed half way leaves it: its first bytes new, the rest
// old, and the safety copy in the state directory. The copy's path.
std::string leave_half_written(const std::string& path) {
    struct stat st;
    stat(path.c_str(), &st);
    RewriteJournal journal;
    const std::string target = test::real_path(path);
    if (!journal.write(system_file_layer(), target.c_str(), st.st_dev, st.st_ino, kNew.data(),
                       kNew.size()))
        return "";
    write_file(path, kNew.substr(0, 20) + kOld.substr(20));
    return journal.path();
}

std::string completed_line(const std::string& path) {
    return "hopscotter: " + test::real_path(path) +
           " was half written by a save that was killed; that save has now been completed\n";
}

// A drive whose data file (kOld, with a second link) is left half written.
struct HalfWritten : test::Drive {
    std::string copy;
    HalfWritten() {
        write_file(path(), kOld);
        link(path().c_str(), dir.file("other").c_str());
        copy = leave_half_written(path());
    }
    ~HalfWritten() { unlink(copy.c_str()); }
};

std::string key_a(const test::Copy& copy) {
    return copy.ctx->store.pages[0][0].description;
}

TEST(UnfinishedRewrite, TheNextLoadCompletesItBeforeReadingAndSaysSo) {
    HalfWritten d;
    ASSERT_FALSE(d.copy.empty());
    EXPECT_EQ(d.load(), -1);
    EXPECT_EQ(key_a(d), "NEW FROM A KILLED RU\n");
    EXPECT_EQ(read_file(d.path()), kNew);
    EXPECT_EQ(read_file(d.dir.file("other")), kNew);
    EXPECT_EQ(d.notes(), completed_line(d.path()));
    EXPECT_TRUE(test::safety_copies().empty());
}

// A copy of the program that loaded the file before the killed run wrote
// it: its save completes the rewrite, keeps that version as another
// program's, and then writes its own.
TEST(UnfinishedRewrite, ASaveCompletesItAndKeepsItBeforeReplacingIt) {
    test::Drive d;
    write_file(d.path(), kOld);
    link(d.path().c_str(), d.dir.file("other").c_str());
    ASSERT_EQ(d.load(), -1);
    ASSERT_NE(leave_half_written(d.path()), "");

    d.change_key_a("MINE");
    EXPECT_EQ(d.save(), -1);
    EXPECT_EQ(read_file(d.path()), with_key_a("MINE"));
    EXPECT_EQ(read_file(d.dir.file("hopper.rescue.1")), kNew);
    EXPECT_EQ(d.notes(), completed_line(d.path()) + "hopscotter: " + test::real_path(d.path()) +
                             " had been changed by another program; that version is kept in " +
                             d.dir.file("hopper.rescue.1") + "\n");
    EXPECT_TRUE(test::safety_copies().empty());
}

// A file layer on which the data file cannot be opened for writing.
class NoWriting : public FileLayer {
  public:
    int open_write(const char*) override {
        errno = EACCES;
        return -1;
    }
};

TEST(UnfinishedRewrite, OneThatCannotBeCompletedFailsTheLoad) {
    HalfWritten d;
    NoWriting files;
    d.ctx->files = &files;
    EXPECT_EQ(d.load(), 255);
    EXPECT_EQ(key_a(d), "");
    EXPECT_EQ(d.notes(), "hopscotter: cannot open data file " + test::real_path(d.path()) +
                             ": Permission denied (a save that was killed left it half written, "
                             "and it could not be completed from " +
                             d.copy + ")\n");
    EXPECT_EQ(read_file(d.copy), kNew);
}

}  // namespace
}  // namespace hs
