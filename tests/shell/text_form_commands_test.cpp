// The import's write goes through the program's own save: when the new
// file cannot take the old one's place, the old one stays and the keys
// that were to be written are kept in a rescue copy.
#include "shell/text_form_commands.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/command_line_backend.h"
#include "platform/file_layer.h"
#include "platform/start_directory.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/host_paths.h"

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

TEST(TextFormWrite, AFailedWriteKeepsTheOldFileAndARescueCopyOfTheNewKeys) {
    const StartDirectory start;
    TempDir drive, texts;
    const std::string old_bytes = DataFileBuilder().description(0, 0, "OLD").bytes();
    test::write_file(drive.file("hopper.dat"), old_bytes);
    test::write_file(texts.file("keys.txt"), "[operation page 0]\nA NEW | new\n");

    CommandLineBackend backend;
    Platform platform(backend);
    const auto ctx = std::make_unique<Context>(platform);
    ASSERT_TRUE(ctx->drives.map_drive('C', drive.path().c_str()));
    ctx->drives.choose_start_drive(drive.path().c_str());
    RenameFails files;
    ctx->files = &files;

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const std::string text_file = texts.file("keys.txt");
    CommandLine command;
    command.action = CommandLine::kImport;
    command.text_file = text_file.c_str();
    const int status = import_data_file(*ctx, command);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    start.go_back();

    EXPECT_EQ(status, kNothingWritten);
    EXPECT_EQ(out, "");
    const std::string rescue = drive.file("hopper.rescue.1");
    EXPECT_EQ(err, "hopscotter: cannot write data file " +
                       test::real_path(drive.file("hopper.dat")) +
                       ": Input/output error; the unsaved changes were written to " + rescue +
                       "\nhopscotter: nothing written to " + drive.file("hopper.dat") + "\n");
    EXPECT_EQ(read_file(drive.file("hopper.dat")), old_bytes);
    EXPECT_EQ(read_file(rescue),
              DataFileBuilder().description(0, 0, "NEW").contents(0, 0, "new").bytes());
    EXPECT_EQ(test::file_names(drive.path()),
              (std::vector<std::string>{"hopper.dat", "hopper.rescue.1"}));
}

}  // namespace
}  // namespace hs
