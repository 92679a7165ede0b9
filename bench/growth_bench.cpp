// The data file reader on files far larger than any data file: 1, 10 and
// 100 MB of 902 long lines of junk. The reader keeps the first characters
// of each line in fixed buffers and makes one pass over the file, so its
// time per MB and its peak memory should stay flat as the file grows.
// Each size is read in a fresh child process, whose VmHWM is taken before
// and after the reads.
//
//   growth_bench [--reads N] [--dir DIR]
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "bench_context.h"
#include "data_gen.h"
#include "pty_session.h"
#include "stats.h"
#include "store/data_file.h"

namespace {

long vm_hwm_kib() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::strtol(line + 6, nullptr, 10);
    std::fclose(f);
    return kib;
}

struct Figures {
    double median_us = 0, min_us = 0;
    int reads = 0;
    long hwm_before = 0, hwm_after = 0;
    int ok = 0;
};

// In the child: reads the file `reads` times and reports through fd.
void measure_in_child(const std::string& dir, int reads, int fd) {
    Figures fig;
    bench::BenchContext run;
    // The bench's own buffers are all in memory before the first figure.
    constexpr size_t kMaxReads = 4000;
    std::vector<double> times(kMaxReads, 1.0);
    times.clear();
    if (run.open(dir)) {
        fig.hwm_before = vm_hwm_kib();
        try {
            // One read first, unmeasured: it brings the clock up to speed.
            hs::load_data_file(*run.ctx);
            // At least `reads` reads and at least a quarter of a second, so
            // that the small files are timed over enough reads too.
            const double start = bench::now_us();
            for (int i = 0;
                 (i < reads || bench::now_us() - start < 250000) && times.size() < kMaxReads; ++i) {
                const double t0 = bench::now_us();
                hs::load_data_file(*run.ctx);
                times.push_back(bench::now_us() - t0);
            }
            fig.ok = 1;
        } catch (...) {
        }
        fig.hwm_after = vm_hwm_kib();
    }
    const bench::Summary s = bench::summarize(times);
    fig.median_us = s.median;
    fig.min_us = s.min;
    fig.reads = static_cast<int>(times.size());
    if (write(fd, &fig, sizeof fig) != sizeof fig) _exit(1);
    _exit(0);
}

Figures measure(const std::string& dir, int reads) {
    Figures fig;
    int p[2];
    if (pipe(p) != 0) return fig;
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(p[0]);
        measure_in_child(dir, reads, p[1]);
    }
    close(p[1]);
    if (read(p[0], &fig, sizeof fig) != sizeof fig) fig.ok = 0;
    close(p[0]);
    waitpid(pid, nullptr, 0);
    return fig;
}

}  // namespace

int main(int argc, char** argv) {
    int reads = 15;
    std::string base = "/tmp";
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--reads") == 0) reads = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dir") == 0) base = argv[i + 1];
    }
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string tmpl = base + "/hs-growth-XXXXXX";
    std::vector<char> t(tmpl.begin(), tmpl.end());
    t.push_back('\0');
    if (!mkdtemp(t.data())) return 2;
    const std::string dir = t.data();
    const std::string path = dir + "/hopper.dat";

    std::printf(
        "data file reader growth: load_data_file, page cache warm, each size in a fresh\n"
        "process, one unmeasured read, then at least %d reads and 0.25 s\n",
        reads);
    std::printf("%-22s %10s %6s %10s %10s %8s %8s %12s %10s\n", "file", "bytes", "reads",
                "median ms", "min ms", "ms/MB", "min/MB", "VmHWM before", "after KiB");
    struct Size {
        const char* label;
        size_t bytes;
    };
    const Size sizes[] = {{"full file, 902 lines", 0},
                          {"1 MB junk", 1u << 20},
                          {"10 MB junk", 10u << 20},
                          {"100 MB junk", 100u << 20}};
    for (const Size& size : sizes) {
        const bool ok = size.bytes == 0 ? bench::write_full_data_file(path)
                                        : bench::write_junk_data_file(path, size.bytes, 902);
        if (!ok) {
            std::printf("%-22s could not be written\n", size.label);
            continue;
        }
        FILE* f = std::fopen(path.c_str(), "rb");
        std::fseek(f, 0, SEEK_END);
        const long bytes = std::ftell(f);
        std::fclose(f);
        const Figures fig = measure(dir, reads);
        if (!fig.ok) {
            std::printf("%-22s the reader failed\n", size.label);
            continue;
        }
        const double mb = static_cast<double>(bytes) / (1 << 20);
        std::printf("%-22s %10ld %6d %10.3f %10.3f %8.3f %8.3f %12ld %10ld\n", size.label, bytes,
                    fig.reads, fig.median_us / 1000, fig.min_us / 1000, fig.median_us / 1000 / mb,
                    fig.min_us / 1000 / mb, fig.hwm_before, fig.hwm_after);
    }
    unlink(path.c_str());
    rmdir(dir.c_str());
    return 0;
}
