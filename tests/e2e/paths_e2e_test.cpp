// Directories and drives on a real terminal as a user meets them: paths
// that lead nowhere, the directory a command sees, and drives whose
// directory is missing, at the start and when they are used.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/screens.h"
#include "support/session.h"
#include "support/tmux_driver.h"

namespace hs::test {
namespace {

using testing::HasSubstr;
using testing::Not;

namespace fs = std::filesystem;

DataFileBuilder sample() {
    return DataFileBuilder()
        .description(0, 36, "LINKED")
        .contents(0, 36, "\\link")
        .description(0, 37, "THROUGH MISSING")
        .contents(0, 37, "\\nosuch\\..")
        .description(0, 38, "EMPTY")
        .description(0, 39, "DRIVE D")
        .contents(0, 39, "D:\\")
        .description(0, 0, "WHERE AM I")
        .contents(0, 0, "pwd");
}

const std::string kMainScreen = with_keys(empty_main_screen(), {{"F1", "LINKED"},
                                                                {"F2", "THROUGH MISSING"},
                                                                {"F3", "EMPTY"},
                                                                {"F4", "DRIVE D"},
                                                                {"A", "WHERE AM I"}});

std::string with_row1(const std::string& message) {
    return with_rows(kMainScreen, {{1, row1(message)}});
}

class PathsEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        fs::create_directories(elsewhere_.path() + "/target");
        fs::create_directory_symlink(elsewhere_.path() + "/target", c_.file("link"));
        write_file(c_.file("hopper.dat"), sample().bytes());
    }

    // The program with drive C and drive D as given and a real shell.
    std::unique_ptr<TmuxSession> start(const std::string& c, const std::string& d) {
        TmuxOptions options;
        options.env = {
            {"HOPSCOTTER_DRIVE_C", c}, {"HOPSCOTTER_DRIVE_D", d}, {"COMSPEC", "/bin/sh"}};
        auto session = std::make_unique<TmuxSession>(std::vector<std::string>{HS_BINARY}, options);
        EXPECT_TRUE(session->started()) << "tmux did not start";
        return session;
    }

    static void expect_screen(TmuxSession& session, const std::string& expected) {
        session.wait_until([&](const std::string& s) { return s == expected; }, 5000);
        EXPECT_EQ(session.screen(), expected);
    }

    TempDir c_;
    TempDir elsewhere_;
    const std::string unmounted_ = elsewhere_.path() + "/unmounted";
};

TEST_F(PathsEndToEnd, InAutoModeOnlyAPathThatLeadsSomewhereRunsTheCommandWhichSeesItsPwd) {
    auto session = start(c_.path(), unmounted_);
    expect_screen(*session, kMainScreen);
    session->press("F10");
    session->type("a");
    expect_screen(*session, with_row1("AUTO OPTION IS A"));

    // Each fails, the report follows the pause, and no command runs.
    for (const char* key : {"F2", "F3", "F4"}) {
        SCOPED_TRACE(key);
        session->type("?");
        ASSERT_TRUE(session->wait_for_text("RELEASE NUMBER"));
        session->press(key);
        expect_screen(*session, with_row1("DIRECTORY C:\\"));
    }

    // Through the link: the shell's pwd shows the path as the key took it.
    session->press("F1");
    ASSERT_TRUE(session->wait_for_text(kReturnPrompt)) << session->screen();
    EXPECT_THAT(session->screen(), HasSubstr(c_.path() + "/link\n"));
    EXPECT_THAT(session->screen(), Not(HasSubstr(elsewhere_.path() + "/target")));
    session->type("x");
    expect_screen(*session, kMainScreen);

    session->press("Escape");
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 0);
}

TEST_F(PathsEndToEnd, ADriveWhoseDirectoryIsMissingFailsOnlyWhenUsed) {
    const struct {
        std::string c, d;   // the drives' directories
        const char* start;  // the start drive's report
        const char* ins;    // Ins and the other drive's letter
    } cases[] = {
        {c_.path(), unmounted_, "DIRECTORY C:\\", "d"},
        // Drive C missing: the start is on D, the lowest drive that can serve.
        {unmounted_, c_.path(), "DIRECTORY D:\\", "c"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ins);
        auto session = start(c.c, c.d);
        expect_screen(*session, kMainScreen);
        session->type(" ");
        expect_screen(*session, with_row1(c.start));
        session->press("Insert");
        session->type(c.ins);
        expect_screen(*session,
                      with_row1("CANNOT ACCESS SPECIFIED DRIVE: No such file or directory"));
        // Once its directory is there, the drive can be used.
        fs::create_directory(unmounted_);
        session->type(" ");
        expect_screen(*session, with_row1(std::string("DIRECTORY ") +
                                          static_cast<char>(c.ins[0] - 'a' + 'A') + ":\\"));
        fs::remove(unmounted_);
        session->press("Escape");
        ASSERT_TRUE(session->wait_exit());
        EXPECT_EQ(session->exit_status(), 0);
    }
}

}  // namespace
}  // namespace hs::test
