#include "ByteSearch.h"

#include <cstring>

namespace {
using TByteVector = uint8_t __attribute__((vector_size(32)));
using TWordVector = uint64_t __attribute__((vector_size(32)));
constexpr size_t Step = 128; // positions tested per step
} // namespace

// The needle's first and last bytes are compared at many positions per step,
// which leaves few candidates to check in full; memmem and a memchr loop on
// one byte are both slower than a plain read of the file on random data.
__attribute__((target_clones("avx2", "default")))
long FirstOccurrence(const uint8_t* hay, size_t n, const uint8_t* needle, size_t m)
{
    if (m == 1) {
        const void* hit = std::memchr(hay, needle[0], n);
        return hit ? static_cast<const uint8_t*>(hit) - hay : -1;
    }
    TByteVector first, last;
    for (int k = 0; k < 32; ++k) {
        first[k] = needle[0];
        last[k] = needle[m - 1];
    }
    size_t i = 0;
    for (; i + m - 1 + Step <= n; i += Step) {
        TByteVector any = {};
        for (size_t k = i; k < i + Step; k += sizeof(TByteVector)) {
            TByteVector head, tail;
            std::memcpy(&head, hay + k, sizeof head);
            std::memcpy(&tail, hay + k + m - 1, sizeof tail);
            any |= (TByteVector)((head == first) & (tail == last));
        }
        const TWordVector words = (TWordVector)any;
        if ((words[0] | words[1] | words[2] | words[3]) == 0) continue;
        for (size_t j = i; j < i + Step; ++j)
            if (hay[j] == needle[0] && std::memcmp(hay + j, needle, m) == 0) return (long)j;
    }
    for (; i + m <= n; ++i)
        if (hay[i] == needle[0] && std::memcmp(hay + i, needle, m) == 0) return (long)i;
    return -1;
}
