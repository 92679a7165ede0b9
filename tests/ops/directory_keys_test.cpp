#include "ops/directory_keys.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/program.h"
#include "support/child_process.h"
#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/host_paths.h"
#include "support/screen_form.h"
#include "support/screens.h"
#include "support/session.h"

namespace hs {
namespace {

namespace fs = std::filesystem;
using test::DataFileBuilder;
using test::empty_main_screen;
using test::joined_rows;
using test::kTitle;
using test::process_directory;
using test::real_path;
using test::row1;
using test::screen_with;
using test::Session;
using test::TempDir;
using test::unprivileged;
using test::with_keys;

const std::string kLong48(48, 'n');  // "C:\" and this name make the longest report
const std::string kLong49(49, 'n');

// The directories of drive C (the session's drive) and drive D:
//   C: alpha/beta  gamma  file.txt  link -> D:\delta  48 n's  49 n's
//   D: delta
void make_tree(const std::string& c, const std::string& d) {
    for (const std::string& dir :
         {std::string("alpha/beta"), std::string("gamma"), kLong48, kLong49})
        fs::create_directories(c + "/" + dir);
    test::write_file(c + "/file.txt", "not a directory\n");
    fs::create_directories(d + "/delta");
    fs::create_directory_symlink(d + "/delta", c + "/link");
}

// Directory keys F1, F2, ... holding the paths, on directory page 0.
DataFileBuilder with_paths(const std::vector<std::string>& paths) {
    DataFileBuilder b;
    for (size_t i = 0; i < paths.size(); ++i) b.contents(0, 36 + static_cast<int>(i), paths[i]);
    return b;
}

// The main screen of sample_file() with row 1 as given.
std::string main_screen(const std::string& first_row) {
    return screen_with(
        with_keys(empty_main_screen(), {{"F1", "ALPHA"}, {"F2", "NOWHERE"}, {"M", "SHOW"}}),
        first_row);
}

DataFileBuilder sample_builder() {
    return with_paths({"alpha", "nowhere"})
        .description(0, 36, "ALPHA")
        .description(0, 37, "NOWHERE")
        .description(0, 12, "SHOW")
        .contents(0, 12, "ls $");
}

// A session on drive C with drive D mapped too, both real directories.
class DirectoryKeys : public ::testing::Test {
  protected:
    void SetUp() override {
        make_tree(c(), d_.path());
        ASSERT_TRUE(s_.ctx().drives.map_drive('D', d_.path().c_str()));
    }
    std::string c() const { return s_.drive().path(); }
    std::string d() const { return d_.path(); }

    // Sets up another session as the fixture's own (the tree on its drive C,
    // drive D mapped) with directory keys F1, F2, ... holding the paths, and
    // presses them in turn.
    void press_keys_holding(Session& s, const std::vector<std::string>& paths) {
        make_tree(s.drive().path(), d());
        ASSERT_TRUE(s.ctx().drives.map_drive('D', d().c_str()));
        s.write_data_file(with_paths(paths).bytes());
        std::string keys;
        for (size_t i = 0; i < paths.size(); ++i) keys += "<F" + std::to_string(i + 1) + ">";
        s.run(keys);
    }

