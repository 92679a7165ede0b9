// Test support: data files built line by line, for the tests to start the
// program on and to compare what it writes with.
#pragma once

#include <string>
#include <vector>

namespace hs::test {

// A data file of 902 lines with every text empty, the lock free and the
// default colours; its texts can be set before bytes() gives the file.
class DataFileBuilder {
  public:
    DataFileBuilder();
    DataFileBuilder& header(const std::string& line);  // line 1 without its line end
    DataFileBuilder& description(int page, int key, const std::string& text);
    DataFileBuilder& contents(int page, int key, const std::string& text);
    DataFileBuilder& colours(const std::string& line);  // the last line
    std::string bytes() const;

  private:
    std::vector<std::string> lines_;
};

}  // namespace hs::test
