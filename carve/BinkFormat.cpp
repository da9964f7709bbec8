/*
 * Searches for the three-letter marks only and leaves the revision letter after them, like the
 * rest of the header, to ReadBinkHeader.
 */
#include "BinkFormat.h"

#include "BinkHeader.h"

const std::vector<std::string>& TBinkFormat::Signatures() const
{
    static const std::vector<std::string> signatures = {"BIK", "KB2"};
    return signatures;
}

TVideoHeader TBinkFormat::Check(const TByteReader& source, int64_t offset, THeaderDetail detail) const
{
    return ReadBinkHeader(source, offset, detail);
}
