#include "EditorSelection.h"

#include "HexEditor.h"

#include <algorithm>

namespace {
// Lines shown above a place that comes into view.
constexpr int Context = 3;
} // namespace

void SelectBytes(THexEditor& editor, int64_t first, int64_t count)
{
    // A place out of view comes to show near the top, with the bytes after
    // it below, not on the last line the cursor would scroll it to.
    const int64_t row = editor.CellAt(first, editor.InCharPane()).Row;
    const bool outOfView = row < editor.TopRow() || row >= editor.TopRow() + editor.VisibleRowCount();
    editor.SetSelStart(first);
    if (outOfView) editor.SetTopRow(std::max<int64_t>(editor.FixedRows(), row - Context));
    if (count <= 0) return;
    const int64_t last = first + count - 1;
    editor.SetSelEnd(editor.IsInsertMode() && last + 1 < editor.Size() ? last + 1 : last);
}
