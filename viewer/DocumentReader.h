#pragma once
// The editor's document as the engine reads a container: the bytes as they
// are now, edits included, not the file on disk.
#include "ByteReader.h"

class THexEditor;

class TDocumentReader : public TByteReader {
public:
    explicit TDocumentReader(THexEditor& editor) : FEditor(editor) {}
    int64_t Size() const override;
    void Read(int64_t offset, uint8_t* data, size_t count) const override;

private:
    THexEditor& FEditor;
};
