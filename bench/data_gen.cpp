/*
 * Writes the data files the benchmarks read: a regular one with every key named, and one of seeded
 * random bytes that can be made as large as needed.
 */
#include "data_gen.h"

#include <cstdio>
#include <random>
#include <vector>

namespace bench {

bool write_full_data_file(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    static const char* kWords[] = {"Edit",  "Build",   "Backup",  "Mail",  "Compile", "Archive",
                                   "Print", "Sources", "Reports", "Games", "Tools",   "Notes"};
    std::fputs("0\t\r\n", f);
    for (int page = 0; page < 10; ++page)
        for (int key = 0; key < 45; ++key) {
            // Successive pages start seven words apart, so a key's word changes with the page: key
            // 0 takes word 0 on page 0, word 7 on page 1 and word 2 on page 2.
            const char* word = kWords[(page * 7 + key) % 12];
            if (key < 36)
                std::fprintf(f, "%s %c p%d\r\n", word, key < 26 ? 'A' + key : '0' + key - 26, page);
            else
                std::fprintf(f, "%s dir F%d/%d\r\n", word, key - 35, page);
        }
    for (int page = 0; page < 10; ++page)
        for (int key = 0; key < 45; ++key) {
            if (key < 36)
                std::fprintf(f, "echo running key %d of page %d with $ here\r\n", key, page);
            else
                std::fprintf(f, "\\work\\projects\\page%d\\dir%d\r\n", page, key - 35);
        }
    std::fputs("7\t0\t0\t7", f);
    return std::fclose(f) == 0;
}

bool write_junk_data_file(const std::string& path, size_t total_bytes, unsigned seed) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    std::mt19937 rng(seed);
    // Each line's CR LF comes on top of this: 902,000 bytes give 1,000 junk bytes a line, written
    // as 1,002.
    const size_t line = total_bytes / 902;
    std::vector<unsigned char> buf(line + 2);
    std::fputs("0\t\r\n", f);
    for (int i = 0; i < 900; ++i) {
        for (size_t j = 0; j < line; ++j) {
            unsigned char c = static_cast<unsigned char>(rng());
            // A random line end would split the line and break the count of 902.
            if (c == '\r' || c == '\n' || c == 26) c = 'x';
            buf[j] = c;
        }
        buf[line] = '\r';
        buf[line + 1] = '\n';
        if (std::fwrite(buf.data(), 1, buf.size(), f) != buf.size()) {
            std::fclose(f);
            return false;
        }
    }
    std::fputs("7\t0\t0\t7", f);
    // fclose flushes what is still buffered, so a failure in that last write also gives false.
    return std::fclose(f) == 0;
}

}  // namespace bench
