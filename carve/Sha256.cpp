#include "Sha256.h"

#include "CarveError.h"

#include <openssl/evp.h>

namespace {
void Check(int ok)
{
    // libcrypto fails here only without memory.
    if (!ok) throw TCarveError("SHA-256 fehlgeschlagen");
}
} // namespace

TSha256::TSha256() : FContext(EVP_MD_CTX_new())
{
    Check(FContext != nullptr);
    Check(EVP_DigestInit_ex(FContext, EVP_sha256(), nullptr));
}

TSha256::~TSha256()
{
    EVP_MD_CTX_free(FContext);
}

void TSha256::Update(const void* data, size_t count)
{
    Check(EVP_DigestUpdate(FContext, data, count));
}

std::string TSha256::Final()
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    Check(EVP_DigestFinal_ex(FContext, digest, &size));
    Check(EVP_DigestInit_ex(FContext, EVP_sha256(), nullptr));
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < size; ++i) hex += {digits[digest[i] >> 4], digits[digest[i] & 15]};
    return hex;
}
