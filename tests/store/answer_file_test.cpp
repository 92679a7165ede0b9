// The file of the kept parameter answers on disk: where and how it is made,
// read back in a new run, replaced whole, never a reason for a command to
// fail, and shared by copies of the program that run at the same time.
#include "store/answer_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/scripted_backend.h"
#include "support/child_process.h"
#include "support/files.h"

namespace hs {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::TempDir;
using test::write_file;

constexpr const char* kHeader = "hopscotter parameter answers 1\n";

// One run of the program, as far as its answers go: a context whose file is
// path.
struct AnswerRun {
    explicit AnswerRun(const std::string& path) : platform(backend), ctx(platform) {
        std::snprintf(ctx.answers.path, sizeof ctx.answers.path, "%s", path.c_str());
    }
    // A command line run with these answers.
    void answer(const char* command, const std::vector<std::string>& answers) {
        std::vector<const char*> given;
        for (const std::string& a : answers) given.push_back(a.c_str());
        keep_answers(ctx, command, given.data(), static_cast<int>(given.size()));
    }
    // What a field of the parameter brings back, the newest first.
    std::vector<std::string> recalled(const char* command, int parameter) {
        std::vector<std::string> out;
        const AnswerHistory* h = earlier_answers(ctx);
        if (!h) return {"(none kept)"};
        for (int age = 0; const char* a = h->recall(command, parameter, age); ++age)
            out.push_back(a);
        return out;
    }
    ScriptedBackend backend;
    Platform platform;
    Context ctx;
};

using Answers = std::vector<std::string>;

unsigned mode_of(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

ino_t inode_of(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class AnswerFile : public ::testing::Test {
  protected:
    std::string directory() const { return dir_.path() + "/state/hopscotter"; }
    std::string path() const { return directory() + "/history"; }
    std::unique_ptr<AnswerRun> run() { return std::make_unique<AnswerRun>(path()); }

    TempDir dir_;
};

TEST_F(AnswerFile, TheFirstAnswersMakeAPrivateDirectoryAndAFileOnlyItsOwnerReads) {
    auto r = run();
    EXPECT_EQ(r->recalled("cp $ $", 1), Answers{});
    EXPECT_FALSE(fs::exists(dir_.path() + "/state"));  // reading makes nothing
    r->answer("cp $ $", {"a.txt", "b.txt"});
    EXPECT_EQ(read_file(path()), std::string(kHeader) + "1\tcp $ $\ta.txt\n2\tcp $ $\tb.txt\n");
    EXPECT_EQ(mode_of(path()), 0600u);
    EXPECT_EQ(mode_of(directory()), 0700u);
    EXPECT_EQ(mode_of(dir_.path() + "/state"), 0700u);
    // Nothing else stays beside it but the lock.
    EXPECT_EQ(test::file_names(directory()), (std::vector<std::string>{"history", "history.lock"}));
    EXPECT_EQ(mode_of(path() + ".lock"), 0600u);
}

TEST_F(AnswerFile, AnExistingDirectoryKeepsItsMode) {
    fs::create_directories(directory());
    ::chmod(directory().c_str(), 0755);
    run()->answer("echo $", {"x"});
    EXPECT_EQ(mode_of(directory()), 0755u);
    EXPECT_EQ(mode_of(path()), 0600u);
}

TEST_F(AnswerFile, ANewRunBringsBackTheAnswersOfTheLast) {
    run()->answer("cp $ $", {"a.txt", "b.txt"});
    {
        auto second = run();
        second->answer("cp $ $", {"c.txt", "b.txt"});
    }
    auto third = run();
    EXPECT_EQ(third->recalled("cp $ $", 1), (Answers{"c.txt", "a.txt"}));
    EXPECT_EQ(third->recalled("cp $ $", 2), (Answers{"b.txt"}));
}

TEST_F(AnswerFile, AnEmptyAnswerKeepsNothingAndWritesNothing) {
    run()->answer("echo $", {""});
    EXPECT_FALSE(fs::exists(path()));
}

TEST_F(AnswerFile, EachWriteReplacesTheFileWhole) {
    auto r = run();
    r->answer("echo $", {"one"});
    const ino_t first = inode_of(path());
    r->answer("echo $", {"two"});
    // A new file took the old one's name: no reader ever sees half a file.
    EXPECT_NE(inode_of(path()), first);
    EXPECT_EQ(read_file(path()), std::string(kHeader) + "1\techo $\tone\n1\techo $\ttwo\n");
}

// A file layer whose renames fail while `failing` is set: the new file
// never takes the old one's place.
class RenameFails : public FileLayer {
  public:
    bool failing = true;
    int rename(const char* from, const char* to) override {
        if (!failing) return FileLayer::rename(from, to);
        errno = EIO;
        return -1;
    }
};

TEST_F(AnswerFile, AFailedWriteLeavesTheFileAsItWasAndTheAnswersGoWithTheNext) {
    auto r = run();
    r->answer("echo $", {"one"});
    const std::string before = read_file(path());
    RenameFails files;
    r->ctx.files = &files;
    r->answer("echo $", {"two"});
    EXPECT_EQ(read_file(path()), before);
    EXPECT_EQ(test::file_names(directory()), (std::vector<std::string>{"history", "history.lock"}));
    EXPECT_EQ(r->recalled("echo $", 1), (Answers{"two", "one"}));  // still there for this run
    files.failing = false;
    r->answer("ls $", {"-l"});
    EXPECT_EQ(read_file(path()),
              std::string(kHeader) + "1\techo $\tone\n1\techo $\ttwo\n1\tls $\t-l\n");
}

TEST_F(AnswerFile, TheEndOfTheRunWritesWhatAFailedWriteLeft) {
    auto r = run();
    RenameFails files;
    r->ctx.files = &files;
    r->answer("echo $", {"one"});
    EXPECT_FALSE(fs::exists(path()));
    files.failing = false;
    write_unsaved_answers(r->ctx);
    EXPECT_EQ(read_file(path()), std::string(kHeader) + "1\techo $\tone\n");
}

TEST_F(AnswerFile, AFileThatCannotServeNeverStopsACommandAndIsReplacedAtTheNextWrite) {
    const struct {
        const char* name;
        std::string contents;
    } cases[] = {
        {"Garbage", std::string("\x7f"
                                "ELF\x02\x01\x01\0\0",
                                9)},
        {"AnotherProgramsFile", "# some other history\nls -l\n"},
        {"ALaterVersion", "hopscotter parameter answers 2\n1\techo $\tnew\n"},
        {"Empty", ""},
        {"TooLarge", std::string(kHeader) + std::string(kAnswerFileMax, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_.path() + "/state");
        fs::create_directories(directory());
        write_file(path(), c.contents);
        auto r = run();
        EXPECT_EQ(r->recalled("echo $", 1), Answers{});
        r->answer("echo $", {"x"});
        EXPECT_EQ(read_file(path()), std::string(kHeader) + "1\techo $\tx\n");
    }
}

TEST_F(AnswerFile, ADamagedLineIsPassedOverAndTheRestKept) {
    fs::create_directories(directory());
    write_file(path(), std::string(kHeader) + "1\techo $\tgood\n9\tno such\tline\n1\techo $\tto");
    auto r = run();
    EXPECT_EQ(r->recalled("echo $", 1), (Answers{"good"}));
    r->answer("echo $", {"new"});
    EXPECT_EQ(read_file(path()), std::string(kHeader) + "1\techo $\tgood\n1\techo $\tnew\n");
}

TEST(AnswerFileUnreadable, IsReplacedAtTheNextWrite) {
    // As a user whom the file's mode keeps out: root reads every file.
    const auto result = test::unprivileged([] {
        TempDir dir;
        const std::string path = dir.path() + "/history";
        write_file(path, std::string(kHeader) + "1\techo $\tsecret\n");
        ::chmod(path.c_str(), 0);
        auto r = std::make_unique<AnswerRun>(path);
        std::string out;
        for (const std::string& a : r->recalled("echo $", 1)) out += a + ",";
        r->answer("echo $", {"x"});
        return out + "|" + read_file(path) + "|" + std::to_string(mode_of(path));
    });
    ASSERT_TRUE(result) << "no unprivileged child";
    EXPECT_EQ(*result, "|" + std::string(kHeader) + "1\techo $\tx\n|384");  // 0600
}

TEST_F(AnswerFile, AFileKeptElsewhereThroughALinkStaysThere) {
    fs::create_directories(directory());
    const std::string elsewhere = dir_.path() + "/dotfiles-history";
    fs::create_symlink(elsewhere, path());
    run()->answer("echo $", {"x"});
    EXPECT_TRUE(fs::is_symlink(path()));
    EXPECT_EQ(read_file(elsewhere), std::string(kHeader) + "1\techo $\tx\n");
}

TEST_F(AnswerFile, OffKeepsNoneAndNeitherReadsNorWrites) {
    fs::create_directories(directory());
    const std::string before = std::string(kHeader) + "1\techo $\tkept\n";
    write_file(path(), before);
    auto r = run();
    r->ctx.answers.kept = false;
    EXPECT_EQ(r->recalled("echo $", 1), (Answers{"(none kept)"}));
    r->answer("echo $", {"x"});
    EXPECT_EQ(read_file(path()), before);
    EXPECT_EQ(test::file_names(directory()), (std::vector<std::string>{"history"}));
}

TEST_F(AnswerFile, WithoutAFileTheAnswersLastForTheRun) {
    auto r = std::make_unique<AnswerRun>("");
    r->answer("echo $", {"x"});
    EXPECT_EQ(r->recalled("echo $", 1), (Answers{"x"}));
    EXPECT_FALSE(fs::exists(dir_.path() + "/state"));
}

TEST_F(AnswerFile, ARunSeesTheAnswersAnotherCopyHasWrittenSince) {
    auto first = run();
    auto second = run();
    EXPECT_EQ(first->recalled("echo $", 1), Answers{});
    second->answer("echo $", {"from the second"});
    EXPECT_EQ(first->recalled("echo $", 1), (Answers{"from the second"}));
    first->answer("echo $", {"from the first"});
    EXPECT_EQ(second->recalled("echo $", 1), (Answers{"from the first", "from the second"}));
}

// A file layer that counts the files opened for reading.
class CountedReads : public FileLayer {
  public:
    int reads = 0;
    int open_read(const char* path) override {
        ++reads;
        return FileLayer::open_read(path);
    }
};

TEST_F(AnswerFile, TheFileIsReadOnlyWhenItMayHoldWhatTheRunHasNotSeen) {
    run()->answer("echo $", {"earlier"});
    auto r = run();
    CountedReads files;
    r->ctx.files = &files;
    // A command line without parameters needs none of the history.
    r->answer("ls", {});
    EXPECT_EQ(files.reads, 0);
    // The write reads it once, under its lock; what it wrote is then known.
    r->answer("echo $", {"one"});
    EXPECT_EQ(files.reads, 1);
    EXPECT_EQ(r->recalled("echo $", 1), (Answers{"one", "earlier"}));
    r->answer("echo $", {"two"});
    EXPECT_EQ(files.reads, 1);
    // Another copy's write is read again.
    run()->answer("echo $", {"other"});
    EXPECT_EQ(r->recalled("echo $", 1), (Answers{"other", "two", "one", "earlier"}));
    EXPECT_EQ(files.reads, 2);
    EXPECT_EQ(read_file(path()), std::string(kHeader) +
                                     "1\techo $\tearlier\n1\techo $\tone\n1\techo $\ttwo\n"
                                     "1\techo $\tother\n");
}

// A file layer that takes its time over every write, so that another
// process's write falls between reading a file and replacing it unless a
// lock keeps it out.
class SlowWrites : public FileLayer {
  public:
    ssize_t write(int fd, const void* data, size_t size) override {
        usleep(2000);
        return FileLayer::write(fd, data, size);
    }
};

// Two copies of the program in processes of their own, each giving answers
// to command lines of its own as fast as it can: the file ends with all of
// them.
TEST_F(AnswerFile, TwoCopiesWritingAtOnceLoseNoneOfEachOthersAnswers) {
    constexpr int kEach = 60;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            auto r = run();
            SlowWrites files;
            r->ctx.files = &files;
            for (int i = 0; i < kEach; ++i) {
                const std::string command = "copy " + std::to_string(c) + " $";
                r->answer(command.c_str(), {std::to_string(i)});
            }
            // A write that waited too long for the other leaves its answers
            // for the next; the end of the run takes them.
            for (int tries = 0; r->ctx.answers.unsaved_count > 0 && tries < 100; ++tries)
                write_unsaved_answers(r->ctx);
            _exit(r->ctx.answers.unsaved_count == 0 ? 0 : 1);
        }
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    auto r = run();
    for (int c = 0; c < 2; ++c) {
        const std::string command = "copy " + std::to_string(c) + " $";
        const Answers answers = r->recalled(command.c_str(), 1);
        ASSERT_EQ(answers.size(), static_cast<size_t>(kEach)) << command;
        EXPECT_EQ(answers.front(), std::to_string(kEach - 1));
        EXPECT_EQ(answers.back(), "0");
    }
}

}  // namespace
}  // namespace hs
