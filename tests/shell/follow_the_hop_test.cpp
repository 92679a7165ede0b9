// What a run leaves for the shell function to follow (--cd-file): the
// directory the user stood in when Esc or Tab was pressed, only after a
// directory key, auto mode or Ins moved them, and only when the run ends
// with status 0. The program's entry writes the file as the run's last
// step; here the test takes that step with the status the run ended with.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/files/cd_file.h"
#include "platform/files/file_layer.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/session.h"

namespace hs {
namespace {

namespace fs = std::filesystem;
using test::DataFileBuilder;
using test::read_file;
using test::Session;
using test::TempDir;

// Drive C (the session's):  sub/  link -> D:\delta  hopper.dat
// Drive D:                  delta/
DataFileBuilder keys() {
    return DataFileBuilder()
        .contents(0, 36, "\\sub")      // F1
        .contents(0, 37, "\\link")     // F2
        .contents(0, 38, "\\nosuch")   // F3
        .contents(0, 39, "D:\\delta")  // F4: another drive's directory
        .contents(0, 40, "\\")         // F5: the root, where the run starts
        .contents(0, 12, "true");      // M, for auto mode
}

class FollowTheHop : public ::testing::Test {
  protected:
    // Runs the keys on a fresh session; what the cd file holds afterwards,
    // with C: and D: standing for the drives' roots.
    std::string left_after(const std::string& keys_pressed, int* status = nullptr,
                           FileLayer* files = nullptr) {
        Session s;
        s.ctx().files = files;
        const std::string c = s.drive().path();
        fs::create_directories(c + "/sub");
        fs::create_directories(d_.path() + "/delta");
        fs::create_directory_symlink(d_.path() + "/delta", c + "/link");
        s.write_data_file(keys().bytes());
        EXPECT_TRUE(s.ctx().drives.map_drive('D', d_.path().c_str()));

        const std::string path = files_.file("cd");
        test::write_file(path, "stale");
        CdFile cd_file;
        char error[512];
        EXPECT_TRUE(cd_file.open(path.c_str(), error, sizeof error)) << error;
        s.ctx().cd_file = &cd_file;
        s.run(keys_pressed);
        EXPECT_TRUE(s.ended()) << "the run did not end";
        if (status) *status = s.status();
        EXPECT_TRUE(cd_file.finish(s.status(), error, sizeof error)) << error;
        fs::remove(c + "/link");
        fs::remove_all(d_.path() + "/delta");

        std::string left = read_file(path);
        for (const auto& [root, name] : {std::pair{c, "C:"}, std::pair{d_.path(), "D:"}})
            if (left.rfind(root, 0) == 0) left = name + left.substr(root.size());
        return left;
    }

    TempDir d_;
    TempDir files_;
};

TEST_F(FollowTheHop, TheFileGetsTheDirectoryOfTheCurrentDriveAsTheUserLeftIt) {
    const struct {
        const char* keys;
        const char* left;
    } cases[] = {
        {"<F1><Esc>", "C:/sub"},
        {"<F1><Tab>", "C:/sub"},
        {"<F2><Esc>", "C:/link"},         // by the link's name, as the shell's cd -L
        {"<F1><F3><Esc>", "C:/sub"},      // a failed key leaves the directory
        {"<F1><F5><Esc>", "C:"},          // the root, asked for
        {"<F5><Esc>", "C:"},              // even where the run stood already
        {"<F4><Esc>", "C:"},              // D moved, but C is current
        {"<Ins>d<Esc>", "D:"},            // a drive change
        {"<F4><Ins>d<Tab>", "D:/delta"},  // with its directory
        {"<Ins>d<F1><Ins>c<Esc>", "C:"},  // every drive keeps its own
        {"<F10>m<F1>x<Esc>", "C:/sub"},   // auto mode: the command ran there
        {"<F1>'n<Esc><Esc>", "C:/sub"},   // ' asked, and cancelled
        {"<F1>'n<Enter><Esc>", "C:"},     // loading a file makes the root current
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        int status = -1;
        EXPECT_EQ(left_after(c.keys, &status), c.left);
        EXPECT_EQ(status, 0);
    }
}

TEST_F(FollowTheHop, WithoutAHopOrWithAnEndingOtherThanZeroTheFileStaysEmpty) {
    const struct {
        const char* keys;
        int status;
    } cases[] = {
        {"<Esc>", 0},
        {"<Tab>", 0},
        {" <Esc>", 0},       // a report is no hop
        {"<F3><Esc>", 0},    // nor a path that leads nowhere
        {"<Ins>q<Esc>", 0},  // nor a drive that does not exist
        {"<Ins>4<Esc>", 0},
        {"<F10>m<F3><Esc>", 0},      // auto mode after a failed change
        {"<F1>'nzzz<Enter>x", 255},  // hopper.zzz is not there
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        int status = -1;
        EXPECT_EQ(left_after(c.keys, &status), "");
        EXPECT_EQ(status, c.status);
    }
}

// No file can be written: a disk that is full.
class DiskFull : public FileLayer {
  public:
    int create_temp(char*, unsigned) override { return full(); }
    int create_exclusive(const char*, unsigned) override { return full(); }
    int open_write(const char*) override { return full(); }

  private:
    static int full() {
        errno = ENOSPC;
        return -1;
    }
};

TEST_F(FollowTheHop, ATabWhoseSaveFailsLeavesTheFileEmpty) {
    DiskFull files;
    int status = -1;
    EXPECT_EQ(left_after("<F1><Tab>x", &status, &files), "");
    EXPECT_EQ(status, 255);
}

}  // namespace
}  // namespace hs
