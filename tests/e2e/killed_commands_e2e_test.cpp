// The commands without the screen (--init, --import, --edit) signalled or
// killed at random moments, as real processes: a file is there whole or not
// at all, a signal lets a write finish before it ends the program, and what
// the user typed in the editor outlives the program.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "support/files.h"
#include "support/started_program.h"

namespace hs {
namespace {

using test::ProgramStart;
using test::read_file;
using test::StartedProgram;
using test::TempDir;

std::string demo_file() {
    return read_file(std::string(HS_SOURCE_DIR) + "/demo/hopper.dat");
}

// The names in a directory that are neither of the given ones.
std::vector<std::string> others_in(const std::string& directory,
                                   const std::vector<std::string>& known) {
    std::vector<std::string> others;
    for (const std::string& name : test::file_names(directory))
        if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
    return others;
}

// How long a run of the command takes here, in microseconds, so that the
// signals of a loop fall anywhere in it, from its start to a little past
// its end.
long run_time_us(const ProgramStart& start, int runs, void (*before_each)(const ProgramStart&)) {
    long longest = 0;
    for (int i = 0; i < runs; ++i) {
        before_each(start);
        const auto began = std::chrono::steady_clock::now();
        StartedProgram program(start);
        program.wait();
        const long took = static_cast<long>(std::chrono::duration_cast<std::chrono::microseconds>(
                                                std::chrono::steady_clock::now() - began)
                                                .count());
        longest = std::max(longest, took);
    }
    return longest + longest / 4;
}

// ---------------------------------------------------------------------------
// --init

struct InitDrive {
    TempDir drive;
    ProgramStart start() const {
        ProgramStart start;
        start.args = {"--init"};
        start.env = {{"HOPSCOTTER_DRIVE_C", drive.path()}};
        return start;
    }
};

void remove_data_file(const ProgramStart& start) {
    unlink((start.env[0].second + "/hopper.dat").c_str());
}

// kill -9 anywhere in --init: the data file is not there, or it is the
// whole starter file; never an empty or cut one that would load as keys
// lost. What a killed run left behind goes with the next --init.
TEST(KilledCommands, InitKilledAtAnyMomentLeavesNoFileOrAWholeOne) {
    InitDrive d;
    const std::string path = d.drive.file("hopper.dat");
    const long span = run_time_us(d.start(), 5, remove_data_file);
    std::mt19937 random(24);
    int damaged = 0, whole = 0;
    constexpr int kTries = 300;
    for (int i = 0; i < kTries; ++i) {
        unlink(path.c_str());
        StartedProgram program(d.start());
        usleep(static_cast<useconds_t>(random() % span));
        kill(program.pid(), SIGKILL);
        ASSERT_TRUE(program.wait());
        struct stat st;
        if (stat(path.c_str(), &st) != 0) continue;
        if (read_file(path) == demo_file())
            ++whole;
        else
            ++damaged;
    }
    EXPECT_EQ(damaged, 0) << "of " << kTries << " tries (" << whole << " whole)";

    unlink(path.c_str());
    StartedProgram last(d.start());
    ASSERT_TRUE(last.wait());
    EXPECT_EQ(last.exit_status(), 0);
    EXPECT_EQ(others_in(d.drive.path(), {"hopper.dat"}), std::vector<std::string>{});
}

// A termination anywhere in --init ends it as the signal would; once the
// file is being written, the write is finished first. Nothing is left
// beside it either way.
TEST(KilledCommands, InitTerminatedAtAnyMomentFinishesTheFileFirst) {
    InitDrive d;
    const std::string path = d.drive.file("hopper.dat");
    const long span = run_time_us(d.start(), 5, remove_data_file);
    std::mt19937 random(25);
    int damaged = 0, left_behind = 0, not_ended_by_it = 0;
    constexpr int kTries = 200;
    for (int i = 0; i < kTries; ++i) {
        unlink(path.c_str());
        StartedProgram program(d.start());
        usleep(static_cast<useconds_t>(random() % span));
        kill(program.pid(), SIGTERM);
        ASSERT_TRUE(program.wait());
        if (program.signal() != SIGTERM && program.exit_status() != 0) ++not_ended_by_it;
        struct stat st;
        if (stat(path.c_str(), &st) == 0 && read_file(path) != demo_file()) ++damaged;
        left_behind += static_cast<int>(others_in(d.drive.path(), {"hopper.dat"}).size());
    }
    EXPECT_EQ(damaged, 0) << "of " << kTries << " tries";
    EXPECT_EQ(left_behind, 0) << "of " << kTries << " tries";
    EXPECT_EQ(not_ended_by_it, 0) << "of " << kTries << " tries";
}

}  // namespace
}  // namespace hs
