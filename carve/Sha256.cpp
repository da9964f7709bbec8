/*
 * Wraps a Nettle hash context that Update feeds piece by piece and Final turns into text.
 */
#include "Sha256.h"

TSha256::TSha256()
{
    sha256_init(&FContext);
}

void TSha256::Update(const void* data, size_t count)
{
    sha256_update(&FContext, count, static_cast<const uint8_t*>(data));
}

std::string TSha256::Final()
{
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&FContext, sizeof digest, digest); // also starts the context anew
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    // The high nibble comes first, so 0x0a becomes "0a".
    for (uint8_t byte : digest) hex += {digits[byte >> 4], digits[byte & 15]};
    return hex;
}
