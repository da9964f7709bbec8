#pragma once
// The viewer's status bar: size, cursor position, selection, edit mode and
// whether there are unsaved changes. Each field shortens its text rather than
// lose it, so all stay readable in a narrow window.
#include <QStatusBar>

class TStatusField;
class THexEditor;

// What the status bar shows, read from an editor.
struct TStatusFacts {
    int64_t Size = 0;
    int64_t Position = 0;
    int64_t SelFirst = 0, SelLast = 0, SelCount = 0; // SelCount 0: no selection
    bool Insert = false;
    bool Modified = false;
};
TStatusFacts StatusFactsOf(THexEditor& editor);

class TViewerStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit TViewerStatusBar(QWidget* parent);
    void Show(const TStatusFacts& facts);
    // The state of long work such as a search; empty shows none.
    void ShowWork(const QString& text);

private:
    TStatusField* AddField(const char* name);

    TStatusField* FSize;
    TStatusField* FPosition;
    TStatusField* FSelection;
    TStatusField* FMode;
    TStatusField* FUnsaved;
    TStatusField* FWork;
};
