// Search for a byte pattern in the document's character set; the search
// walks the document's read window over the range (WindowFind.cpp).
#include "HexEditor.h"
#include "HourGlass.h"

#include "CodePage.h"
#include "Translation.h"
#include "WindowFind.h"

int64_t THexEditor::FindBytes(uint8_t* data, int count, int64_t fromPos, int64_t toPos, bool ignoreCase, bool isText)
{
    const int64_t size = Size();
    if (toPos >= size) toPos = size - 1;
    // A negative start would read before the document; it means its beginning.
    if (fromPos < 0) fromPos = 0;
    if (count < 1 || fromPos + count > toPos + 1) return -1;

    THourGlass hourGlass(this);
    if (isText && FTranslation != ttAnsi) TranslatePattern(FTranslation, data, data, count);
    if (ignoreCase) CharLowerBuff(data, count);

    if (FPieces) return FindThroughWindow(*FPieces, FPieceWindow, data, count, fromPos, toPos, ignoreCase);
    return FDocument.Find(data, count, (int)fromPos, (int)toPos, ignoreCase);
}
