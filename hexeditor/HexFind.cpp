// Search for a byte pattern in the document's character set; the document
// walks its window over the range (HexDocument.cpp).
#include "HexEditor.h"
#include "HourGlass.h"

#include "CodePage.h"
#include "Translation.h"

int THexEditor::Find(uint8_t* data, int count, int fromPos, int toPos, bool ignoreCase, bool isText)
{
    const int size = DataSize();
    if (toPos >= size) toPos = size - 1;
    // A negative start would read before the document; it means its beginning.
    if (fromPos < 0) fromPos = 0;
    if (count < 1 || (int64_t)fromPos + count > (int64_t)toPos + 1) return -1;

    THourGlass hourGlass(this);
    if (isText && FTranslation != ttAnsi) TranslatePattern(FTranslation, data, data, count);
    if (ignoreCase) CharLowerBuff(data, count);

    return FDocument.Find(data, count, fromPos, toPos, ignoreCase);
}
