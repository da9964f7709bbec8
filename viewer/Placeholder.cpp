#include "Placeholder.h"

#include "HexEditor.h"

bool EndsInPlaceholder(THexEditor& editor)
{
    // The editor appends only two bytes of its own: the first byte typed into
    // an empty document, and the placeholder after a completed last byte. The
    // newest edit being that append means nothing has touched the byte since.
    const int64_t size = editor.Size();
    return size >= 2 && editor.UndoDescription() == "Append buffer" &&
           editor.ReadByte(size - 1) == 0;
}

int64_t TypedSize(THexEditor& editor)
{
    return editor.Size() - (EndsInPlaceholder(editor) ? 1 : 0);
}
