#pragma once
// A window that shows one file in a visible THexEditor, with the display
// settings at hand and the cursor and selection in the status bar. Edits stay
// in the editor's working copy: the control cannot save.
#include <string>

#include <QMainWindow>

class QCheckBox;
class QComboBox;
class QLabel;
class QSpinBox;
class THexEditor;

class TViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TViewerWindow(QWidget* parent = nullptr);

    THexEditor* Editor() const { return FEditor; }
    // Shows the file; false with a message box when it cannot be read.
    bool OpenFile(const std::string& fileName);
    // Asks for a file through the application's interaction.
    void OpenClick();
    QString StatusText() const;

private:
    void BuildToolBar();
    void UpdateStatus();

    THexEditor* FEditor;
    QComboBox* FTranslation;
    QComboBox* FOffsetDisplay;
    QSpinBox* FBytesPerLine;
    QSpinBox* FBytesPerColumn;
    QCheckBox* FSwapNibbles;
    QCheckBox* FMaskWhiteSpaces;
    QCheckBox* FAllowInsertMode;
    QLabel* FStatus;
};
