// The directory the process was started in. Setting up the drives makes
// the start drive's root the working directory, where the program's
// commands run; the command-line tools go back to where the user started,
// so that the file names they are given and the editor they start are the
// user's own.
#pragma once

namespace hs {

class StartDirectory {
  public:
    StartDirectory();  // holds the working directory as it is now
    ~StartDirectory();
    StartDirectory(const StartDirectory&) = delete;
    StartDirectory& operator=(const StartDirectory&) = delete;

    // Makes it the working directory again; false when it cannot be entered.
    bool go_back() const;

  private:
    int fd_;
};

}  // namespace hs
