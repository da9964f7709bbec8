#pragma once
// A window that shows one file in a visible THexEditor, a usable hex editor:
// open, save, undo, find and go to from the menus, the display settings at
// hand, the cursor and selection in the status bar.
#include "ViewerDialogs.h"

#include <functional>
#include <memory>
#include <string>

#include <QMainWindow>

class QAction;
class QDockWidget;
class QMenu;
class TDocumentSearch;
class THeaderPanel;
class TValuePanel;
class TSteppedWork;
class TVideosPanel;
class THexEditor;
class TViewerStatusBar;

class TViewerWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit TViewerWindow(QWidget* parent = nullptr);
    ~TViewerWindow() override;

    THexEditor* Editor() const { return FEditor; }
    // Replaces the dialogs the window asks its questions with.
    void SetDialogs(std::unique_ptr<TViewerDialogs> dialogs);
    // Shows the file once unsaved changes are dealt with; false with a message
    // box when it cannot be read, or when the user stays with the document.
    bool OpenFile(const std::string& fileName);
    // Puts the cursor on the offset and selects length bytes from there, both
    // as typed (hex with 0x or decimal); a message box says what is wrong.
    void ShowPlace(const QString& offset, const QString& length);
    // Asks for a file through the application's interaction.
    void OpenClick();

protected:
    void showEvent(QShowEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    void BuildMenus();
    // The editor's context menu: the Bearbeiten menu's commands for the selection.
    void BuildEditMenu();
    // Docks a panel and offers it in the Ansicht menu under its first title.
    void AddPanel(QDockWidget* panel, Qt::DockWidgetArea area);
    // Panels left floating last time come back shown and in front.
    void BringBackFloatingPanels();
    void ResetLayout();
    // Narrows the panels on the right so that the editor shows whole lines.
    void FitEditorWidth();
    // True when the document may be replaced: unchanged, saved or discarded.
    bool MayLeaveDocument();
    // Saves to the document's file, or asks for one; false when not saved.
    bool SaveClick();
    bool SaveAsClick();
    bool SaveTo(const std::string& fileName);
    // Finishes or undoes, as the user says, a save of the file that a crash
    // cut off; false when the file is to be left alone.
    bool RecoverCutOffSave(const std::string& fileName);
    // Undoes or redoes one edit.
    void Edit(const std::function<void()>& step);
    void FindClick();
    void FindNextClick();
    // Selects the next match of the last query at or after pos; a search
    // through a large document goes on in steps, with its progress shown.
    void FindFrom(int64_t pos);
    void SearchProgressed();
    void SearchFinished(bool cancelled);
    // Shows the header of the video under the cursor, or chosen in the list.
    void FollowVideo();
    void GoToClick();
    void SelectAll();
    // Asks for a file and writes the video listed at index to it.
    void SaveVideoAs(int index);
    void StateChanged();
    QString DisplayName() const;

    THexEditor* FEditor;
    TViewerStatusBar* FStatus;
    std::unique_ptr<TViewerDialogs> FDialogs;
    std::string FFileName; // empty while the document has no file
    TFindQuery FFindQuery;
    QString FOffsetText;
    QAction* FUndo = nullptr;
    QAction* FRedo = nullptr;
    QMenu* FPanels = nullptr;
    QMenu* FEditMenu = nullptr;
    QList<QAction*> FSelectionActions; // the context menu's, in its order
    QByteArray FDefaultLayout;         // the panels as first arranged
    bool FShown = false;
    QAction* FStopSearch = nullptr;
    TValuePanel* FValues = nullptr;
    TVideosPanel* FVideos = nullptr;
    THeaderPanel* FHeader = nullptr;
    TSteppedWork* FSearchWork;
    std::unique_ptr<TDocumentSearch> FSearch;
    int64_t FSearchFrom = 0;
};
