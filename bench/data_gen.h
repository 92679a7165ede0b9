// Data files for the benchmarks: a full 902-line file like the one a user
// keeps, and files of any size made of long lines of junk for the reader's
// growth figures.
#pragma once

#include <cstddef>
#include <string>

namespace bench {

// 902 CR LF lines: header "0\t", 450 descriptions (every key named, so a
// page turn changes every description), 450 contents, the colour line
// "7\t0\t0\t7" without a line end. False when it cannot be written.
bool write_full_data_file(const std::string& path);

// A file of about total_bytes: the header line, 900 lines of
// total_bytes/902 junk bytes each (any byte but line ends and 26, NUL bytes
// included, so the reader goes through all of it), then the colour line.
bool write_junk_data_file(const std::string& path, size_t total_bytes, unsigned seed);

}  // namespace bench
