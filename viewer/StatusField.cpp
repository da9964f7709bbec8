/*
 * Keeps two wordings of one status text and picks again on each new text and each resize.
 */
#include "StatusField.h"

TStatusField::TStatusField(const char* name, QWidget* parent) : QLabel(parent)
{
    setObjectName(name);
    // A gap of two characters to the next field.
    setContentsMargins(0, 0, 2 * fontMetrics().averageCharWidth(), 0);
}

void TStatusField::SetTexts(const QString& full, const QString& brief)
{
    if (full == FFull && brief == FBrief) return;
    FFull = full;
    FBrief = brief;
    // The size hints come from the texts, so the layout must ask for them again.
    updateGeometry();
    ShowFitting();
}

QSize TStatusField::SizeFor(const QString& text) const
{
    const QMargins m = contentsMargins();
    return {fontMetrics().horizontalAdvance(text) + m.left() + m.right(), QLabel::minimumSizeHint().height()};
}

QSize TStatusField::sizeHint() const
{
    return SizeFor(FFull);
}

QSize TStatusField::minimumSizeHint() const
{
    return SizeFor(FBrief);
}

void TStatusField::resizeEvent(QResizeEvent* e)
{
    QLabel::resizeEvent(e);
    ShowFitting();
}

void TStatusField::ShowFitting()
{
    // sizeHint counts the margins too, so at exactly that width the full text still fits.
    setText(width() >= sizeHint().width() ? FFull : FBrief);
}
