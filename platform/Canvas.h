#pragma once
// The drawing surface of a control. Cells are painted through this interface,
// so tests can record what is drawn and measure with fixed metrics.
#include "Graphics.h"

#include <string>

enum TBrushStyle { bsSolid, bsClear };

class TCanvas {
public:
    virtual ~TCanvas() = default;

    TFont Font;
    TColor BrushColor = clWhite;
    TBrushStyle BrushStyle = bsSolid;
    TColor PenColor = clBlack;

    // Text is single-byte ANSI.
    virtual int TextWidth(const std::string& text) = 0;
    virtual int TextHeight(const std::string& text) = 0;
    virtual void FillRect(const TRect& r) = 0;
    // Outline in the pen colour; filled with the brush unless the style is bsClear.
    virtual void Rectangle(const TRect& r) = 0;
    virtual void DrawFocusRect(const TRect& r) = 0;
    // Fills r with background and draws text at (x, y) clipped to r.
    virtual void ExtTextOut(int x, int y, const TRect& r, const std::string& text, TColor textColor,
                            TColor background) = 0;
};

class QPainter;
class QWidget;

// Measures with the real font and draws with a QPainter while one is attached.
class TQtCanvas : public TCanvas {
public:
    explicit TQtCanvas(QWidget* owner) : FOwner(owner) {}
    void Begin(QPainter* painter) { FPainter = painter; }
    void End() { FPainter = nullptr; }
    QPainter* Painter() const { return FPainter; }

    int TextWidth(const std::string& text) override;
    int TextHeight(const std::string& text) override;
    void FillRect(const TRect& r) override;
    void Rectangle(const TRect& r) override;
    void DrawFocusRect(const TRect& r) override;
    void ExtTextOut(int x, int y, const TRect& r, const std::string& text, TColor textColor,
                    TColor background) override;

private:
    QWidget* FOwner;
    QPainter* FPainter = nullptr;
};

// ANSI text to the Unicode text drawn for it.
QString AnsiToQString(const std::string& text);
