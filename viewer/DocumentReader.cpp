/*
 * Serves reads from the editor, checking the range before the editor is asked.
 */
#include "DocumentReader.h"

#include "Exceptions.h"
#include "HexEditor.h"

int64_t TDocumentReader::Size() const
{
    return FEditor.Size();
}

void TDocumentReader::Read(int64_t offset, uint8_t* data, size_t count) const
{
    // Reading nothing succeeds at any offset.
    if (count == 0) return;
    if (offset < 0 || offset + (int64_t)count > Size())
        throw Exception("Lesen außerhalb des Dokuments");
    FEditor.ReadBuffer(data, offset, (int64_t)count);
}
