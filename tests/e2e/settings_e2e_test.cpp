// Text the program is given from outside, in the locale's encoding, on a
// real terminal: the default codeword and the command-line argument, each
// the same as the text typed at the prompts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

// These tests run the built program in tmux on a temporary drive and compare what the terminal
// shows with whole expected screens. Each test writes its data files first, because the program is
// pointed at that drive when it starts. Keys are then typed, and the test waits for the resulting
// prompt or screen before it goes on. Each data file carries its own F1 description, so the screen
// tells which one is loaded.
const char* const kEte = "\xC3\xA9t\xC3\xA9";  // été, in UTF-8

// The main screen with F1's description and key A's, and row 1 as given.
std::string main_screen(const std::string& f1, const std::string& message = kTitle) {
    return with_row1(with_keys(empty_main_screen(), {{"F1", f1}, {"A", "SHOW ENVIRONMENT"}}),
                     message);
}

class SettingsEndToEnd : public ::testing::Test {
  protected:
    // Description 36 is the one main_screen() expects at F1, and entry 0 is key A. A's command
    // writes its environment to a relative path, which the first test reads back from the drive's
    // directory.
    void write_data_file(const std::string& name, const std::string& f1) {
        write_file(drive_.file(name), DataFileBuilder()
                                          .description(0, 36, f1)
                                          .description(0, 0, "SHOW ENVIRONMENT")
                                          .contents(0, 0, "env > environment")
                                          .bytes());
    }

    // A failed start is only recorded, since a fatal assertion cannot be used in a function that
    // returns a value; the caller gets the session either way.
    std::unique_ptr<TmuxSession> start(const std::vector<std::string>& arguments,
                                       const std::string& codeword = "") {
        TmuxOptions options;
        options.env = {{"HOPSCOTTER_DRIVE_C", drive_.path()}, {"COMSPEC", "/bin/sh"}};
        // With an empty codeword the variable is left out altogether, not set to an empty value.
        if (!codeword.empty()) options.env.push_back({"HOPSCOTTER_DEFAULT_CODEWORD", codeword});
        std::vector<std::string> argv = {HS_BINARY};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        auto session = std::make_unique<TmuxSession>(argv, options);
        EXPECT_TRUE(session->started()) << "tmux did not start";
        return session;
    }

    // The result of the wait is ignored on purpose: the comparison after it fails if the screen
    // never came, and then prints both screens.
    static void expect_screen(TmuxSession& session, const std::string& expected) {
        session.wait_until([&](const std::string& s) { return s == expected; }, 5000);
        EXPECT_EQ(session.screen(), expected);
    }

    TempDir drive_;
};

