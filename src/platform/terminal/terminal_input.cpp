#include "platform/terminal/terminal_input.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/system/monotonic_clock.h"
#include "platform/terminal/mouse_report.h"

namespace hs {

TerminalInput::TerminalInput(Owner& owner) : owner_(owner), start_(monotonic_now()) {}

void TerminalInput::start(const Config& config) {
    config_ = config;
    decoder_.set_mouse_reports(config.mouse);
    input_len_ = 0;
    gone_ = false;
}

int32_t TerminalInput::now_ms() const {
    return ms_since(start_);
}

bool TerminalInput::wait_input(int timeout_ms) {
    // poll passes over a negative descriptor: without a wake descriptor the
    // second entry waits for nothing.
    struct pollfd fds[2] = {{config_.fd, POLLIN, 0}, {config_.wake_fd, POLLIN, 0}};
    const int n = poll(fds, 2, timeout_ms);
    if (n < 0) {
        if (errno == EINTR) owner_.answer_signals();
        return false;
    }
    if (fds[1].revents) owner_.answer_signals();
    // A closed descriptor would be reported at once, every time: the
    // terminal is as gone as at the end of its input.
    if (fds[0].revents & POLLNVAL) {
        gone_ = true;
        return false;
    }
    return (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0;
}

bool TerminalInput::read_input() {
    if (input_len_ >= sizeof input_) return false;
    const ssize_t n = read(config_.fd, input_ + input_len_, sizeof input_ - input_len_);
    if (n > 0) {
        input_len_ += static_cast<size_t>(n);
        ++reads_;
        return true;
    }
    // The end of input, or an input error, means the terminal is gone; a
    // read cut short by a signal, or one that finds nothing after all, is
    // tried again.
    if (n == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) gone_ = true;
    return false;
}

bool TerminalInput::more_input_within(int ms) {
    const int32_t deadline =
        static_cast<int32_t>(static_cast<uint32_t>(now_ms()) + static_cast<uint32_t>(ms));
    for (;;) {
        const int32_t left = ms_left(deadline, now_ms());
        if (left <= 0 || gone_) return false;
        if (wait_input(left) && read_input()) return true;
    }
}

bool TerminalInput::next_input(DecodeResult& out) {
    for (;;) {
        if (gone_) return false;
        if (input_len_ == 0) {
            if (feed_.in_paste() && !more_input_within(config_.paste_silence_ms)) {
                if (gone_) return false;
                out = DecodeResult{};
                out.report = TerminalReport::kPasteEnd;
                return true;
            }
            if (!feed_.in_paste() && wait_input(-1)) read_input();
            continue;
        }
        auto decode = [&](bool final) {
            return feed_.in_paste() ? decoder_.decode_paste(input_, input_len_, final)
                                    : decoder_.decode(input_, input_len_, final);
        };
        DecodeResult r = decode(false);
        if (r.need_more && input_len_ < sizeof input_) {
            // Wait a little for the rest of a sequence; when nothing more
            // comes, what is there is decided (a lone Esc is the Esc key).
            const int wait_ms = feed_.in_paste()   ? config_.paste_silence_ms
                                : r.report_pending ? config_.report_wait_ms
                                                   : config_.escape_delay_ms;
            if (more_input_within(wait_ms)) continue;
            if (gone_) return false;
            r = decode(true);
        }
        size_t used = r.consumed > 0 ? r.consumed : 1;
        if (used > input_len_) used = input_len_;
        std::memmove(input_, input_ + used, input_len_ - used);
        input_len_ -= used;
        out = r;
        return true;
    }
}

bool TerminalInput::next_key(const KeyWait& wait, Keystroke& key) {
    if (feed_.owed(wait, key)) return true;
    for (;;) {
        DecodeResult r;
        if (!next_input(r)) return false;
        InputEvent event;
        if (input_event(r, event) && !repeats_wheel_notch(event) && feed_.take(event, wait, key))
            return true;
    }
}

bool TerminalInput::repeats_wheel_notch(const InputEvent& event) {
    const bool wheel = event.kind == InputEvent::kMouse && event.mouse.action != MouseEvent::kClick;
    const bool repeat =
        wheel && wheel_taken_ && wheel_action_ == event.mouse.action && wheel_read_ == reads_;
    wheel_taken_ = wheel;
    wheel_action_ = event.mouse.action;
    wheel_read_ = reads_;
    return repeat;
}

bool TerminalInput::input_event(const DecodeResult& r, InputEvent& event) {
    if (r.have_key) {
        event.kind = InputEvent::kKey;
        event.key = r.key;
        return true;
    }
    switch (r.report) {
        case TerminalReport::kPasteStart:
            event.kind = InputEvent::kPasteStart;
            return true;
        case TerminalReport::kPasteEnd:
            event.kind = InputEvent::kPasteEnd;
            return true;
        case TerminalReport::kMouse:
            // Reports the program did not ask for (the mouse is off) are not
            // the user's doing.
            if (!config_.mouse) return false;
            event.kind = InputEvent::kMouse;
            return mouse_event_of(r.mouse, owner_.rows_showing_console(), event.mouse);
        case TerminalReport::kKeyboardFlags:
            if (!keyboard_protocol_) {
                keyboard_protocol_ = true;
                owner_.keyboard_protocol_answered();
            }
            return false;
        default:  // the device attributes, which end the answers, or nothing at all
            return false;
    }
}

}  // namespace hs
