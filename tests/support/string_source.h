// Test support: bytes for the data file's reader from a string, handed over
// a few at a time, so that line ends and numbers fall across buffer edges.
#pragma once

#include <algorithm>
#include <cstring>
#include <string>

#include "store/data_file_format.h"

namespace hs::test {

class StringSource : public ByteSource {
  public:
    explicit StringSource(std::string bytes, size_t step = 7)
        : bytes_(std::move(bytes)), step_(step) {}
    ssize_t read_some(char* buffer, size_t size) override {
        const size_t n = std::min({size, step_, bytes_.size() - pos_});
        std::memcpy(buffer, bytes_.data() + pos_, n);
        pos_ += n;
        return static_cast<ssize_t>(n);
    }

  private:
    std::string bytes_;
    size_t step_;
    size_t pos_ = 0;
};

}  // namespace hs::test
