// Nothing the user typed is lost on a real terminal: a field through a
// terminal too small, saves that fail, and two copies of the program saving
// the same file, an Esc with changed keys, a link.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "e2e/durability_fixture.h"
#include "support/codewords.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/not_files.h"
#include "support/screens.h"
#include "support/tmux_driver.h"

namespace hs::test {
namespace {

using namespace durability;
using testing::HasSubstr;
using testing::StartsWith;

// ---------------------------------------------------------------------------
// Resizes

TEST_F(DurabilityEndToEnd, AFieldInProgressWorksOnAfterTheTerminalWasTooSmall) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    START_OR_SKIP(session);
    session->type("]a");
    ASSERT_TRUE(session->wait_for_text("KEY DESCRIPTION?"));
    session->type("AB");
    ASSERT_TRUE(session->wait_for_text("KEY DESCRIPTION? AB__"));
    ASSERT_TRUE(session->wait_stable());
    const std::string before = session->screen();
    // The main screen keeps the cursor hidden, in fields too; where it is
    // matters only when it shows.
    const bool cursor_shown = session->cursor_visible();
    const std::string cursor = session->pane_format("#{cursor_x},#{cursor_y}");

    session->resize(70, 30);
    ASSERT_TRUE(session->wait_for_text(kNotice)) << session->screen();
    session->resize(80, 22);
    ASSERT_TRUE(session->wait_until([&](const std::string& s) {
        return s.find(kNotice) != std::string::npos &&
               s.find("KEY DESCRIPTION") == std::string::npos;
    })) << session->screen();
    session->resize(80, 25);
    EXPECT_TRUE(session->shows_screen(before));
    EXPECT_EQ(session->cursor_visible(), cursor_shown);
    if (cursor_shown) {
        EXPECT_EQ(session->pane_format("#{cursor_x},#{cursor_y}"), cursor);
    }

    // Keys typed while the notice shows reach the field, too.
    session->resize(60, 20);
    ASSERT_TRUE(session->wait_for_text(kNotice));
    session->type("CD");
    session->resize(80, 25);
    ASSERT_TRUE(session->wait_for_text("KEY DESCRIPTION? ABCD__")) << session->screen();
    session->type("E");
    session->press("Enter");
    ASSERT_TRUE(session->wait_for_text("CONTENTS OF KEY?"));
    session->type("true");
    session->press("Enter");
    EXPECT_TRUE(
        session->shows_screen(with_keys(with_row1(empty_main_screen(), "CONTENTS OF KEY UPGRADED"),
                                        {{"F1", "HOME"}, {"A", "ABCDE"}, {"B", "LONG COMMAND"}})));
    session->press("Tab");
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 0);
    EXPECT_EQ(read_file(drive_.file("hopper.dat")),
              sample().description(0, 0, "ABCDE").contents(0, 0, "true").bytes());
}

// ---------------------------------------------------------------------------
// Saves that fail

TEST_F(DurabilityEndToEnd, ASaveThatCannotBeWrittenLeavesTheOldFileAndARescueCopy) {
    // The data file is a link to a file whose name leaves no room for the
    // temporary file's longer name beside it: the save fails before anything
    // is written, for root as for anyone.
    TempDir elsewhere;
    const std::string target = elsewhere.file(std::string(250, 'n'));
    write_file(target, sample().bytes());
    ASSERT_EQ(symlink(target.c_str(), drive_.file("hopper.dat").c_str()), 0);
    START_OR_SKIP(session);
    change_key_a(*session);

    session->press("Tab");
    EXPECT_TRUE(session->shows_screen(failure_screen()));
    EXPECT_FALSE(session->wait_exit(300));  // the message waits for a key
    session->type("x");
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 255);
    expect_restored(*session);

    EXPECT_EQ(read_file(target), sample().bytes());
    EXPECT_EQ(std::filesystem::read_symlink(drive_.file("hopper.dat")).string(), target);
    EXPECT_EQ(names_in(elsewhere.path()), std::set<std::string>{std::string(250, 'n')});
    EXPECT_EQ(names_in(drive_.path()), (std::set<std::string>{"hopper.dat", "hopper.rescue.1"}));
    EXPECT_EQ(read_file(drive_.file("hopper.rescue.1")), changed());
    const std::string err = standard_error();
    EXPECT_THAT(err, HasSubstr(drive_.file("hopper.rescue.1")));
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

