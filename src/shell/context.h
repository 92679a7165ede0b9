// The one context of a run: the platform, the key store, the interface
// state and the few program-wide values. Created once at start; every
// operation works on it and nothing is allocated after start-up.
#pragma once

#include "platform/platform.h"
#include "store/key_store.h"

namespace hs {

enum InputStatus { kEditing = 0, kAccepted = 1, kCancelled = 2 };

constexpr int kDefaultCodewordMax = 12;
constexpr const char* kBuiltinDefaultCodeword = "hopper";

class FileLayer;

// Room for the largest data file the program writes.
constexpr size_t kDataFileImageMax = 64 * 1024;

// What the data file in use holds as far as the program knows: the image it
// last read or wrote. Unsaved changes are told by comparing with it.
struct SavedImage {
    char bytes[kDataFileImageMax];
    size_t length = 0;
    bool valid = false;
};

struct Context {
    explicit Context(Platform& p)
        : platform(p), console(p.console()), keyboard(p.keyboard()), drives(p.drives()) {}

    Platform& platform;
    Console& console;
    Keyboard& keyboard;
    Drives& drives;

    KeyStore store{};
    InterfaceState state{};
    InputStatus input_status = kEditing;
    // The text that stands for an empty codeword entry.
    char default_codeword[kDefaultCodewordMax + 1] = "hopper";
    // The file layer the data file is read and written through; null means
    // the real one.
    FileLayer* files = nullptr;
    // Called by the key reader after every key, once the information window
    // is current and empty; for checks in tests and fuzzing.
    void (*key_observer)(Context&) = nullptr;
    SavedImage saved;
    // Scratch for one file image being written or compared.
    char image[kDataFileImageMax];
};

}  // namespace hs