TEST_F(SettingsEndToEnd, TheDefaultCodewordIsTheTypedOneAndNoCommandCanReadIt) {
    write_data_file("hopper.dat", "PLAIN");
    auto session = start({}, kEte);
    expect_screen(*session, main_screen("PLAIN"));

    // Neither a command's environment nor the program's own holds it.
    session->type("a");
    // The return prompt comes once the command has ended, so the environment file is complete when
    // it is read below.
    ASSERT_TRUE(session->wait_for_text(kReturnPrompt));
    session->type("x");
    expect_screen(*session, main_screen("PLAIN"));
    const std::string environment = read_file(drive_.file("environment"));
    // Finding an entry that must be there shows that the file was really written; an empty one
    // would pass the negative check on its own.
    EXPECT_THAT(environment, HasSubstr("HOPSCOTTER_DRIVE_C="));
    EXPECT_THAT(environment, Not(HasSubstr("CODEWORD")));
    const pid_t pid = session->program_pid();
    ASSERT_GT(pid, 0);
    const std::string own = read_file("/proc/" + std::to_string(pid) + "/environ");
    EXPECT_THAT(own, HasSubstr("HOPSCOTTER_DRIVE_C="));
    // This looks for the codeword's value, not the variable's name, in the environment block Linux
    // shows for the process.
    EXPECT_THAT(own, Not(HasSubstr(kEte)));

    // An empty entry and the default typed are one codeword at both prompts.
    const struct {
        std::string lock, free;  // typed at the two prompts; "" is Enter alone
        const char* outcome;
    } cases[] = {
        {"", kEte, "INTERFACE FREED!"},        {kEte, "", "INTERFACE FREED!"},
        {"", "", "INTERFACE FREED!"},          {"ete", "", "CODEWORD MISTAKE"},
        {"", "\xC3\xA9t", "CODEWORD MISTAKE"},
    };
    // Every round has to end with the interface freed, because the next one begins by expecting
    // the prompt that locks it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lock + " / " + c.free);
        session->type("-");
        ASSERT_TRUE(session->wait_for_text("SELECT CODEWORD>"));
        session->type(c.lock);
        session->press("Enter");
        expect_screen(*session, main_screen("PLAIN", "INTERFACE LOCKED"));
        session->type("-");
        ASSERT_TRUE(session->wait_for_text("RETYPE CODEWORD>"));
        session->type(c.free);
        session->press("Enter");
        expect_screen(*session, main_screen("PLAIN", c.outcome));
        if (std::string(c.outcome) == "INTERFACE FREED!") continue;
        session->type("-");
        // After a mistake the lock still holds, so the codeword that set it must free it: "ete"
        // for the fourth case, and the default for the fifth, where Enter alone had locked it.
        session->type(c.lock.empty() ? kEte : c.lock);
        session->press("Enter");
        expect_screen(*session, main_screen("PLAIN", "INTERFACE FREED!"));
    }
    session->press("Escape");
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 0);
}

TEST_F(SettingsEndToEnd, AnAccentedArgumentLoadsTheFileTheSameTextTypedLoads) {
    write_data_file("hopper.dat", "PLAIN");
    write_data_file("hopper.\xC3\xA9", "ACCENTED");
    write_data_file("hopper.\xC3\xA9t\xC3\xA9", "SUMMER");
    const struct {
        std::string argument, typed;
        const char* f1;
    } cases[] = {
        {"\xC3\xA9", "\xC3\xA9", "ACCENTED"},
        {"\xC3\x89", "\xC3\x89", "ACCENTED"},  // É: only A-Z are lowered, so hopper.É
        {kEte, kEte, "SUMMER"},
    };
    // File names are case-sensitive here, so this is a separate file from hopper.é, and it must
    // exist before the loop starts the program with É.
    write_data_file("hopper.\xC3\x89", "ACCENTED");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        auto session = start({c.argument});
        expect_screen(*session, main_screen(c.f1));
        // Away to hopper.dat and back by typing the same text.
        session->type("'");
        // Going through hopper.dat changes F1 to PLAIN, so the last screen can only come from the
        // typed name and not from the argument's earlier load.
        ASSERT_TRUE(session->wait_for_text("STORE THIS FILE?"));
        session->type("n");
        ASSERT_TRUE(session->wait_for_text("LOAD WHICH FILE?"));
        session->press("Enter");
        expect_screen(*session, main_screen("PLAIN"));
        session->type("'");
        ASSERT_TRUE(session->wait_for_text("STORE THIS FILE?"));
        session->type("n");
        ASSERT_TRUE(session->wait_for_text("LOAD WHICH FILE?"));
        session->type(c.typed);
        session->press("Enter");
        expect_screen(*session, main_screen(c.f1));
        session->press("Escape");
        ASSERT_TRUE(session->wait_exit());
        EXPECT_EQ(session->exit_status(), 0);
    }

    // An argument that code page 437 cannot hold names no data file.
    auto refused = start({"\xE6\x97\xA5"});  // 日
    ASSERT_TRUE(refused->wait_for_text("FILE ACCESS ERROR: cannot open data file"))
        << refused->screen();
    // The error waits for a key, and the exit status is read only after the program has ended.
    refused->type("x");
    ASSERT_TRUE(refused->wait_exit());
    EXPECT_EQ(refused->exit_status(), 255);
}

}  // namespace
}  // namespace hs::test
