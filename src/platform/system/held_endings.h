// A stretch that a signal must not cut in two: a save, and the message that
// says it is done. A signal that would end the program waits until the
// stretch is over and then ends it as it would have, with nothing half
// written.
//
// The full-screen program needs no holding: its handlers only note a signal
// (signals.h), and the backend acts on it once the save is done. The
// commands without the screen keep the signals' own actions; there the
// signals are blocked for the stretch, and the first one that came takes
// its course as soon as it ends.
#pragma once

namespace hs::signals {

class EndingsHeld {
  public:
    EndingsHeld();
    ~EndingsHeld();
    EndingsHeld(const EndingsHeld&) = delete;
    EndingsHeld& operator=(const EndingsHeld&) = delete;
};

}  // namespace hs::signals
