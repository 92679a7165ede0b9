// Paths put together and taken apart: the root keeps one slash, and a path
// that does not fit is refused rather than cut.
#include "platform/files/paths.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

namespace hs {
namespace {

TEST(Paths, JoinAndSplitAreEachOthersReverse) {
    const struct {
        const char* directory;
        const char* name;
        const char* path;
    } cases[] = {
        {"/", "tmp", "/tmp"},
        {"/home/user", "hopper.dat", "/home/user/hopper.dat"},
        {"relative", ".hidden", "relative/.hidden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        char joined[64];
        ASSERT_TRUE(join_path(joined, sizeof joined, c.directory, c.name));
        EXPECT_STREQ(joined, c.path);
        char directory[64];
        const char* name = nullptr;
        ASSERT_TRUE(split_path(c.path, directory, sizeof directory, &name));
        EXPECT_STREQ(directory, c.directory);
        EXPECT_STREQ(name, c.name);
    }
}

TEST(Paths, WhatDoesNotFitIsRefused) {
    char out[12];
    EXPECT_TRUE(join_path(out, sizeof out, "/abc", "123456"));  // 11 bytes and the end
    errno = 0;
    EXPECT_FALSE(join_path(out, sizeof out, "/abc", "1234567"));
    EXPECT_EQ(errno, ENAMETOOLONG);
    const char* name = nullptr;
    EXPECT_FALSE(split_path("/abc/1234567", out, sizeof out, &name));
    EXPECT_FALSE(split_path("no-slash", out, sizeof out, &name));
}

}  // namespace
}  // namespace hs
