// Test support: a whole program run through the scripted backend on a
// temporary drive, the screen read back in the form of support/screen_form.h.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/scripted_backend.h"
#include "store/context.h"
#include "support/files.h"
#include "support/screen_form.h"

namespace hs::test {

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
