// Drives A to Z mapped onto host directories, each with its own current
// directory, and DOS paths resolved onto them. The process's working
// directory always follows the current drive's current directory, so that
// commands run where the user has moved.
#pragma once

#include <cstddef>

namespace hs {

constexpr size_t kHostPathMax = 4096;
constexpr size_t kDosPathMax = 260;

class Drives {
  public:
    Drives();

    // Maps drives from HOPSCOTTER_DRIVE_<L>; with none set, C is $HOME.
    // Picks the start drive from the process's working directory. False,
    // with a one-line reason in error, when a setting names no absolute
    // path or no drive at all can be used.
    bool configure_from_environment(char* error, size_t error_cap);

    // Maps one drive (letter A-Z) onto an absolute host directory, kept in
    // its logical form (links stay as written). The directory need not be
    // there: the drive then fails each time it is used. False when the
    // letter or the path cannot be mapped (not absolute, too long).
    bool map_drive(char letter, const char* host_directory);
    void unmap_all();
    // The start drive, among the drives whose root can be entered: the one
    // whose root holds the host directory (the deepest root wins), else C,
    // else the lowest letter. None (-1) when no drive can be entered.
    void choose_start_drive(const char* host_directory);

    int current_drive() const { return current_; }  // 0 for A .. 25 for Z; -1 when none
    bool is_mapped(int drive) const;

    // DOS directory operations. Each failing call sets last_reason().
    bool change_directory(const char* dos_path);
    bool get_current_directory(char* buffer, size_t capacity);  // the program passes 52
    bool select_drive(int number);                              // 1 for A .. 26 for Z
    const char* last_reason() const { return reason_; }

    // Host path of the current drive's current directory, logical: through
    // the links the user went by, as a shell's PWD after the same cd.
    const char* host_current_directory() const;
    // Host path of a file in the root of the current drive. False when the
    // name does not fit.
    bool host_root_file(const char* name, char* out, size_t out_cap) const;
    // Host path of the current drive's root.
    const char* host_root() const;

  private:
    // Written when the drive is mapped and read only while it is: the 26
    // drives take over 100 KB, and the pages of those never mapped are never
    // touched, so they cost the process no memory.
    struct Drive {
        char root[kHostPathMax];    // logical host directory, no trailing slash ("" for /)
        char current[kDosPathMax];  // path below the root in UTF-8, '/'-separated, as typed
    };
    // Joins a drive's root and a path below it into scratch_.
    const char* host_path(const Drive& drive, const char* below) const;
    // Resolves the path part of a DOS path (after any drive letter) against
    // a drive's current directory into a new path below its root. False,
    // with reason_ set, when a name before ".." is not a directory or the
    // path does not fit.
    bool resolve(const Drive& drive, const char* dos_path, char* below, size_t below_cap);
    // Enters the drive's root for good (at start, where the process may
    // move). Sets reason_ on failure.
    bool root_can_be_entered(int drive);
    // Tries to enter the host directory; leaves the process where it was
    // unless enter_for_good is set. Sets reason_ on failure.
    bool enter(const char* host_directory, bool enter_for_good);
    bool follow_current();
    Drive drives_[26];
    bool mapped_[26] = {};
    int current_ = -1;
    const char* reason_ = "";
    mutable char scratch_[kHostPathMax];
};

}  // namespace hs
