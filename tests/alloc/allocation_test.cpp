// Counts heap allocations while the program runs a long scripted session:
// after start-up, the key loop and every operation must allocate nothing.
// This binary replaces malloc and friends with counting wrappers, so it is
// built apart from the other tests and never under the sanitizers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "support/data_file_builder.h"
#include "support/files.h"
#include "support/session.h"

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);
}

namespace {
std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
void note() {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1);
        // HS_ALLOCATION_TRAP=1 stops at the first one, for a debugger.
        if (std::getenv("HS_ALLOCATION_TRAP")) __builtin_trap();
    }
}
}  // namespace

extern "C" {
void* malloc(size_t n) {
    note();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t m) {
    note();
    return __libc_calloc(n, m);
}
void* realloc(void* p, size_t n) {
    note();
    return __libc_realloc(p, n);
}
void free(void* p) {
    __libc_free(p);
}
}

namespace hs {
namespace {

using test::DataFileBuilder;
using test::Session;

// One round of keys that touches every operation of the program and ends
// back on the main screen, unlocked, on drive C.
std::string round_of_keys() {
    std::string keys;
    keys += "<Up><PgUp><Down><PgDn><Right><Up><Down><End><Home><Left>";  // pages and panes
    keys += "?;<Enter><Ext:74>";                                         // messages, redraw
    keys += "\\x<F3>\\";                                                 // the blanker
    keys += "[a[<F1>[<F10>";                                             // display
    keys += "]kNEW K<Enter>echo k<Enter>]<F2><Esc><Esc>";                // reprogram
    keys += "=kl=lk=<F1><F3>=<F3><F1>=k<Up>=<F4><Down>=<Esc><Up>";       // move and copy
    keys += "b<Enter>x";                                                 // a parameter, then run
    keys += "bvalue<Esc>";                                               // cancelled
    keys += "bkept<Enter>xb<Up><Down><Up><Enter>x";                      // earlier answers
    keys += "<C-f>list<Enter><C-f><Enter><C-f>none<Enter><C-f>x<Esc>";   // find
    keys += "dx<Left><BS>y<Enter>z<C-Left><Enter>x";                     // three parameters
    keys += "cx";                                                        // runs, then any key
    keys += "<F1><F2><F9>";                                              // directory keys
    keys += "<F10>c<F1>x<F10>";                                          // auto mode
    keys += " <Ins>c<Ins>4";                                             // report, drive
    keys += "/,.x,.y";                                                   // colours
    keys += "+123456";                                                   // help
    keys += "'n<Esc>";                                                   // switch, cancelled
    keys += "'nbak<Enter>'ndat<Enter>";                                  // switch and back
    keys += "-<Enter>]=-x<Enter>-<Enter>";                               // lock, denied, free
    return keys;
}

// The answers go to a file of the drive's, read and replaced after every
// command that was given any.
void keep_answers_on_the_drive(Session& s) {
    std::snprintf(s.ctx().answers.path, sizeof s.ctx().answers.path, "%s",
                  s.drive().file("state/hopscotter/history").c_str());
}

TEST(Allocations, NoneWhileTheKeyLoopRuns) {
    Session s;
    keep_answers_on_the_drive(s);
    const std::string file = DataFileBuilder()
                                 .description(0, 0, "LIST")
                                 .contents(0, 1, "echo $")
                                 .contents(0, 2, "true")
                                 .contents(0, 3, "echo $ $ $")
                                 .contents(0, 36, "\\")
                                 .contents(0, 37, "\\missing")
                                 .contents(0, 44, "..")
                                 .bytes();
    s.write_data_file(file);
    s.write_data_file(file, "hopper.bak");

    while (s.backend().keys_left() < 10000) s.backend().push_keys(round_of_keys().c_str());
    s.backend().push_keys(";");  // the last key goes to the key reader
    // Warm up once: the first use of some library functions sets up state of
    // their own (the locale, the digest's tables).
    {
        Session warm;
        keep_answers_on_the_drive(warm);
        warm.write_data_file(file);
        warm.write_data_file(file, "hopper.bak");
        warm.run(round_of_keys());
    }
    // Counting stops with the last key: running out of keys is the end of
    // the script, thrown as an exception, which allocates.
    static ScriptedBackend* backend = nullptr;
    backend = &s.backend();
    s.ctx().key_observer = [](Context&) { counting = backend->keys_left() > 0; };
    s.run("");
    counting = false;
    EXPECT_FALSE(s.ended());
    EXPECT_GE(s.backend().waits(), 10000u);
    EXPECT_EQ(allocations.load(), 0);
    // The answers went through the file.
    EXPECT_THAT(test::read_file(s.drive().file("state/hopscotter/history")),
                testing::HasSubstr("1\techo $\tkept\n"));
}

}  // namespace
}  // namespace hs
