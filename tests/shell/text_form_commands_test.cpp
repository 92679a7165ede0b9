// The import's write goes through the program's own save: when the new
// file cannot take the old one's place, the old one stays and the keys
// that were to be written are kept in a rescue copy; when a rewrite in
// place fails half way, standard error says so and where the new keys are.
#include "shell/text_form_commands.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/command_line_backend.h"
#include "platform/files/file_layer.h"
#include "platform/files/start_directory.h"
#include "support/child_process.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/host_paths.h"
#include "support/stack_residue.h"

namespace hs {
namespace {

using test::DataFileBuilder;
using test::read_file;
using test::TempDir;

// The last step of a save, the rename over the old file, fails.
class RenameFails : public FileLayer {
  public:
    int rename(const char*, const char*) override {
        errno = EIO;
        return -1;
    }
};

// A rewrite in place fails once the file holds the new bytes, before it is
// cut to their length.
class TruncateFails : public FileLayer {
  public:
    int truncate(int, size_t) override {
        errno = EIO;
        return -1;
    }
};

const std::string kOldBytes = DataFileBuilder().description(0, 0, "OLD").bytes();
const std::string kNewBytes =
    DataFileBuilder().description(0, 0, "NEW").contents(0, 0, "new").bytes();

// --import of a text with one key over a data file that holds another, on
// drive C of its own, with $TMPDIR (where safety copies go) of its own.
class TextFormWrite : public testing::Test {
  protected:
    TempDir drive, texts, spare;
    std::string out, err;

