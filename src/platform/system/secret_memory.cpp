#include "platform/system/secret_memory.h"

#include <string.h>  // explicit_bzero
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace hs {

namespace {

int held = 0;
int dumpable_before = 1;

}  // namespace

SecretBuffer::SecretBuffer() : bytes_(fallback_) {
    explicit_bzero(fallback_, sizeof fallback_);
    const long page = sysconf(_SC_PAGESIZE);
    const size_t length = page > 0 ? static_cast<size_t>(page) : 4096;
    void* mapped =
        mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) return;
    madvise(mapped, length, MADV_DONTDUMP);
    mlock(mapped, length);  // where the limit allows; else it may be swapped
    bytes_ = static_cast<char*>(mapped);
    mapped_ = length;
}

SecretBuffer::~SecretBuffer() {
    explicit_bzero(bytes_, kSize);
    if (mapped_) munmap(bytes_, mapped_);
}

SecretsHeld::SecretsHeld() {
    if (held++ > 0) return;
    dumpable_before = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
    prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
}

SecretsHeld::~SecretsHeld() {
    if (--held > 0) return;
    if (dumpable_before == 1) prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
}

}  // namespace hs
