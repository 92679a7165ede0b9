/*
 * Keeps a data file as 902 strings, one a line, and joins them on demand; the setters overwrite a
 * line by its index and return the builder, so calls chain.
 */
#include "support/data_file_builder.h"

namespace hs::test {

DataFileBuilder::DataFileBuilder() : lines_(902) {
    lines_[0] = "0\t";
    lines_[901] = "7\t0\t0\t7";
}

DataFileBuilder& DataFileBuilder::header(const std::string& line) {
    lines_[0] = line;
    return *this;
}

DataFileBuilder& DataFileBuilder::description(int page, int key, const std::string& text) {
    // Each page has 45 lines, so page 2, key 3 is lines_[94]; contents follow from 451, after ten
    // pages.
    lines_[1 + 45 * page + key] = text;
    return *this;
}

DataFileBuilder& DataFileBuilder::contents(int page, int key, const std::string& text) {
    lines_[451 + 45 * page + key] = text;
    return *this;
}

DataFileBuilder& DataFileBuilder::colours(const std::string& line) {
    lines_[901] = line;
    return *this;
}

std::string DataFileBuilder::bytes() const {
    std::string out;
    for (size_t i = 0; i < lines_.size(); ++i) {
        out += lines_[i];
        if (i + 1 < lines_.size()) out += "\r\n";
    }
    return out;
}

}  // namespace hs::test
