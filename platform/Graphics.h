#pragma once
// Colours, rectangles and fonts as the control works with them.
#include <cstdint>
#include <string>

#include <QColor>
#include <QFont>

class QPalette;

// $00BBGGRR, or a system colour: $FF000000 + the system colour index.
using TColor = uint32_t;

constexpr TColor clBlack = 0x00000000;
constexpr TColor clMaroon = 0x00000080;
constexpr TColor clNavy = 0x00800000;
constexpr TColor clBlue = 0x00FF0000;
constexpr TColor clWhite = 0x00FFFFFF;
constexpr TColor clSystemColor = 0xFF000000;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr TColor clBtnFace = clSystemColor | 15;
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clHighlight = clSystemColor | 13;

// Resolves a system colour through the palette; plain RGB values pass through.
QColor ColorToRGB(TColor c, const QPalette& palette);
QColor ColorToRGB(TColor c);
// The nearest TColor of a Qt colour.
TColor ColorFromQColor(const QColor& c);

struct TRect {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
    bool operator==(const TRect& o) const
    {
        return Left == o.Left && Top == o.Top && Right == o.Right && Bottom == o.Bottom;
    }
};

struct TPoint {
    int X = 0, Y = 0;
};

// A font as the framework describes it: name, size in points, colour.
struct TFont {
    std::string Name = "MS Sans Serif";
    int Size = 8;
    TColor Color = clWindowText;
    // The framework's height: negative values are the character height in pixels at 96 dpi.
    int Height() const { return -(Size * 96 + 36) / 72; }
    void SetHeight(int height) { Size = (height < 0 ? -height : height) * 72 / 96; }
    QFont ToQFont() const;
    bool operator==(const TFont& o) const { return Name == o.Name && Size == o.Size && Color == o.Color; }
};
