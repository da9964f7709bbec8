// The viewer's list of videos against the exact cut's: the same videos and
// skipped candidates, with signatures that lie inside their video and weak
// ones, wherever the scan's slices cut through a start.
#include "DocumentScan.h"
#include "SignatureSet.h"
#include "WeakFormat.h"

#include <gtest/gtest.h>

namespace {
class TMemoryReader : public TByteReader {
public:
    explicit TMemoryReader(const Bytes& data) : FData(data) {}
    int64_t Size() const override { return (int64_t)FData.size(); }
    void Read(int64_t offset, uint8_t* data, size_t count) const override
    {
        std::copy_n(FData.begin() + offset, count, data);
    }

private:
    const Bytes& FData;
};
} // namespace

TEST(DocumentScanTest, ListsWhatTheExactCutCutsAndSkips)
{
    const TWeakContainer container;
    const TMemoryReader document(container.Data);
    const TSignatureSet signatures({&TWeakFormat::Instance()});
    for (const int64_t slice : {1, 7, 1001, 1 << 20}) {
        SCOPED_TRACE(slice);
        TDocumentScan scan(document, &signatures, slice);
        while (scan.Step()) {
        }
        ASSERT_EQ(scan.Videos().size(), container.Expected.size());
        for (size_t k = 0; k < container.Expected.size(); ++k) {
            EXPECT_EQ(scan.Videos()[k].Offset, container.Expected[k].Offset);
            EXPECT_EQ(scan.Videos()[k].Length, container.Expected[k].Length);
            EXPECT_EQ(scan.Videos()[k].Format, &TWeakFormat::Instance());
        }
        EXPECT_EQ(scan.Done(), 1.0);
    }
}
