// The floor: the least a full-screen program on this terminal can do. It
// reads the same data file as the program, puts the terminal in raw mode,
// writes the bytes of the program's first frame (captured by the harness)
// in one write, and answers keys at once: a lone Esc with a short restore
// sequence and the end, any other key with a single cursor move. Whatever
// the program spends beyond these figures is its own.
//
//   floor FRAME_FILE        (the data file is $HOPSCOTTER_DRIVE_C/hopper.dat)
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

char data[1 << 20];
char frame[1 << 20];

ssize_t slurp(const char* path, char* buffer, size_t cap) {
    const int fd = open(path, O_RDONLY);
    if (fd < 0) return -1;
    size_t n = 0;
    for (;;) {
        const ssize_t r = read(fd, buffer + n, cap - n);
        if (r <= 0) break;
        n += static_cast<size_t>(r);
        if (n == cap) break;
    }
    close(fd);
    return static_cast<ssize_t>(n);
}

void write_all(const char* p, size_t n) {
    while (n > 0) {
        const ssize_t r = write(1, p, n);
        if (r <= 0) return;
        p += r;
        n -= static_cast<size_t>(r);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: floor FRAME_FILE\n");
        return 2;
    }
    const char* drive = std::getenv("HOPSCOTTER_DRIVE_C");
    char path[4096];
    std::snprintf(path, sizeof path, "%s/hopper.dat", drive ? drive : ".");
    const ssize_t data_length = slurp(path, data, sizeof data);
    if (data_length < 0) return 255;
    // Touch every byte so that the read cannot be skipped.
    unsigned lines = 0;
    for (ssize_t i = 0; i < data_length; ++i) lines += data[i] == '\n';
    const ssize_t frame_length = slurp(argv[1], frame, sizeof frame);
    if (frame_length < 0 || lines == 0) return 255;

    termios saved, raw;
    tcgetattr(0, &saved);
    raw = saved;
    cfmakeraw(&raw);
    tcsetattr(0, TCSANOW, &raw);
    write_all(frame, static_cast<size_t>(frame_length));

    static const char kRestore[] = "\033[?1049l\033[?25h";
    static const char kMove[] = "\033[1;3H";
    for (;;) {
        char key[64];
        const ssize_t n = read(0, key, sizeof key);
        if (n <= 0) break;
        if (n == 1 && key[0] == 27) {
            write_all(kRestore, sizeof kRestore - 1);
            break;
        }
        write_all(kMove, sizeof kMove - 1);
    }
    tcsetattr(0, TCSANOW, &saved);
    return 0;
}
