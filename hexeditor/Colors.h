#pragma once
// The editor's colour set. The two inverted colours always follow their
// column colours; every change repaints the owning editor.
#include "Graphics.h"

class THexEditor;

class TColors {
public:
    explicit TColors(THexEditor* editor);

    TColor Background() const { return FBackground; }
    void SetBackground(TColor c);
    TColor PositionBackground() const { return FPositionBackground; }
    void SetPositionBackground(TColor c);
    TColor PositionText() const { return FPositionText; }
    void SetPositionText(TColor c);
    TColor ChangedBackground() const { return FChangedBackground; }
    void SetChangedBackground(TColor c);
    TColor ChangedText() const { return FChangedText; }
    void SetChangedText(TColor c);
    TColor CursorFrame() const { return FCursorFrame; }
    void SetCursorFrame(TColor c);
    TColor Offset() const { return FOffset; }
    void SetOffset(TColor c);
    TColor OddColumn() const { return FOddColumn; }
    void SetOddColumn(TColor c);
    TColor EvenColumn() const { return FEvenColumn; }
    void SetEvenColumn(TColor c);
    TColor InvertedOddColumn() const { return FInvertedOddColumn; }
    TColor InvertedEvenColumn() const { return FInvertedEvenColumn; }

    // Copies the nine published colours of another set through the setters.
    void Assign(const TColors& source);

private:
    void Changed();
    TColor FOffset;
    TColor FOddColumn;
    TColor FInvertedOddColumn;
    TColor FEvenColumn;
    TColor FInvertedEvenColumn;
    THexEditor* FEditor;
    TColor FPositionBackground;
    TColor FCursorFrame;
    TColor FBackground;
    TColor FChangedText;
    TColor FPositionText;
    TColor FChangedBackground;
};

// The RGB complement of a colour as stored; system colours are not resolved.
TColor InvertColor(TColor c);
