/*
 * Runs the whole program inside the test process, on a scripted backend and a temporary directory
 * mapped as drive C. Data files are written before run(), which queues the keys, starts the
 * program and turns the exception that stops it into ended_ and status_; the screen is read from
 * the console afterwards.
 */
#include "support/session.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "shell/program.h"

namespace hs::test {

Session::Session()
    : backend_(std::make_unique<ScriptedBackend>()),
      platform_(std::make_unique<Platform>(*backend_)),
      ctx_(std::make_unique<Context>(*platform_)) {
    char cwd[4096];
    if (getcwd(cwd, sizeof cwd)) start_dir_ = cwd;
    ctx_->drives.map_drive('C', drive_.path().c_str());
    ctx_->drives.choose_start_drive(drive_.path().c_str());
}

// The body runs before the members are destroyed, so the process is back in its first directory
// before drive_ goes.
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
        // The argument goes through the command line, which decides its
        // refusal.
        const char* argv[] = {"hopscotter", argument, nullptr};
        run_program(*ctx_, parse_command_line(argument ? 2 : 1, const_cast<char**>(argv)));
    } catch (const ProgramEnded& e) {
        ended_ = true;
        status_ = e.status;
    } catch (const KeysExhausted&) {
        // Here status_ keeps its earlier value, -1 after a first run.
        ended_ = false;
    }
}

}  // namespace hs::test
