// The copy of the cell model to a real terminal: the terminal backend on a
// pseudo-terminal of 80x25 (TERM=xterm-256color, UTF-8), with a thread
// draining and counting what it sends. sleep_until with a deadline of now
// shows the model and returns at once, which makes it the present step.
#include <benchmark/benchmark.h>
#include <pty.h>
#include <unistd.h>

#include <atomic>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "bench_context.h"
#include "data_gen.h"
#include "platform/terminal/terminal_backend.h"
#include "screen/main_screen.h"
#include "store/data_file.h"

namespace {

// The pty, the backend opened on it and the drain thread, for the whole
// process: the backend takes over standard input and output while a
// benchmark runs, and gives them back between benchmarks.
class PtyTerminal {
  public:
    static PtyTerminal& get() {
        static PtyTerminal t;
        return t;
    }
    bool ok() const { return ok_; }
    hs::TerminalBackend& backend() { return backend_; }
    uint64_t bytes() const { return bytes_.load(); }

    // Standard input and output go to the pty for a benchmark's run.
    void enter() {
        std::cout.flush();
        std::fflush(stdout);
        dup2(slave_, 0);
        dup2(slave_, 1);
    }
    void leave() {
        dup2(saved_in_, 0);
        dup2(saved_out_, 1);
    }

    // The terminal's restore goes to the pty, not to the benchmark's output.
    ~PtyTerminal() {
        enter();
        backend_.restore_terminal();
        leave();
    }

  private:
    PtyTerminal() {
        winsize ws{};
        ws.ws_row = 25;
        ws.ws_col = 80;
        if (openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0) return;
        saved_in_ = dup(0);
        saved_out_ = dup(1);
        drain_ = std::thread([this] {
            char buf[65536];
            for (;;) {
                const ssize_t n = read(master_, buf, sizeof buf);
                if (n <= 0) return;
                bytes_ += static_cast<uint64_t>(n);
            }
        });
        drain_.detach();
        std::setlocale(LC_CTYPE, "C.UTF-8");
        char error[256];
        enter();
        ok_ = backend_.open(error, sizeof error);
        leave();
        if (!ok_) std::fprintf(stderr, "present bench: %s\n", error);
    }

    // The settings of an xterm, for the backend made here.
    static hs::PlatformSettings xterm_settings() {
        setenv("TERM", "xterm-256color", 1);
        return hs::read_platform_settings();
    }

    int master_ = -1, slave_ = -1, saved_in_ = -1, saved_out_ = -1;
    std::atomic<uint64_t> bytes_{0};
    std::thread drain_;
    hs::TerminalBackend backend_{xterm_settings()};
    bool ok_ = false;
};

struct PresentFixture {
    std::string dir;
    bench::BenchContext run;
    PresentFixture() {
        char t[] = "/tmp/hs-present-bench-XXXXXX";
        if (mkdtemp(t)) dir = t;
        bench::write_full_data_file(dir + "/hopper.dat");
        run.open(dir);
        hs::load_data_file(*run.ctx);
        hs::redraw_screen(run.ctx->console, run.ctx->store, run.ctx->state);
    }
    ~PresentFixture() {
        unlink((dir + "/hopper.dat").c_str());
        rmdir(dir.c_str());
    }
};

void present(hs::TerminalBackend& backend, const hs::Console& console) {
    backend.sleep_until(console, backend.clock_ms());
}

// A page turn: the directory pane shows another page, the message and the
// page indicator change; the model goes to the terminal.
void BM_PresentPageTurn(benchmark::State& state) {
    PtyTerminal& pty = PtyTerminal::get();
    if (!pty.ok()) return state.SkipWithError("the terminal backend could not be opened");
    PresentFixture f;
    hs::Context& ctx = *f.run.ctx;
    pty.enter();
    present(pty.backend(), ctx.console);
    const uint64_t before = pty.bytes();
    for (auto _ : state) {
        ctx.state.directory_page ^= 1;
        hs::select_information_window(ctx.console);
        ctx.console.clear_window();
        hs::show_message(ctx.console, "DIRECTORY KEYS %3d-%3d", ctx.state.directory_page * 9 + 1,
                         ctx.state.directory_page * 9 + 9);
        hs::draw_directory_pane(ctx.console, ctx.store, ctx.state);
        hs::draw_page_indicator(ctx.console, ctx.state);
        present(pty.backend(), ctx.console);
    }
    pty.leave();
    // The drain thread may still be reading the last answers: a lower bound.
    state.counters["bytes_per_present"] =
        static_cast<double>(pty.bytes() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PresentPageTurn)->Unit(benchmark::kMicrosecond);

// The whole screen drawn again unchanged, as the ";" key does: the
// terminal layer has to find that nothing needs sending.
void BM_PresentUnchangedRedraw(benchmark::State& state) {
    PtyTerminal& pty = PtyTerminal::get();
    if (!pty.ok()) return state.SkipWithError("the terminal backend could not be opened");
    PresentFixture f;
    hs::Context& ctx = *f.run.ctx;
    pty.enter();
    present(pty.backend(), ctx.console);
    const uint64_t before = pty.bytes();
    for (auto _ : state) {
        hs::redraw_screen(ctx.console, ctx.store, ctx.state);
        present(pty.backend(), ctx.console);
    }
    pty.leave();
    state.counters["bytes_per_present"] =
        static_cast<double>(pty.bytes() - before) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_PresentUnchangedRedraw)->Unit(benchmark::kMicrosecond);

}  // namespace
