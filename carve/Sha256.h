#pragma once
// The SHA-256 of bytes fed in pieces, as they pass by, through Nettle: a
// small library whose loading costs a call on a small file almost nothing.
#include <nettle/sha2.h>

#include <cstddef>
#include <string>

class TSha256 {
public:
    TSha256();

    void Update(const void* data, size_t count);
    // The digest in 64 lower-case hex digits; feeding starts anew after it.
    std::string Final();

private:
    sha256_ctx FContext;
};
