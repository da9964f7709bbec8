#pragma once
// An emulated system caret: one per control, a bitmap combined with the cells
// by XOR, blinking while shown. Qt has no caret of its own.
#include "Graphics.h"

#include <QImage>
#include <QObject>
#include <QTimer>

class QPainter;
class QWidget;

// A bitmap with a brush, as the caret shape is built.
class TBitmap {
public:
    int Width() const { return FImage.width(); }
    int Height() const { return FImage.height(); }
    void SetSize(int width, int height);
    TColor BrushColor = clWhite;
    void FillRect(const TRect& r);
    const QImage& Image() const { return FImage; }

private:
    QImage FImage;
};

class TCaret : public QObject {
public:
    explicit TCaret(QWidget* owner);
    void Create(const TBitmap& bitmap); // made hidden, like the system's
    void Destroy();
    void Show();
    void Hide();
    void SetPos(int x, int y);
    bool Exists() const { return FExists; }
    bool Visible() const { return FExists && FVisible; }
    TPoint Pos() const { return FPos; }
    QSize Size() const { return FShape.size(); }
    // XORs the caret over what was painted, during its "on" phase.
    void Paint(QPainter& painter) const;

private:
    void Update();
    QWidget* FOwner;
    QImage FShape;
    TPoint FPos{0, 0};
    bool FExists = false;
    bool FVisible = false;
    bool FBlinkOn = true;
    QTimer FBlink;
};
