/*
 * Translates colours and fonts into Qt's terms and colours back again. System colours are looked
 * up in the palette at each call, so a caller that keeps the result misses a later palette change.
 */
#include "Graphics.h"

#include <QApplication>
#include <QPalette>

QColor ColorToRGB(TColor c, const QPalette& palette)
{
    if ((c & 0xFF000000) == clSystemColor) {
        switch (c & 0xFF) {
        case 5: return palette.color(QPalette::Base);         // clWindow
        case 8: return palette.color(QPalette::Text);         // clWindowText
        case 13: return palette.color(QPalette::Highlight);   // clHighlight
        case 14: return palette.color(QPalette::HighlightedText);
        case 15: return palette.color(QPalette::Button);      // clBtnFace
        case 18: return palette.color(QPalette::ButtonText);
        default: return palette.color(QPalette::Window);
        }
    }
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

QColor ColorToRGB(TColor c)
{
    return ColorToRGB(c, QApplication::palette());
}

TColor ColorFromQColor(const QColor& c)
{
    // Red goes into the lowest byte. Alpha is dropped and the top byte stays 0, so the result is
    // never taken for a system colour.
    return (TColor)c.red() | (TColor)c.green() << 8 | (TColor)c.blue() << 16;
}

QFont TFont::ToQFont() const
{
    QFont f(QString::fromStdString(Name));
    // SetHeight(1) gives size 0, which Qt refuses as a point size.
    f.setPointSize(Size > 0 ? Size : 1);
    if (Name == "Courier" || Name == "Courier New") {
        f.setStyleHint(QFont::TypeWriter);
        f.setFixedPitch(true);
    }
    return f;
}
