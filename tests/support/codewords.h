// Test support: a codeword's stored form for the lock tests. Every yescrypt
// digest costs tens of milliseconds, so the tests that need a stored
// codeword take this one, made once with the system's crypt, instead of
// making their own.
#pragma once

namespace hs::test {

// The yescrypt digest of "secret".
inline constexpr char kSecretDigest[] =
    "$y$j9T$7NWWm.G07rUBQFYktDCk90$o.RGxdVtySbCXlZkZeelu/..e6M0xrkLE2gQKn/brz0";

}  // namespace hs::test
