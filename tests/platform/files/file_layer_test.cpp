// The file layer's atomic replace when the directory cannot be flushed
// after the rename.
#include "platform/files/file_layer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/files.h"

namespace hs {
namespace {

// The real layer, but the directory's flush fails with the error given.
class FailingDirectoryFlush : public FileLayer {
  public:
    explicit FailingDirectoryFlush(int error) : error_(error) {}
    int sync_directory(const char* path) override {
        if (error_ == 0) return FileLayer::sync_directory(path);
        errno = error_;
        return -1;
    }

  private:
    int error_;
};

// A flush that fails says the new name may not last: the save fails with
// its reason, though the new file is in place. A directory that cannot be
// asked (no read permission) or a file system that cannot flush one is as
// good as it gets. No temporary file is left either way.
TEST(ReplaceFile, ADirectoryThatCannotBeFlushedFailsTheSaveWithItsReason) {
    const struct {
        const char* what;
        int error;
        bool saved;
    } cases[] = {
        {"flushed", 0, true},
        {"an input/output error", EIO, false},
        {"no room", ENOSPC, false},
        {"cannot be read", EACCES, true},
        {"cannot be flushed", EINVAL, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.file("hopper.dat");
        test::write_file(path, "old");
        FailingDirectoryFlush files(c.error);
        SaveOutcome outcome;
        EXPECT_EQ(files.replace_file(path.c_str(), "new", 3, 0644, nullptr, &outcome), c.saved);
        EXPECT_EQ(outcome.error, c.saved ? 0 : c.error);
        EXPECT_EQ(outcome.renamed, !c.saved);
        EXPECT_EQ(outcome.written.known, c.saved);
        EXPECT_EQ(test::read_file(path), "new");
        EXPECT_EQ(test::file_names(dir.path()), std::vector<std::string>{"hopper.dat"});
    }
}

}  // namespace
}  // namespace hs
