#include "support/session.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/cp437.h"
#include "shell/program.h"

namespace hs::test {

TempDir::TempDir() {
    char pattern[] = "/tmp/hs-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::vector<std::string> file_names(const std::string& directory) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(directory))
        names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

namespace {

// The tests' own encoder, apart from the program's encode_utf8: the texts
// that expected screens are built from must not share a fault with the
// output they are compared with.
void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

std::string glyphs(const std::string& cp437) {
    std::string out;
    for (const char byte : cp437) append_utf8(out, cp437_glyph(static_cast<uint8_t>(byte)));
    return out;
}

std::string row_text(const Console& console, int row) {
    int last = kScreenCols;
    while (last > 0 && cp437_glyph(console.cell(row, last).ch) == U' ') --last;
    std::string out;
    for (int c = 1; c <= last; ++c) append_utf8(out, cp437_glyph(console.cell(row, c).ch));
    return out + "\n";
}

std::string screen_text(const Console& console) {
    std::string out;
    for (int r = 1; r <= kScreenRows; ++r) out += row_text(console, r);
    return out;
}

std::string row_colours(const Console& console, int row) {
    std::string out;
    int c = 1;
    while (c <= kScreenCols) {
        const uint8_t attr = console.cell(row, c).attr;
        int n = 0;
        while (c <= kScreenCols && console.cell(row, c).attr == attr) ++n, ++c;
        char run[16];
        std::snprintf(run, sizeof run, "%s%X%Xx%d", out.empty() ? "" : " ", attr_background(attr),
                      attr_text(attr), n);
        out += run;
    }
    return out;
}

DataFileBuilder::DataFileBuilder() : lines_(902) {
    lines_[0] = "0\t";
    lines_[901] = "7\t0\t0\t7";
}

DataFileBuilder& DataFileBuilder::header(const std::string& line) {
    lines_[0] = line;
    return *this;
}

DataFileBuilder& DataFileBuilder::description(int page, int key, const std::string& text) {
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

Session::Session()
    : backend_(std::make_unique<ScriptedBackend>()),
      platform_(std::make_unique<Platform>(*backend_)),
      ctx_(std::make_unique<Context>(*platform_)) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) start_dir_ = cwd;
    ctx_->drives.map_drive('C', drive_.path().c_str());
    ctx_->drives.choose_start_drive(drive_.path().c_str());
}

Session::~Session() {
    if (!start_dir_.empty() && chdir(start_dir_.c_str()) != 0) perror("chdir");
}

void Session::write_data_file(const std::string& bytes, const std::string& name) {
    write_file(drive_.file(name), bytes);
}

std::string Session::data_file(const std::string& name) const {
    return read_file(drive_.file(name));
}

void Session::on_wait(void* self, const Console& console) {
    auto* s = static_cast<Session*>(self);
    if (s->keep_screens_) s->screens_.push_back(screen_text(console));
}

void Session::run(const std::string& keys, const char* argument) {
    if (!backend_->push_keys(keys.c_str())) ADD_FAILURE() << "bad key script: " << keys;
    backend_->set_wait_hook(&Session::on_wait, this);
    try {
        run_program(*ctx_, argument);
    } catch (const ProgramEnded& e) {
        ended_ = true;
        status_ = e.status;
    } catch (const KeysExhausted&) {
        ended_ = false;
    }
}

}  // namespace hs::test
