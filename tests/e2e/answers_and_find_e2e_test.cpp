// The earlier answers at the $ prompts, Ctrl+F and a failed command's line
// on a real terminal: tmux runs the program on a temporary drive with a
// state directory of the test's own, and the tests answer prompts, come
// back in a new run, look for keys on other pages and run commands that
// fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/screens.h"
#include "support/tmux_driver.h"

namespace hs::test {
namespace {

// The data file: A echoes its parameter, B copies with two, G on operation
// page 3 and F2 on directory page 5 are for finding, and the keys of page 1
// end in ways a command can end.
DataFileBuilder sample() {
    return DataFileBuilder()
        .description(0, 0, "ECHO")
        .contents(0, 0, "echo [$]")
        .description(0, 1, "TWO")
        .contents(0, 1, "echo $ and $")
        .description(5, 37, "PROJECTS")
        .contents(5, 37, "\\")
        .description(3, 6, "MAIL")
        .contents(3, 6, "echo reading mail")
        .description(1, 0, "EXIT 3")
        .contents(1, 0, "echo some output; exit 3")
        .description(1, 1, "MID-LINE EXIT")
        .contents(1, 1, "printf 'no line end'; exit 3")
        .description(1, 2, "KILLED")
        // A $ would be a parameter: the script that takes the interpreter's
        // place kills itself.
        .contents(1, 2, "printf 'about to go'; exec sh killme.sh")
        .description(1, 3, "SUCCESS")
        .contents(1, 3, "printf 'all well'");
}

const std::string kMain = with_keys(empty_main_screen(), {{"A", "ECHO"}, {"B", "TWO"}});

class AnswersAndFindEndToEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        write_file(drive_.file("hopper.dat"), sample().bytes());
        write_file(drive_.file("killme.sh"), "kill -9 $$\n");
    }

    // A run of the program on drive C, its state in the test's directory
    // unless the settings say otherwise; null when it shows no main screen.
    std::unique_ptr<TmuxSession> start(std::vector<std::pair<std::string, std::string>> env = {},
                                       int cols = 80) {
        TmuxOptions options;
        options.cols = cols;
        options.env = {
            {"HOPSCOTTER_DRIVE_C", drive_.path()}, {"HOME", drive_.path()}, {"COMSPEC", "/bin/sh"}};
        bool state = false;
        for (const auto& [name, value] : env) state = state || name == "XDG_STATE_HOME";
        if (!state) options.env.push_back({"XDG_STATE_HOME", state_.path()});
        options.env.insert(options.env.end(), env.begin(), env.end());
        auto session = std::make_unique<TmuxSession>(std::vector<std::string>{HS_BINARY}, options);
        if (!session->started() || !session->shows_screen(kMain, 20000)) {
            ADD_FAILURE() << "no main screen:\n" << session->screen();
            return nullptr;
        }
        return session;
    }

    // Runs A with the answer typed, back to the main screen, and leaves.
    void answer_and_leave(const std::vector<std::pair<std::string, std::string>>& env = {}) {
        auto session = start(env);
        ASSERT_TRUE(session);
        session->type("a");
        ASSERT_TRUE(session->shows_row(1, row1(field("A) PARAMETER #1? ", "", 50)), 5000));
        session->type("first answer");
        session->press("Enter");
        ASSERT_TRUE(session->wait_for_text(std::string("[first answer]\n") + kReturnPrompt))
            << session->screen();
        session->press("Enter");
        ASSERT_TRUE(session->shows_screen(kMain, 5000));
        session->press("Escape");
        ASSERT_TRUE(session->wait_exit());
        EXPECT_EQ(session->exit_status(), 0);
    }

    TempDir drive_;
    TempDir state_;
};

// ---------------------------------------------------------------------------
// Earlier answers

TEST_F(AnswersAndFindEndToEnd, AnAnswerComesBackWithUpInTheNextRun) {
    answer_and_leave();
    const std::string file = state_.path() + "/hopscotter/history";
    EXPECT_EQ(read_file(file), "hopscotter parameter answers 1\n1\techo [$]\tfirst answer\n");
    struct stat st;
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    auto session = start();
    ASSERT_TRUE(session);
    session->type("a");
    ASSERT_TRUE(session->shows_row(1, row1(field("A) PARAMETER #1? ", "", 50)), 5000));
    session->press("Up");
    EXPECT_TRUE(session->shows_row(1, row1(field("A) PARAMETER #1? ", "first answer", 50)), 5000));
    session->press("Up");  // there is no older one
    session->type("!");
    EXPECT_TRUE(session->shows_row(1, row1(field("A) PARAMETER #1? ", "first answer!", 50)), 5000));
    session->press("Down");
    EXPECT_TRUE(session->shows_row(1, row1(field("A) PARAMETER #1? ", "", 50)), 5000));
    session->press("Up");
    session->press("Enter");
    EXPECT_TRUE(session->wait_for_text(std::string("[first answer]\n") + kReturnPrompt))
        << session->screen();
    session->press("Enter");
    ASSERT_TRUE(session->shows_screen(kMain, 5000));

    // Another command line has answers of its own.
    session->type("b");
    ASSERT_TRUE(session->shows_row(1, row1(field("B) PARAMETER #1? ", "", 50)), 5000));
    session->press("Up");
    session->type("x");
    EXPECT_TRUE(session->shows_row(1, row1(field("B) PARAMETER #1? ", "x", 50)), 5000));
    session->press("Escape");
    EXPECT_TRUE(session->shows_screen(with_row1(kMain, "COMMAND CANCELED"), 5000));
    session->press("Escape");
    ASSERT_TRUE(session->wait_exit());
}

