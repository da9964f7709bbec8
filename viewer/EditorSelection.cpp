#include "EditorSelection.h"

#include "HexEditor.h"

void SelectBytes(THexEditor& editor, int first, int count)
{
    editor.SetSelStart(first);
    if (count <= 0) return;
    const int last = first + count - 1;
    editor.SetSelEnd(editor.IsInsertMode() && last + 1 < editor.DataSize() ? last + 1 : last);
}
