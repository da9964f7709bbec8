#pragma once
// The SHA-256 of bytes fed in pieces, as they pass by, through libcrypto.
#include <cstddef>
#include <string>

struct evp_md_ctx_st;

class TSha256 {
public:
    TSha256();
    ~TSha256();
    TSha256(const TSha256&) = delete;
    TSha256& operator=(const TSha256&) = delete;

    void Update(const void* data, size_t count);
    // The digest in 64 lower-case hex digits; feeding starts anew after it.
    std::string Final();

private:
    evp_md_ctx_st* FContext;
};
