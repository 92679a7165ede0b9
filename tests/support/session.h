// Test support: a whole program run through the scripted backend on a
// temporary drive, and readable views of the screen model.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/console.h"
#include "platform/scripted_backend.h"
#include "store/context.h"

namespace hs::test {

// A temporary directory, removed with everything in it at the end.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& bytes);

// The names of the entries of a directory, sorted.
std::vector<std::string> file_names(const std::string& directory);

// Every byte as the code page 437 glyph it shows, control bytes included,
// in UTF-8.
std::string glyphs(const std::string& cp437);

// The 25 rows of the screen, glyphs as UTF-8, trailing blanks removed, each
// row ending in '\n'.
std::string screen_text(const Console& console);
// One row (1-25) the same way.
std::string row_text(const Console& console, int row);
// The colours of one row as runs: "70x18 07x62" is 18 cells of background 7
// with text colour 0, then 62 cells of background 0 with text colour 7.
std::string row_colours(const Console& console, int row);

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

// Runs the program on drive C, a temporary directory holding the data file.
class Session {
  public:
    Session();
    ~Session();

    void write_data_file(const std::string& bytes, const std::string& name = "hopper.dat");
    std::string data_file(const std::string& name = "hopper.dat") const;

    // Starts the program with the keys queued (see ScriptedBackend::push_keys)
    // and runs until it ends or asks for a key past the last one.
    void run(const std::string& keys, const char* argument = nullptr);
    // Keeps the screen at every wait for a key, for screens().
    void keep_screens(bool keep) { keep_screens_ = keep; }

    bool ended() const { return ended_; }
    int status() const { return status_; }
    std::string screen() const { return screen_text(ctx().console); }
    std::string row(int r) const { return row_text(ctx().console, r); }
    const std::vector<std::string>& screens() const { return screens_; }

    ScriptedBackend& backend() { return *backend_; }
    Context& ctx() { return *ctx_; }
    const Context& ctx() const { return *ctx_; }
    const TempDir& drive() const { return drive_; }

  private:
    static void on_wait(void* self, const Console& console);
    TempDir drive_;
    std::unique_ptr<ScriptedBackend> backend_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<Context> ctx_;
    std::string start_dir_;
    bool ended_ = false;
    int status_ = -1;
    bool keep_screens_ = false;
    std::vector<std::string> screens_;
};

}  // namespace hs::test
