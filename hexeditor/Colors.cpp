/*
 * Keeps the editor's colours and tells the editor of changes. A setter ignores an equal value,
 * stores a new one and invalidates the editor; the background is also handed to the editor as its
 * own colour. Without an editor the values are only stored.
 */
#include "Colors.h"

#include "HexEditor.h"

TColor InvertColor(TColor c)
{
    // Complements each of the low three bytes in place and drops the top one: 0x00800000 gives
    // 0x007FFFFF.
    return (255 - (c & 0xFF)) | (255 - ((c >> 8) & 0xFF)) << 8 | (255 - ((c >> 16) & 0xFF)) << 16;
}

// Defaults go straight into the fields, so the editor is not called while the set is being built.
TColors::TColors(THexEditor* editor)
    : FOffset(clBlack), FOddColumn(clBlue), FInvertedOddColumn(InvertColor(clBlue)), FEvenColumn(clNavy),
      FInvertedEvenColumn(InvertColor(clNavy)), FEditor(editor), FPositionBackground(clMaroon),
      FCursorFrame(clNavy), FBackground(clWindow), FChangedText(clMaroon), FPositionText(clWhite),
      FChangedBackground(0x00A8FFFF)
{
}

void TColors::Changed()
{
    if (FEditor) FEditor->Invalidate();
}

void TColors::SetBackground(TColor c)
{
    if (c == FBackground) return;
    FBackground = c;
    if (FEditor) {
        FEditor->SetColor(c);
        FEditor->Repaint();
    }
}

#define COLOR_SETTER(Name)                 \
    void TColors::Set##Name(TColor c)      \
    {                                      \
        if (c == F##Name) return;          \
        F##Name = c;                       \
        Changed();                         \
    }
COLOR_SETTER(PositionBackground)
COLOR_SETTER(PositionText)
COLOR_SETTER(ChangedBackground)
COLOR_SETTER(ChangedText)
COLOR_SETTER(CursorFrame)
COLOR_SETTER(Offset)
#undef COLOR_SETTER

void TColors::SetOddColumn(TColor c)
{
    if (c == FOddColumn) return;
    FOddColumn = c;
    // Derived before Changed, so that no repaint meets the new colour with the old inverse.
    FInvertedOddColumn = InvertColor(c);
    Changed();
}

void TColors::SetEvenColumn(TColor c)
{
    if (c == FEvenColumn) return;
    FEvenColumn = c;
    FInvertedEvenColumn = InvertColor(c);
    Changed();
}

void TColors::Assign(const TColors& source)
{
    // The inverted colours need no copying, as the two column setters derive them; FEditor stays
    // this set's own.
    SetBackground(source.Background());
    SetPositionBackground(source.PositionBackground());
    SetPositionText(source.PositionText());
    SetChangedBackground(source.ChangedBackground());
    SetChangedText(source.ChangedText());
    SetCursorFrame(source.CursorFrame());
    SetOffset(source.Offset());
    SetOddColumn(source.OddColumn());
    SetEvenColumn(source.EvenColumn());
}
