// SHA-256 of bytes fed in pieces, held against sha256sum of the same file.
#include "BinkMaker.h"
#include "Sha256.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {
// Reads only the 64 hex digits before the file name; the 65th byte stays zero and ends the string.
// A failed start or a short read gives an empty string, which the caller's length check catches.
std::string Sha256sum(const std::string& file)
{
    FILE* pipe = ::popen(("sha256sum " + file).c_str(), "r");
    char digest[65] = {};
    const bool read = pipe && std::fread(digest, 1, 64, pipe) == 64;
    if (pipe) ::pclose(pipe);
    return read ? digest : "";
}
} // namespace

TEST(Sha256Test, MatchesSha256sumInAnyPieces)
{
    TempDir dir;
    TBinkSpec spec;
    spec.Frames = 300; // about 180 KB
    const Bytes data = MakeBink(spec);
    for (const Bytes& bytes : {Bytes{}, Bytes{'a'}, data}) {
        const std::string expected = Sha256sum(dir.Write("v.bin", bytes));
        ASSERT_EQ(expected.size(), 64u);
        // 63 shifts against SHA-256's blocks of 64 bytes, 64 meets them exactly, and 1 << 20 takes
        // the data whole. Empty input never calls Update().
        for (size_t piece : {1, 63, 64, 4096, 1 << 20}) {
            SCOPED_TRACE(std::to_string(bytes.size()) + " bytes in pieces of " + std::to_string(piece));
            TSha256 hash;
            for (size_t at = 0; at < bytes.size(); at += piece)
                hash.Update(bytes.data() + at, std::min(piece, bytes.size() - at));
            EXPECT_EQ(hash.Final(), expected);
        }
    }
    // One object serves video after video.
    TSha256 hash;
    // The second Final() must give the hash of nothing, so the first has to clear the \"x\".
    hash.Update("x", 1);
    hash.Final();
    EXPECT_EQ(hash.Final(), Sha256sum(dir.Write("empty", {})));
}