TEST_F(AnswersAndFindEndToEnd, TheAnswersGoToTheDefaultStateDirectoryWhenNoneIsSet) {
    // Set but empty counts as unset.
    answer_and_leave({{"XDG_STATE_HOME", ""}});
    EXPECT_EQ(read_file(drive_.file(".local/state/hopscotter/history")),
              "hopscotter parameter answers 1\n1\techo [$]\tfirst answer\n");
}

TEST_F(AnswersAndFindEndToEnd, HistoryOffKeepsNoAnswers) {
    answer_and_leave({{"HOPSCOTTER_HISTORY", "off"}});
    EXPECT_EQ(file_names(state_.path()), std::vector<std::string>{});

    auto session = start({{"HOPSCOTTER_HISTORY", "off"}});
    ASSERT_TRUE(session);
    session->type("a");
    ASSERT_TRUE(session->shows_row(1, row1(field("A) PARAMETER #1? ", "", 50)), 5000));
    session->press("Up");
    session->type("y");
    EXPECT_TRUE(session->shows_row(1, row1(field("A) PARAMETER #1? ", "y", 50)), 5000));
    session->press("Escape");
    EXPECT_TRUE(session->shows_screen(with_row1(kMain, "COMMAND CANCELED"), 5000));
    session->press("Escape");
    ASSERT_TRUE(session->wait_exit());
}

// ---------------------------------------------------------------------------
// Ctrl+F

TEST_F(AnswersAndFindEndToEnd, CtrlFTurnsToAKeyOnAnotherPageThenTheKeyRuns) {
    auto session = start();
    ASSERT_TRUE(session);
    session->press("C-f");
    ASSERT_TRUE(session->shows_row(1, row1(field("FIND? ", "", 20)), 5000));
    session->type("Mail");
    session->press("Enter");
    EXPECT_TRUE(session->shows_screen(screen_with(with_keys(empty_main_screen(), {{"G", "MAIL"}}),
                                                  row1("FOUND G ON OPERATION PAGE 3", "0 > 3")),
                                      5000));
    session->type("g");
    EXPECT_TRUE(session->wait_for_text(std::string("reading mail\n") + kReturnPrompt))
        << session->screen();
    session->press("Enter");

    session->press("C-f");
    session->type("projects");
    session->press("Enter");
    EXPECT_TRUE(session->shows_screen(
        screen_with(with_keys(empty_main_screen(), {{"F2", "PROJECTS"}, {"G", "MAIL"}}),
                    row1("FOUND F2 ON DIRECTORY PAGE 5", "5 < 3")),
        5000));
    session->press("C-f");
    session->type("nowhere");
    session->press("Enter");
    EXPECT_TRUE(session->shows_row(1, row1("NOT FOUND", "5 < 3"), 5000));
    session->press("Escape");
    ASSERT_TRUE(session->wait_exit());
}

// ---------------------------------------------------------------------------
// A failed command's line

TEST_F(AnswersAndFindEndToEnd, AFailedCommandSaysHowItEndedOnALineOfItsOwn) {
    const struct {
        const char* key;
        std::vector<std::string> rows;  // the normal screen's first rows
    } cases[] = {
        {"a", {"some output", "hopscotter: the command ended with exit status 3", kReturnPrompt}},
        {"b", {"no line end", "hopscotter: the command ended with exit status 3", kReturnPrompt}},
        {"c",
         {"about to go", "hopscotter: the command was ended by signal 9 (Killed)", kReturnPrompt}},
        {"d", {std::string("all well") + kReturnPrompt, ""}},
    };
    // A terminal wider than the screen shows that the line start is found
    // by the terminal's own width.
    for (const int cols : {80, 132}) {
        auto session = start({}, cols);
        ASSERT_TRUE(session);
        session->press("Right");
        session->press("Up");  // operation page 1
        ASSERT_TRUE(session->wait_for_text("EXIT 3"));
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.key) + " in " + std::to_string(cols) + " columns");
            session->type(c.key);
            ASSERT_TRUE(session->wait_for_text(kReturnPrompt)) << session->screen();
            const std::vector<std::string> rows = session->rows();
            ASSERT_GE(rows.size(), c.rows.size());
            EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + c.rows.size()), c.rows);
            session->press("Enter");
            ASSERT_TRUE(session->wait_for_text("OPERATION KEYS"));
        }
        session->press("Escape");
        ASSERT_TRUE(session->wait_exit());
    }
}

}  // namespace
}  // namespace hs::test
