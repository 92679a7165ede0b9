// In-process micro-benchmarks of the program's own steps: reading and
// writing the full 902-line data file, the full redraw into the cell
// model, and (when the terminal backend offers a way) copying the model to
// a terminal.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "bench_context.h"
#include "data_gen.h"
#include "screen/main_screen.h"
#include "store/data_file.h"

namespace {

// A drive directory holding a full data file, removed at exit.
struct Drive {
    std::string dir;
    int64_t file_bytes = 0;
    Drive() {
        char t[] = "/tmp/hs-core-bench-XXXXXX";
        if (mkdtemp(t)) dir = t;
        const std::string path = dir + "/hopper.dat";
        bench::write_full_data_file(path);
        struct stat st;
        if (stat(path.c_str(), &st) == 0) file_bytes = st.st_size;
    }
    ~Drive() {
        unlink((dir + "/hopper.dat").c_str());
        rmdir(dir.c_str());
    }
};

Drive& drive() {
    static Drive d;
    return d;
}

void BM_LoadDataFile(benchmark::State& state) {
    bench::BenchContext run;
    if (!run.open(drive().dir)) return state.SkipWithError("drive C could not be mapped");
    for (auto _ : state) {
        hs::load_data_file(*run.ctx);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * drive().file_bytes);
}
BENCHMARK(BM_LoadDataFile);

// The save replaces the file atomically: a temporary file, fsync, rename and
// a sync of the directory. The fsync calls are most of its time.
void BM_SaveDataFile(benchmark::State& state) {
    bench::BenchContext run;
    if (!run.open(drive().dir)) return state.SkipWithError("drive C could not be mapped");
    hs::load_data_file(*run.ctx);
    for (auto _ : state) hs::save_data_file(*run.ctx);
}
BENCHMARK(BM_SaveDataFile)->Unit(benchmark::kMicrosecond);

void BM_RedrawScreen(benchmark::State& state) {
    bench::BenchContext run;
    if (!run.open(drive().dir)) return state.SkipWithError("drive C could not be mapped");
    hs::load_data_file(*run.ctx);
    for (auto _ : state) {
        hs::redraw_screen(run.ctx->console, run.ctx->store, run.ctx->state);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RedrawScreen);

}  // namespace

BENCHMARK_MAIN();