    TempDir d_;
    Session s_;
};

struct PathCase {
    std::vector<std::string> paths;  // F1, F2, ... pressed in turn
    std::string report;              // the directory reported at the end
    std::string host;                // where the process then is, below C's root
};

TEST_F(DirectoryKeys, EveryPathFormChangesTheDirectoryAndTheReportShowsIt) {
    const PathCase cases[] = {
        {{"alpha"}, "C:\\alpha", "alpha"},
        {{"alpha\\beta"}, "C:\\alpha\\beta", "alpha/beta"},
        {{"alpha/beta"}, "C:\\alpha\\beta", "alpha/beta"},
        {{".\\alpha\\.\\beta\\"}, "C:\\alpha\\beta", "alpha/beta"},
        {{"\\gamma"}, "C:\\gamma", "gamma"},
        {{"/gamma"}, "C:\\gamma", "gamma"},
        {{"C:\\alpha"}, "C:\\alpha", "alpha"},
        {{"c:/alpha/beta"}, "C:\\alpha\\beta", "alpha/beta"},
        {{"c:alpha"}, "C:\\alpha", "alpha"},
        {{"alpha\\..\\gamma"}, "C:\\gamma", "gamma"},
        {{"."}, "C:\\", ""},
        {{"\\"}, "C:\\", ""},
        // .. never climbs above the root of the drive
        {{".."}, "C:\\", ""},
        {{"..\\..\\alpha"}, "C:\\alpha", "alpha"},
        {{"c:\\..\\..\\gamma"}, "C:\\gamma", "gamma"},
        // relative to where the key before left the drive
        {{"alpha", "beta"}, "C:\\alpha\\beta", "alpha/beta"},
        {{"alpha\\beta", ".."}, "C:\\alpha", "alpha"},
        {{"alpha\\beta", "\\"}, "C:\\", ""},
        {{"alpha", "c:beta"}, "C:\\alpha\\beta", "alpha/beta"},
        // another drive's directory changes, the current drive does not
        {{"alpha", "D:\\delta"}, "C:\\alpha", "alpha"},
        {{"d:delta"}, "C:\\", ""},
        // a link is followed and the path kept as typed
        {{"link"}, "C:\\link", "link"},
        {{"link\\.."}, "C:\\", ""},
        {{kLong48}, "C:\\" + kLong48, kLong48},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paths.back());
        Session s;
        ASSERT_NO_FATAL_FAILURE(press_keys_holding(s, c.paths));
        EXPECT_EQ(s.row(1), row1("DIRECTORY " + c.report));
        EXPECT_EQ(s.row(2), "");
        EXPECT_EQ(process_directory(), real_path(s.drive().path() + "/" + c.host));
        EXPECT_EQ(s.backend().sleeps(), c.paths.size());  // one pause per key
    }
}

TEST_F(DirectoryKeys, TheInformationWindowStaysEmptyForThePauseThenShowsTheDirectory) {
    s_.write_data_file(sample_builder().bytes());
    s_.run("<F1>");
    EXPECT_EQ(s_.screen(), main_screen(row1("DIRECTORY C:\\alpha")));
    EXPECT_EQ(s_.backend().now(), 300);
    EXPECT_EQ(s_.backend().sleeps(), 1u);
}

TEST_F(DirectoryKeys, TheLongestReportFitsAndALongerOneCannotBeGiven) {
    s_.write_data_file(sample_builder().contents(0, 36, kLong48).contents(0, 37, kLong49).bytes());
    s_.run("<F1>");
    EXPECT_EQ(s_.screen(), main_screen(row1("DIRECTORY C:\\" + kLong48)));

    Session s;
    make_tree(s.drive().path(), d());
    s.write_data_file(sample_builder().contents(0, 36, kLong48).contents(0, 37, kLong49).bytes());
    s.run("<F2>");
    // The change itself worked; only the report is too long for 52 bytes.
    EXPECT_EQ(s.screen(), main_screen(row1("CANNOT ACCESS SPECIFIED DRIVE: Result too large")));
    EXPECT_EQ(process_directory(), real_path(s.drive().path() + "/" + kLong49));
}

struct MissingCase {
    std::vector<std::string> paths;
    const char* report;  // the directory the failure left
};

TEST_F(DirectoryKeys, AMissingPathIsReportedAndTheDirectoryStaysAsItWas) {
    const MissingCase cases[] = {
        {{"nowhere"}, "C:\\"},
        {{"alpha\\nowhere"}, "C:\\"},
        {{"file.txt"}, "C:\\"},
        {{"Q:\\alpha"}, "C:\\"},  // no drive Q
        {{"D:\\nowhere"}, "C:\\"},
        {{"alpha", "nowhere"}, "C:\\alpha"},
        {{"alpha", "..\\beta"}, "C:\\alpha"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paths.back());
        Session s;
        ASSERT_NO_FATAL_FAILURE(press_keys_holding(s, c.paths));
        EXPECT_EQ(s.row(1), row1(std::string("DIRECTORY ") + c.report));
        EXPECT_EQ(s.row(2), "");
        EXPECT_EQ(s.backend().sleeps(), c.paths.size());
    }
}

TEST_F(DirectoryKeys, InsSelectsAMappedDriveAndReportsItsDirectory) {
    struct InsCase {
        const char* keys;
        const char* report;  // the message at the end
        int drive;           // the current drive then
        size_t pauses;
    } cases[] = {
        {"<Ins>d", "DIRECTORY D:\\", 3, 1},
        {"<Ins>D", "DIRECTORY D:\\", 3, 1},
        {"<Ins>q", "DIRECTORY C:\\", 2, 1},  // no drive Q: C stays
        {"<F1><Ins>z", "DIRECTORY C:\\alpha", 2, 2},
        {"<F2><Ins>d", "DIRECTORY D:\\delta", 3, 2},  // D's directory changed while C was current
        {"<F2><Ins>d<Ins>c", "DIRECTORY C:\\", 2, 3},
        {"<Ins>d<F3>", "DIRECTORY D:\\delta", 3, 2},  // a relative path on the new drive
        // A drive whose directory is missing exists: it becomes current, and
        // the report says why it cannot be shown.
        {"<Ins>e", "CANNOT ACCESS SPECIFIED DRIVE: No such file or directory", 4, 1},
        {"<Ins>e<Ins>c", "DIRECTORY C:\\", 2, 2},
        {"<Ins>4", "INVALID KEYPRESS", 2, 0},
        {"<Ins><Enter>", "INVALID KEYPRESS", 2, 0},
        {"<Ins><Esc>", "INVALID KEYPRESS", 2, 0},  // used up: the program goes on
        {"<Ins><F1>", "INVALID KEYPRESS", 2, 0},   // used up: no directory change
        {"<Ins><Up>", "INVALID KEYPRESS", 2, 0},   // used up: no page change
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s;
        make_tree(s.drive().path(), d());
        ASSERT_TRUE(s.ctx().drives.map_drive('D', d().c_str()));
        ASSERT_TRUE(s.ctx().drives.map_drive('E', (d() + "/unmounted").c_str()));
        s.write_data_file(with_paths({"alpha", "D:\\delta", "delta"}).bytes());
        s.run(c.keys);
        EXPECT_FALSE(s.ended());
        EXPECT_EQ(s.row(1), row1(c.report));
        EXPECT_EQ(s.ctx().drives.current_drive(), c.drive);
        EXPECT_EQ(s.backend().sleeps(), c.pauses);
        EXPECT_EQ(s.backend().now(), static_cast<int32_t>(300 * c.pauses));
    }
}

TEST_F(DirectoryKeys, InsShowsItsPromptAndTheReportAfterThePause) {
    s_.keep_screens(true);
    s_.write_data_file(sample_builder().bytes());
    s_.run("<Ins>d");
    ASSERT_EQ(s_.screens().size(), 3u);
    EXPECT_EQ(s_.screens()[1], main_screen(row1("ENTER NEW DRIVE>")));
    EXPECT_EQ(s_.screen(), main_screen(row1("DIRECTORY D:\\")));
    EXPECT_EQ(process_directory(), real_path(d()));
}

TEST_F(DirectoryKeys, CommandsRunInTheDirectoryTheKeysLeave) {
    s_.write_data_file(
        with_paths({"alpha\\beta", "\\link", "\\LINK\\..\\ALPHA"}).contents(0, 0, "pwd").bytes());
    s_.run("ax<F1>ax<F2>ax<Ins>dax<Ins>c<F3>ax");
    // Each command is given the directory by the path the keys took, links
    // kept, as a shell's PWD would be after the same cd.
    const std::vector<std::string> expected = {c(), c() + "/alpha/beta", c() + "/link", d(),
                                               c() + "/alpha"};
    ASSERT_EQ(s_.backend().commands_run(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        const char* given = s_.backend().recent_command(expected.size() - 1 - i).directory;
        EXPECT_EQ(std::string(given), expected[i]);
        EXPECT_EQ(real_path(given), real_path(expected[i]));
    }
    EXPECT_EQ(real_path(c() + "/link"), real_path(d() + "/delta"));
}

TEST_F(DirectoryKeys, TabAfterInsWritesTheDataFileIntoTheNewDrivesRoot) {
    // Left from D:\delta: the file goes to the root of D, where it is looked
    // for at the next start on that drive; the file on C stays as it was.
    const std::string file = with_paths({"delta"}).description(0, 0, "SAVED").bytes();
    s_.write_data_file(file);
    s_.run("<Ins>d<F1><Tab>");
    EXPECT_TRUE(s_.ended());
    EXPECT_EQ(s_.status(), 0);
    EXPECT_EQ(test::read_file(d() + "/hopper.dat"), file);
    EXPECT_FALSE(fs::exists(d() + "/delta/hopper.dat"));
    EXPECT_EQ(s_.data_file(), file);
    EXPECT_EQ(process_directory(), real_path(d()));  // the program ends in the root
}

struct AutoCase {
    const char* keys;
    const char* message;
    int auto_mode;
    int auto_key;
};

TEST_F(DirectoryKeys, F10ChoosesTheAutoOptionKeyOrSwitchesAutoModeOff) {
    const AutoCase cases[] = {
        {"<F10>m", "AUTO OPTION IS M", 1, 12},
        {"<F10>M", "AUTO OPTION IS M", 1, 12},
        {"<F10>7", "AUTO OPTION IS 7", 1, 33},
        {"<F10>a<F10>", "AUTO MODE IS OFF", 0, 0},
        {"<F10>a<F10><F10>9", "AUTO OPTION IS 9", 1, 35},
        {"<F10><F3>", "INVALID KEYPRESS", 0, 0},   // used up: no directory change
        {"<F10><Esc>", "INVALID KEYPRESS", 0, 0},  // used up: the program goes on
        {"<F10><F10>", "INVALID KEYPRESS", 0, 0},
        {"<F10><Enter>", "INVALID KEYPRESS", 0, 0},
        {"<F10><Up>", "INVALID KEYPRESS", 0, 0},  // used up: no page change
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s;
        s.write_data_file(with_paths({"alpha", "nowhere", "alpha"}).bytes());
        make_tree(s.drive().path(), d());
        s.run(c.keys);
        EXPECT_FALSE(s.ended());
        EXPECT_EQ(s.row(1), row1(c.message));
        EXPECT_EQ(s.ctx().state.auto_mode, c.auto_mode);
        if (c.auto_mode == 1) {
            EXPECT_EQ(s.ctx().state.auto_option_key, c.auto_key);
        }
        EXPECT_EQ(s.backend().sleeps(), 0u);
        EXPECT_EQ(process_directory(), real_path(s.drive().path()));
    }
}

TEST_F(DirectoryKeys, F10AsksForTheAutoOptionKey) {
    s_.keep_screens(true);
    s_.write_data_file(sample_builder().bytes());
    s_.run("<F10>m");
    ASSERT_EQ(s_.screens().size(), 3u);
    EXPECT_EQ(s_.screens()[1], main_screen(row1("AUTO OPTION KEY?")));
    EXPECT_EQ(s_.screen(), main_screen(row1("AUTO OPTION IS M")));
}

TEST_F(DirectoryKeys, InAutoModeAChangeRunsTheAutoOptionKeyInsteadOfTheReport) {
    s_.keep_screens(true);
    s_.write_data_file(sample_builder().bytes());
    s_.run("<F10>m<F1>*.txt<Enter>x");
    ASSERT_EQ(s_.backend().commands_run(), 1u);
    EXPECT_EQ(std::string(s_.backend().recent_command(0).line), "ls *.txt");
    EXPECT_EQ(real_path(s_.backend().recent_command(0).directory), real_path(c() + "/alpha"));
    EXPECT_EQ(s_.backend().sleeps(), 0u);  // no pause, no report
    ASSERT_GE(s_.screens().size(), 4u);
    EXPECT_EQ(s_.screens()[3], main_screen(row1("M) PARAMETER #1? " + std::string(50, '_'))));
    EXPECT_EQ(s_.screen(), main_screen(row1(kTitle)));
}

TEST_F(DirectoryKeys, InAutoModeAFailedChangeRunsNothing) {
    s_.write_data_file(sample_builder().bytes());
    s_.run("<F10>m<F2>");
    EXPECT_EQ(s_.backend().commands_run(), 0u);
    EXPECT_EQ(s_.backend().sleeps(), 1u);
    EXPECT_EQ(s_.screen(), main_screen(row1("DIRECTORY C:\\")));
}

TEST_F(DirectoryKeys, InAutoModeACancelledParameterLeavesTheChangeInPlace) {
    s_.write_data_file(sample_builder().bytes());
    s_.run("<F10>m<F1><Esc>");
    EXPECT_EQ(s_.backend().commands_run(), 0u);
    EXPECT_EQ(s_.screen(), main_screen(row1("COMMAND CANCELED")));
    EXPECT_EQ(process_directory(), real_path(c() + "/alpha"));
}

TEST_F(DirectoryKeys, AutoModeRunsTheKeyOfTheOperationPageShownAtTheChange) {
    const std::string file = with_paths({"alpha"})
                                 .contents(0, 12, "page zero")
                                 .contents(1, 12, "page one")
                                 .contents(9, 12, "page nine")
                                 .bytes();
    struct PageCase {
        const char* keys;
        const char* line;
    } cases[] = {
        {"<F10>m<Right><Up><F1>x", "page one"},
        {"<Right><Up><F10>m<Down><F1>x", "page zero"},
        {"<F10>m<Right><Down><Left><F1>x", "page nine"},  // the directory pane active again
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s;
        make_tree(s.drive().path(), d());
        s.write_data_file(file);
        s.run(c.keys);
        ASSERT_EQ(s.backend().commands_run(), 1u);
        EXPECT_EQ(std::string(s.backend().recent_command(0).line), c.line);
    }
}

TEST_F(DirectoryKeys, TheSpaceBarReportsTheModeThenTheDirectory) {
    const struct {
        const char* keys;
        const char* report;
        size_t pauses;
    } cases[] = {
        {" ", "DIRECTORY C:\\", 1},
        {"<F1> ", "DIRECTORY C:\\alpha", 2},
        {"<F10>5 ", "DIRECTORY C:\\", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        Session s;
        make_tree(s.drive().path(), d());
        s.write_data_file(sample_builder().bytes());
        s.run(c.keys);
        EXPECT_EQ(s.screen(), main_screen(row1(c.report)));
        EXPECT_EQ(s.backend().sleeps(), c.pauses);
    }
}

// Session's backend keeps no screen while the program pauses; this one does,
// for the messages that are on show only then. It can also act when a command
// runs, as a real command would on the directories.
class PauseWatch : public ScriptedBackend {
  public:
    std::vector<std::string> pause_screens;
    std::function<void()> on_command;

    void sleep_until(const Console& console, int32_t deadline_ms) override {
        pause_screens.push_back(test::screen_text(console));
        ScriptedBackend::sleep_until(console, deadline_ms);
    }
    CommandEnd run_command(Console& console, const char* line, const char* directory) override {
        const CommandEnd end = ScriptedBackend::run_command(console, line, directory);
        if (on_command) on_command();
        return end;
    }
};

// The program on drive C, a temporary directory, through PauseWatch.
class WatchedRun {
  public:
    WatchedRun() : platform_(backend_), ctx_(platform_) {
        start_ = process_directory();
        ctx_.drives.map_drive('C', drive_.path().c_str());
        ctx_.drives.choose_start_drive(drive_.path().c_str());
    }
    ~WatchedRun() {
        if (chdir(start_.c_str()) != 0) perror("chdir");
    }

    void write_data_file(const std::string& bytes) {
        test::write_file(drive_.file("hopper.dat"), bytes);
    }
    void run(const std::string& keys) {
        backend_.push_keys(keys.c_str());
        try {
            run_program(ctx_);
        } catch (const KeysExhausted&) {
        }
    }
    std::string screen() const { return test::screen_text(ctx_.console); }
    PauseWatch& backend() { return backend_; }
    Context& ctx() { return ctx_; }
    const std::string& c() const { return drive_.path(); }

  private:
    TempDir drive_;
    PauseWatch backend_;
    Platform platform_;
    Context ctx_;
    std::string start_;
};

// Row 1 of a screen text, with its line end.
std::string first_row(const std::string& screen) {
    return screen.substr(0, screen.find('\n') + 1);
}

TEST(DirectoryKeyPause, TheErrorStaysForThePauseThenTheReportReplacesIt) {
    auto run = std::make_unique<WatchedRun>();
    TempDir d;
    make_tree(run->c(), d.path());
    run->write_data_file(sample_builder().bytes());
    run->run("<F1><F2>");
    ASSERT_EQ(run->backend().pause_screens.size(), 2u);
    EXPECT_EQ(run->backend().pause_screens[0], main_screen(row1("")));
    EXPECT_EQ(run->backend().pause_screens[1],
              main_screen(row1("CANNOT CHANGE DIRECTORY: No such file or directory")));
    EXPECT_EQ(run->screen(), main_screen(row1("DIRECTORY C:\\alpha")));
}

TEST(DirectoryKeyPause, APathThatLeadsNowhereFailsAndInAutoModeRunsNothing) {
    // F1 holds the path; key M the command auto mode would run.
    const char* const paths[] = {
        "",                      // an empty key
        "\\nosuch\\..",          // .. after a missing name
        "\\file.txt\\..",        // .. after a file
        "\\nosuch\\..\\gamma",   // on to a directory that is there
        "gamma\\nosuch\\.\\..",  // relative, with a . on the way
        "E:\\",                  // a drive whose directory is missing
        "E:",                    // the same, by its letter alone
    };
    for (const char* path : paths) {
        for (const char* keys : {"<F1>", "<F10>m<F1>"}) {
            SCOPED_TRACE(std::string(path) + " " + keys);
            auto run = std::make_unique<WatchedRun>();
            fs::create_directories(run->c() + "/gamma");
            test::write_file(run->c() + "/file.txt", "not a directory\n");
            ASSERT_TRUE(run->ctx().drives.map_drive('E', (run->c() + "/unmounted").c_str()));
            run->write_data_file(
                with_paths({path}).description(0, 12, "SHOW").contents(0, 12, "pwd").bytes());
            run->run(keys);
            EXPECT_EQ(run->backend().commands_run(), 0u);
            ASSERT_EQ(run->backend().pause_screens.size(), 1u);
            EXPECT_EQ(first_row(run->backend().pause_screens[0]),
                      joined_rows({row1("CANNOT CHANGE DIRECTORY: No such file or directory")}));
            EXPECT_EQ(first_row(run->screen()), joined_rows({row1("DIRECTORY C:\\")}));
            EXPECT_EQ(process_directory(), real_path(run->c()));
        }
    }
}

TEST(DirectoryKeyPause, TheSpaceBarShowsTheModeForThePause) {
    const struct {
        const char* keys;
        const char* mode;
    } cases[] = {
        {" ", "AUTO MODE IS OFF"},
        {"<F10>5 ", "AUTO OPTION IS 5"},
        {"<F10>m ", "AUTO OPTION IS M"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        auto run = std::make_unique<WatchedRun>();
        run->write_data_file(sample_builder().bytes());
        run->run(c.keys);
        ASSERT_EQ(run->backend().pause_screens.size(), 1u);
        EXPECT_EQ(run->backend().pause_screens[0], main_screen(row1(c.mode)));
        EXPECT_EQ(run->screen(), main_screen(row1("DIRECTORY C:\\")));
    }
}

TEST(DirectoryKeyPause, ADirectoryThatIsGoneCannotBeReported) {
    // The command of key M removes the directory the program is in.
    auto run = std::make_unique<WatchedRun>();
    fs::create_directories(run->c() + "/alpha");
    const std::string doomed = run->c() + "/alpha";
    run->backend().on_command = [&] { fs::remove(doomed); };
    run->write_data_file(sample_builder().bytes());
    run->run("<F1>m<Enter>x ");
    ASSERT_EQ(run->backend().commands_run(), 1u);
    EXPECT_EQ(run->screen(), main_screen(row1("CANNOT ACCESS SPECIFIED DRIVE: Permission denied")));
}

TEST(DirectoryKeyPause, ADirectoryThatMayNotBeEnteredIsPermissionDenied) {
    auto run = std::make_unique<WatchedRun>();
    fs::create_directories(run->c() + "/locked/inside");
    fs::create_directories(run->c() + "/alpha");
    // The unprivileged child must reach the drive and read the data file.
    ASSERT_EQ(chmod(run->c().c_str(), 0755), 0);
    ASSERT_EQ(chmod((run->c() + "/locked").c_str(), 0600), 0);
    run->write_data_file(with_paths({"alpha", "\\locked\\inside", "\\locked"}).bytes());
    const auto result = unprivileged([&] {
        run->run("<F1><F2><F3>");
        std::string out;
        for (const std::string& screen : run->backend().pause_screens) out += first_row(screen);
        return out + first_row(run->screen());
    });
    chmod((run->c() + "/locked").c_str(), 0755);
    if (!result) GTEST_SKIP() << "cannot run a process without privileges here";
    EXPECT_EQ(*result, joined_rows({row1(""), row1("CANNOT CHANGE DIRECTORY: Permission denied"),
                                    row1("CANNOT CHANGE DIRECTORY: Permission denied"),
                                    row1("DIRECTORY C:\\alpha")}));
}

}  // namespace
}  // namespace hs
