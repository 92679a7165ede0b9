/*
 * Keeps a table of things that are not regular files, each with a function that makes one at a
 * given path and tells whether that worked. The table is built on the first call of not_files()
 * and shared by later ones.
 */
#include "support/not_files.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

namespace hs::test {

namespace {

bool make_socket(const std::string& path) {
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
    // The extra byte is the terminating zero, for which the size check left room: with the 108
    // bytes Linux gives sun_path, a path may have 107 characters.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const bool made = bind(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) == 0;
    // The socket's entry in the directory outlives the descriptor.
    close(fd);
    return made;
}

}  // namespace

const std::vector<NotAFile>& not_files() {
    static const std::vector<NotAFile> files = {
        {"directory", "dir", "Is a directory",
         [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }},
        {"fifo", "ffo", "Not a regular file",
         [](const std::string& p) { return mkfifo(p.c_str(), 0644) == 0; }},
        {"fifo_through_a_link", "lnk", "Not a regular file",
         [](const std::string& p) {
             // The FIFO stands beside its link, so this case leaves two entries in the directory.
             const std::string fifo = p + ".fifo";
             return mkfifo(fifo.c_str(), 0644) == 0 && symlink(fifo.c_str(), p.c_str()) == 0;
         }},
        {"dev_zero_through_a_link", "zro", "Not a regular file",
         [](const std::string& p) { return symlink("/dev/zero", p.c_str()) == 0; }},
        {"dev_tty_through_a_link", "tty", "Not a regular file",
         [](const std::string& p) { return symlink("/dev/tty", p.c_str()) == 0; }},
        {"socket", "sok", "Not a regular file", make_socket},
    };
    return files;
}

}  // namespace hs::test
