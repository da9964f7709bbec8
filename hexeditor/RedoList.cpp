#include "RedoList.h"

#include "ScratchFile.h"

#include <algorithm>

namespace {
constexpr int CopyChunk = 1 << 20; // bytes copied into the scratch file per step
}

TRedoList::TRedoList() = default;
TRedoList::~TRedoList() = default;

void TRedoList::Push(TRedoStep step, TByteModel& bytes)
{
    step.Entry.Data = nullptr;
    step.NewAt = Empty() ? 0 : Top().NewAt + Top().NewCount;
    if (step.NewCount > 0) {
        if (!FFile) FFile = std::make_unique<TScratchFile>();
        try {
            // All the room first: a full disk is found before any copying.
            FFile->Reserve(step.NewAt, step.NewCount);
            std::vector<uint8_t> buffer((size_t)std::min(step.NewCount, CopyChunk));
            for (int done = 0; done < step.NewCount;) {
                const int n = std::min(step.NewCount - done, CopyChunk);
                bytes.ReadBuffer(buffer.data(), step.Entry.Pos + done, n);
                FFile->Write(step.NewAt + done, buffer.data(), n);
                done += n;
            }
        } catch (...) {
            FFile->SetSize(step.NewAt); // the room taken goes back
            throw;
        }
    }
    FSteps.push_back(std::move(step));
}

void TRedoList::ReadNewBytes(uint8_t* buffer, int64_t offset, int count) const
{
    FFile->Read(Top().NewAt + offset, buffer, count);
}

void TRedoList::Clear()
{
    FSteps.clear();
    FFile.reset(); // its disk space goes with it
}
