// The signals the terminal backend answers, each case in a child process of
// its own (handlers and dispositions belong to the whole process): which
// signals end the run, that none is lost behind a flood of others, that one
// ignored by whoever started the program stays ignored, and that one which
// comes while nothing waits for it still ends the run as it would have.
#include "platform/system/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>

#include "platform/terminal/terminal_backend.h"
#include "support/child_process.h"
#include "support/files.h"

namespace hs {
namespace {

// The signals whose default action ends the program, and their names.
const struct {
    int signal;
    const char* name;
} kEndingSignals[] = {
    {SIGHUP, "SIGHUP"},   {SIGINT, "SIGINT"},   {SIGQUIT, "SIGQUIT"},     {SIGTERM, "SIGTERM"},
    {SIGUSR1, "SIGUSR1"}, {SIGUSR2, "SIGUSR2"}, {SIGALRM, "SIGALRM"},     {SIGPIPE, "SIGPIPE"},
    {SIGXCPU, "SIGXCPU"}, {SIGPROF, "SIGPROF"}, {SIGVTALRM, "SIGVTALRM"},
};

std::string in_child(const std::function<std::string()>& body) {
    const auto child = test::run_in_child(body);
    if (!child) return "!no child process";
    if (WIFSIGNALED(child->status))
        return child->text + "!died of " + std::string(sigabbrev_np(WTERMSIG(child->status)));
    return child->text;
}

std::string taken() {
    const signals::Pending p = signals::take();
    return std::string(p.resized ? "resized " : "") + (p.child_changed ? "child " : "") +
           "ending=" + std::to_string(p.ending);
}

TEST(Signals, EverySignalThatWouldEndTheProgramIsCaughtAndReported) {
    for (const auto& s : kEndingSignals) {
        SCOPED_TRACE(s.name);
        const std::string result = in_child([&] {
            if (!signals::install()) return std::string("!no pipe");
            raise(s.signal);
            return taken() + " then " + taken();
        });
        // The ending stays reported once it has come.
        const std::string ending = "ending=" + std::to_string(s.signal);
        EXPECT_EQ(result, ending + " then " + ending);
    }
}

TEST(Signals, ASignalIgnoredWhenTheProgramStartedStaysIgnored) {
    for (const int signal : {SIGHUP, SIGINT, SIGPIPE, SIGUSR1}) {
        SCOPED_TRACE(signal);
        const std::string result = in_child([&] {
            ::signal(signal, SIG_IGN);
            if (!signals::install()) return std::string("!no pipe");
            raise(signal);
            return taken();
        });
        EXPECT_EQ(result, "ending=0");
    }
}

// Resizes by the hundred thousand (a pipe holds 65536 bytes), then one
// termination: the pipe holds one wake-up at most, so it never fills and
// the termination is there.
TEST(Signals, ATerminationAfterAFloodOfResizesIsNotLost) {
    const std::string result = in_child([] {
        if (!signals::install()) return std::string("!no pipe");
        for (int i = 0; i < 200000; ++i) raise(SIGWINCH);
        raise(SIGCHLD);
        raise(SIGTERM);
        int waiting = -1;
        ioctl(signals::wake_fd(), FIONREAD, &waiting);
        const std::string first = taken();
        return "bytes=" + std::to_string(waiting) + " " + first + " " + taken();
    });
    EXPECT_EQ(result, "bytes=1 resized child ending=15 ending=15");
}

TEST(Signals, TheFirstEndingSignalIsTheOneReported) {
    const std::string result = in_child([] {
        if (!signals::install()) return std::string("!no pipe");
        raise(SIGUSR2);
        raise(SIGTERM);
        return taken();
    });
    EXPECT_EQ(result, "ending=" + std::to_string(SIGUSR2));
}

// A signal that comes while the program waits for nothing (a save) lets the
// work finish; the end of the run then ends as the signal would, not with
// the status, and the hook still runs.
TEST(Signals, ASignalThatCameBeforeTheEndEndsTheRunAsItWould) {
    test::TempDir dir;
    static std::string hook_file;
    hook_file = dir.file("hook");
    for (const auto& s : kEndingSignals) {
        SCOPED_TRACE(s.name);
        const std::string result = in_child([&] {
            if (!signals::install()) return std::string("!no pipe");
            const struct rlimit no_core = {0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            auto backend = std::make_unique<TerminalBackend>(read_platform_settings());
            backend->set_signal_hook(
                [](void*, int signal) {
                    test::write_file(hook_file, "hook " + std::to_string(signal));
                },
                nullptr);
            raise(s.signal);  // as if during a save
            backend->end(0);
            return std::string("!end returned");
        });
        EXPECT_EQ(result, std::string("!died of ") + (s.name + 3));
        EXPECT_EQ(test::read_file(hook_file), "hook " + std::to_string(s.signal));
    }
}

}  // namespace
}  // namespace hs
