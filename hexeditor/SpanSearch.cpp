/*
 * Finds a byte prefix, letting a callback veto each hit.
 */
#include "SpanSearch.h"

#include "ByteSearch.h"

int FindInSpan(const uint8_t* hay, int starts, const uint8_t* prefix, int prefixLength,
               const std::function<bool(int)>& accept)
{
    for (int k = 0; k < starts; ++k) {
        // Starts 5, prefix 3 and k 2 leave 5 bytes: enough for the last start.
        const long hit = FirstOccurrence(hay + k, (size_t)(starts - k - 1 + prefixLength), prefix, (size_t)prefixLength);
        if (hit < 0) return -1;
        k += (int)hit;
        if (accept(k)) return k;
    }
    return -1;
}
