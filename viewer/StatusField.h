#pragma once
// A status bar field with a full text and a brief one: it shows the full text
// where its width allows and the brief one otherwise, never a cut-off text.
// The layout may shrink it down to the brief text's width.
#include <QLabel>

class TStatusField : public QLabel {
    Q_OBJECT
public:
    TStatusField(const char* name, QWidget* parent);
    void SetTexts(const QString& full, const QString& brief);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QSize SizeFor(const QString& text) const;
    void ShowFitting();

    QString FFull, FBrief;
};
