#pragma once
// The questions the viewer asks beyond the application's open dialog and
// message boxes. One replaceable set: real Qt dialogs in the window, scripted
// answers in tests, so that no test waits on a dialog.
#include "PatchJournal.h"

#include <string>

#include <QString>

class QWidget;

enum class TUnsavedAnswer { Save, Discard, Cancel };
// What to do with a save a crash left half done: write it to the end, put
// the old bytes back, or leave the file alone for now.
enum class TRecoveryAnswer { Finish, Undo, Cancel };

struct TFindQuery {
    QString Text;
    bool Hex = true; // hex bytes; otherwise text in the current character set
};

class TViewerDialogs {
public:
    virtual ~TViewerDialogs() = default;
    // The document docName has unsaved changes: save them, discard them or stay.
    virtual TUnsavedAnswer AskUnsaved(const std::string& docName) = 0;
    // A file to save to, proposed in fileName; false when cancelled.
    virtual bool SaveFileName(std::string& fileName) = 0;
    // What to search for, starting from the last query; false when cancelled.
    virtual bool AskFind(TFindQuery& query) = 0;
    // The offset to go to, as typed; false when cancelled.
    virtual bool AskOffset(QString& text) = 0;
    // A save of fileName was cut off by a crash, leaving the file as state
    // says (not, partly or wholly written): finish it, undo it or stay away.
    virtual TRecoveryAnswer AskRecovery(const std::string& fileName, TPatchState state) = 0;
    // Another program changed fileName since it was opened: save over it anyway?
    virtual bool AskOverwriteChanged(const std::string& fileName) = 0;
};

// The recovery question's text, which says how far the file was written.
QString RecoveryQuestion(const std::string& fileName, TPatchState state);

// Modal Qt dialogs over the given window.
class TQtViewerDialogs : public TViewerDialogs {
public:
    explicit TQtViewerDialogs(QWidget* window) : FWindow(window) {}
    TUnsavedAnswer AskUnsaved(const std::string& docName) override;
    bool SaveFileName(std::string& fileName) override;
    bool AskFind(TFindQuery& query) override;
    bool AskOffset(QString& text) override;
    TRecoveryAnswer AskRecovery(const std::string& fileName, TPatchState state) override;
    bool AskOverwriteChanged(const std::string& fileName) override;

private:
    QWidget* FWindow;
};