    TextFormWrite() {
        test::write_file(texts.file("keys.txt"), "[operation page 0]\nA NEW | new\n");
        if (const char* was = std::getenv("TMPDIR")) tmpdir_was_ = was, had_tmpdir_ = true;
        setenv("TMPDIR", spare.path().c_str(), 1);
    }
    ~TextFormWrite() override {
        if (had_tmpdir_)
            setenv("TMPDIR", tmpdir_was_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

    void put_old_file() const { test::write_file(drive.file("hopper.dat"), kOldBytes); }

    // The import through the file layer given; its status.
    int import(FileLayer& files) {
        const StartDirectory start;
        CommandLineBackend backend;
        Platform platform(backend);
        const auto ctx = std::make_unique<Context>(platform);
        EXPECT_TRUE(ctx->drives.map_drive('C', drive.path().c_str()));
        ctx->drives.choose_start_drive(drive.path().c_str());
        ctx->files = &files;

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const std::string text_file = texts.file("keys.txt");
        CommandLine command;
        command.action = CommandLine::kImport;
        command.text_file = text_file.c_str();
        const int status = import_data_file(*ctx, command);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        start.go_back();
        return status;
    }

  private:
    std::string tmpdir_was_;
    bool had_tmpdir_ = false;
};

TEST_F(TextFormWrite, AFailedWriteKeepsTheOldFileAndARescueCopyOfTheNewKeys) {
    put_old_file();
    RenameFails files;
    EXPECT_EQ(import(files), kTextCommandFailed);
    EXPECT_EQ(out, "");
    const std::string rescue = drive.file("hopper.rescue.1");
    EXPECT_EQ(err, "hopscotter: cannot write data file " +
                       test::real_path(drive.file("hopper.dat")) +
                       ": Input/output error; the unsaved changes were written to " + rescue +
                       "\nhopscotter: nothing written to " + drive.file("hopper.dat") + "\n");
    EXPECT_EQ(read_file(drive.file("hopper.dat")), kOldBytes);
    EXPECT_EQ(read_file(rescue), kNewBytes);
    EXPECT_EQ(test::file_names(drive.path()),
              (std::vector<std::string>{"hopper.dat", "hopper.rescue.1"}));
}

// A second link makes the save rewrite the file in place; once it is being
// rewritten, a failure cannot say that nothing was written to it.
TEST_F(TextFormWrite, AWriteThatFailsHalfWaySaysTheFileMayBeHalfWrittenAndWhereTheKeysAre) {
    put_old_file();
    ASSERT_EQ(link(drive.file("hopper.dat").c_str(), drive.file("other").c_str()), 0);
    TruncateFails files;
    EXPECT_EQ(import(files), kTextCommandFailed);
    EXPECT_EQ(out, "");
    const std::vector<std::string> copies = test::safety_copies();
    ASSERT_EQ(copies.size(), 1u);
    const std::string safety = copies[0];
    EXPECT_EQ(read_file(safety), kNewBytes);
    EXPECT_EQ(read_file(drive.file("hopper.rescue.1")), kNewBytes);
    EXPECT_EQ(err, "hopscotter: cannot write data file " +
                       test::real_path(drive.file("hopper.dat")) +
                       ": Input/output error (the file may be half written; its new contents "
                       "are whole in " +
                       safety + "); the unsaved changes were written to " +
                       drive.file("hopper.rescue.1") + "\nhopscotter: " + drive.file("hopper.dat") +
                       " was not saved and may be half written; the new contents are whole in " +
                       safety + "\n");
    unlink(safety.c_str());
}

// Another program makes the data file just after the import has found it
// missing.
class AppearsAfterTheLook : public FileLayer {
  public:
    explicit AppearsAfterTheLook(std::string path) : path_(std::move(path)) {}
    bool exists(const char* path, unsigned* mode) override {
        const bool there = FileLayer::exists(path, mode);
        const int error = errno;
        if (!made_ && path == path_) {
            made_ = true;
            test::write_file(path_, "someone else's");
        }
        errno = error;
        return there;
    }

  private:
    std::string path_;
    bool made_ = false;
};

// A file that was not there is made new, but one that turns up before the
// save is someone else's: it is kept, as a changed file on disk is.
TEST_F(TextFormWrite, AFileThatTurnsUpBeforeTheSaveOfANewOneIsKept) {
    AppearsAfterTheLook files(drive.file("hopper.dat"));
    EXPECT_EQ(import(files), kTextCommandDone);
    const std::string rescue = drive.file("hopper.rescue.1");
    EXPECT_EQ(out, "hopscotter: wrote " + drive.file("hopper.dat") +
                       ": 1 key added, 0 changed, 0 removed\n");
    EXPECT_EQ(err, "hopscotter: " + test::real_path(drive.file("hopper.dat")) +
                       " had been changed by another program; that version is kept in " + rescue +
                       "\n");
    EXPECT_EQ(read_file(drive.file("hopper.dat")), kNewBytes);
    EXPECT_EQ(read_file(rescue), "someone else's");
}

// Only a file the system says is not there is new: one that cannot be
// looked at goes the way of the read, and fails there, before anything is
// written.
TEST_F(TextFormWrite, ADataFileThatCannotBeLookedAtIsReadNotMadeNew) {
    ASSERT_EQ(symlink("hopper.dat", drive.file("hopper.dat").c_str()), 0);
    FileLayer files;
    EXPECT_EQ(import(files), kTextCommandFailed);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "hopscotter: cannot open data file " + drive.file("hopper.dat") +
                       ": Too many levels of symbolic links\n");
    EXPECT_EQ(test::file_names(drive.path()), std::vector<std::string>{"hopper.dat"});
}

// The export shows a codeword in the clear as its digest; when none can be
// made it fails, and the copy of the codeword it was to seal goes too.
TEST(TextFormExport, ACodewordThatCannotBeSealedLeavesNoCopyBehind) {
    CommandLineBackend backend;
    Platform platform(backend);
    const auto ctx = std::make_unique<Context>(platform);
    ctx->state.lock_flag = 1;
    std::strcpy(ctx->state.codeword, "secretword12");
    const auto result = test::run_short_of_memory([&] {
        std::string text;
        bool exported = true;
        testing::internal::CaptureStderr();
        const bool left =
            test::left_on_stack([&] { exported = export_text(*ctx, text); }, "secretword12");
        const std::string err = testing::internal::GetCapturedStderr();
        return std::string(exported ? "exported" : "failed") +
               (left ? ", left on the stack" : ", wiped") + "; " + err;
    });
    ASSERT_TRUE(result);
    EXPECT_EQ(result->text, "failed, wiped; hopscotter: the codeword's digest could not be made\n");
}

}  // namespace
}  // namespace hs