TEST_F(DurabilityEndToEnd, AFullDiskAtTabLeavesTheOldFileWhole) {
    // A file size limit of 512 bytes stands for a full disk: the data file
    // (over 1800 bytes) cannot be written, nor can a rescue copy. Writing
    // past the limit also raises SIGXFSZ, whose default would end the
    // program on the spot; the second case has it ignored from outside.
    struct Case {
        const char* name;
        const char* before;
        bool change;  // a key is changed first
    } cases[] = {
        {"SIGXFSZ as found", "ulimit -f 1; ", true},
        {"SIGXFSZ ignored", "trap '' XFSZ; ulimit -f 1; ", true},
        {"nothing unsaved", "ulimit -f 1; ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        empty_drive();
        write_file(drive_.file("hopper.dat"), sample().bytes());
        chmod(drive_.file("hopper.dat").c_str(), 0640);
        START_OR_SKIP(session, c.before);
        if (c.change) change_key_a(*session);

        session->press("Tab");
        ASSERT_NO_FATAL_FAILURE(expect_failure_then_end(*session));

        EXPECT_EQ(read_file(drive_.file("hopper.dat")), sample().bytes());
        EXPECT_EQ(mode_of(drive_.file("hopper.dat")), 0640u);
        EXPECT_EQ(names_in(drive_.path()), std::set<std::string>{"hopper.dat"});
        // One line says what failed and why; nothing could be rescued, and
        // nothing claims otherwise.
        EXPECT_EQ(
            standard_error(),
            "hopscotter: cannot write data file " + drive_.file("hopper.dat") + ": File too large" +
                (c.change ? "; the unsaved changes could not be written anywhere" : "") + "\n");
        for (const std::string& name : names_in(spare_.path()))
            EXPECT_THAT(name, StartsWith("stderr."));
    }
}

TEST_F(DurabilityEndToEnd, ASwitchThatEndsTheProgramRescuesTheUnsavedKeys) {
    for (const char* extension : {"exe", "zzz"}) {
        SCOPED_TRACE(extension);
        empty_drive();
        write_file(drive_.file("hopper.dat"), sample().bytes());
        START_OR_SKIP(session);
        change_key_a(*session);
        ASSERT_NO_FATAL_FAILURE(switch_to(*session, "n", extension));
        ASSERT_NO_FATAL_FAILURE(expect_failure_then_end(*session));
        EXPECT_EQ(read_file(drive_.file("hopper.dat")), sample().bytes());
        EXPECT_EQ(read_file(drive_.file("hopper.rescue.1")), changed());
        EXPECT_THAT(standard_error(), HasSubstr(drive_.file("hopper.rescue.1")));
    }
}

// A termination while the failure message waits for its key: the rescue
// copy written before the message is the only one, and the line on standard
// error is the failure's.
TEST_F(DurabilityEndToEnd, ATerminationAtTheFailureMessageWritesNoSecondRescueCopy) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    START_OR_SKIP(session);
    change_key_a(*session);
    ASSERT_NO_FATAL_FAILURE(switch_to(*session, "n", "zz"));
    ASSERT_TRUE(session->shows_screen(failure_screen(), 5000));

    ASSERT_EQ(kill(session->program_pid(), SIGTERM), 0);
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 128 + SIGTERM);
    expect_restored(*session);
    EXPECT_EQ(names_in(drive_.path()), (std::set<std::string>{"hopper.dat", "hopper.rescue.1"}));
    EXPECT_EQ(read_file(drive_.file("hopper.rescue.1")), changed());
    EXPECT_EQ(standard_error(), "hopscotter: cannot open data file " + drive_.file("hopper.zz") +
                                    ": No such file or directory; 'hopscotter --init zz' creates "
                                    "one; the unsaved changes were written to " +
                                    drive_.file("hopper.rescue.1") + "\n");
}

// A data file that is no regular file, named at start or at a switch: the
// failure message comes at once (nothing waits for a FIFO's writer or reads
// a device for ever), and a key ends the program with status 255.
class NotAFileEndToEnd : public DurabilityEndToEnd,
                         public ::testing::WithParamInterface<NotAFile> {};

TEST_P(NotAFileEndToEnd, EndsWith255AtStartAndAtASwitch) {
    const NotAFile& c = GetParam();
    const std::string path = drive_.file(std::string("hopper.") + c.extension);
    ASSERT_TRUE(c.make(path));
    write_file(drive_.file("hopper.dat"), sample().bytes());
    for (const bool at_switch : {false, true}) {
        SCOPED_TRACE(at_switch ? "at a switch" : "at start");
        std::unique_ptr<TmuxSession> session;
        if (at_switch) {
            session = start();
            ASSERT_TRUE(session->wait_for_text(kTitleRow, 20000)) << session->screen();
            ASSERT_NO_FATAL_FAILURE(switch_to(*session, "n", c.extension));
        } else {
            session = start("", {}, c.extension);
        }
        EXPECT_TRUE(session->shows_screen(failure_screen(), 5000));
        session->type("x");
        ASSERT_TRUE(session->wait_exit(5000)) << session->screen();
        EXPECT_EQ(session->exit_status(), 255);
        expect_restored(*session);
        EXPECT_EQ(standard_error(),
                  "hopscotter: cannot open data file " + path + ": " + c.reason + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(EveryKind, NotAFileEndToEnd, ::testing::ValuesIn(not_files()),
                         [](const ::testing::TestParamInfo<NotAFile>& info) {
                             return std::string(info.param.label);
                         });

// ---------------------------------------------------------------------------
// Saves that succeed

TEST_F(DurabilityEndToEnd, TwoCopiesOnOneFileTheLaterTabWinsAndKeepsTheEarlierVersion) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    chmod(drive_.file("hopper.dat").c_str(), 0640);
    START_OR_SKIP(first);
    START_OR_SKIP(second);
    change_key_a(*first);
    second->type("]b");
    ASSERT_TRUE(second->wait_for_text("KEY DESCRIPTION?"));
    second->type("SECOND");
    second->press("Enter");
    second->press("Enter");
    ASSERT_TRUE(second->wait_for_text("CONTENTS OF KEY UPGRADED"));

    first->press("Tab");
    ASSERT_TRUE(first->wait_exit());
    EXPECT_EQ(first->exit_status(), 0);
    EXPECT_EQ(read_file(drive_.file("hopper.dat")), changed());
    const std::string first_error = standard_error();
    second->press("Tab");
    ASSERT_TRUE(second->wait_exit());
    EXPECT_EQ(second->exit_status(), 0);
    EXPECT_EQ(read_file(drive_.file("hopper.dat")),
              sample().description(0, 1, "SECOND").contents(0, 1, "").bytes());
    EXPECT_EQ(mode_of(drive_.file("hopper.dat")), 0640u);
    // What the first copy saved is not lost: the second keeps it.
    EXPECT_EQ(names_in(drive_.path()), (std::set<std::string>{"hopper.dat", "hopper.rescue.1"}));
    EXPECT_EQ(read_file(drive_.file("hopper.rescue.1")), changed());
    EXPECT_EQ(first_error, "");
    EXPECT_EQ(standard_error(), "hopscotter: " + drive_.file("hopper.dat") +
                                    " had been changed by another program; that version is kept "
                                    "in " +
                                    drive_.file("hopper.rescue.1") + "\n");
}

// Esc by mistake after programming a key: the data file stays as it was,
// the keys are kept in the state directory, and the line on standard error
// says how to have them back; doing so brings back the changed key.
TEST_F(DurabilityEndToEnd, EscWithChangedKeysKeepsThemAndSaysHowToBringThemBack) {
    write_file(drive_.file("hopper.dat"), sample().bytes());
    TmuxOptions options;
    options.env.push_back({"XDG_STATE_HOME", spare_.file("state")});
    START_OR_SKIP(session, "", options);
    change_key_a(*session);
    session->press("Escape");
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 0);
    expect_restored(*session);
    EXPECT_EQ(read_file(drive_.file("hopper.dat")), sample().bytes());
    const std::string kept = spare_.file("state/hopscotter/left-unsaved.dat");
    EXPECT_EQ(read_file(kept), changed());
    EXPECT_EQ(mode_of(kept), 0600u);
    EXPECT_EQ(standard_error(), "hopscotter: left without saving; the changed keys are kept in " +
                                    kept + " (to bring them back: cp " + kept + " " +
                                    drive_.file("hopper.dat") + ")\n");
    EXPECT_EQ(names_in(drive_.path()), std::set<std::string>{"hopper.dat"});

    std::filesystem::copy_file(kept, drive_.file("hopper.dat"),
                               std::filesystem::copy_options::overwrite_existing);
    START_OR_SKIP(again, "", options);
    EXPECT_EQ(again->rows()[8].substr(0, 26), "  A)  CHANGED             ");
    again->press("Escape");
    ASSERT_TRUE(again->wait_exit());
    EXPECT_EQ(standard_error(), "");
}

TEST_F(DurabilityEndToEnd, ASaveThroughASymbolicLinkWritesItsTargetAndKeepsTheLink) {
    TempDir elsewhere;
    const std::string target = elsewhere.file("keys.dat");
    write_file(target, sample().bytes());
    ASSERT_EQ(symlink(target.c_str(), drive_.file("hopper.dat").c_str()), 0);
    START_OR_SKIP(session);
    change_key_a(*session);
    session->press("Tab");
    ASSERT_TRUE(session->wait_exit());
    EXPECT_EQ(session->exit_status(), 0);
    EXPECT_EQ(read_file(target), changed());
    EXPECT_TRUE(std::filesystem::is_symlink(drive_.file("hopper.dat")));
    EXPECT_EQ(names_in(elsewhere.path()), std::set<std::string>{"keys.dat"});
    EXPECT_EQ(names_in(drive_.path()), std::set<std::string>{"hopper.dat"});
    EXPECT_EQ(standard_error(), "");
}

}  // namespace
}  // namespace hs::test
