/*
 * Joins the hex editor, its menus, the settings bar, three dock panels and the status bar into the
 * viewer's main window. Steps that may throw run inside Guarded; where the outcome matters, a flag
 * set as the step's last action tells whether it got through. StateChanged is the common refresh:
 * it renews title, status bar, undo and redo, then lets the panels follow the cursor. Opening and
 * closing both pass MayLeaveDocument first, and a search runs in steps through FSearchWork, with
 * its state in FSearch and its query in FFindQuery.
 */
#include "ViewerWindow.h"

#include "Application.h"
#include "ClipboardCommands.h"
#include "DocumentReader.h"
#include "DocumentSearch.h"
#include "EditNames.h"
#include "EditorSelection.h"
#include "Exceptions.h"
#include "Files.h"
#include "HeaderPanel.h"
#include "HexEditor.h"
#include "Numbers.h"
#include "PatchJournal.h"
#include "Placeholder.h"
#include "SettingsBar.h"
#include "SteppedWork.h"
#include "TypedInput.h"
#include "ValuePanel.h"
#include "VideoExport.h"
#include "VideoFormat.h"
#include "VideosPanel.h"
#include "ViewerStatusBar.h"

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMenuBar>
#include <QScrollBar>
#include <QMimeData>
#include <QSettings>
#include <QTimer>

namespace {
// Where the window's size and panels are kept: ~/.config/Reeltrawl/reeltrawl-view.conf
const char* const SettingsOwner = "Reeltrawl";
const char* const SettingsName = "reeltrawl-view";

// The first local file among dropped data; empty when there is none.
QString DroppedFile(const QMimeData* data)
{
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

} // namespace

TViewerWindow::TViewerWindow(QWidget* parent)
    : QMainWindow(parent), FEditor(new THexEditor(this)), FStatus(new TViewerStatusBar(this)),
      FDialogs(std::make_unique<TQtViewerDialogs>(this)), FSearchWork(new TSteppedWork(this))
{
    FSearchWork->setObjectName("searchWork");
    FEditor->Loaded();
    setCentralWidget(FEditor);
    // Has to come before AddPanel, which adds its entries to the FPanels menu made here.
    BuildMenus();
    auto* bar = new TSettingsBar(*FEditor, this);
    addToolBar(bar);
    connect(bar, &TSettingsBar::Changed, this, &TViewerWindow::StateChanged);
    AddPanel(FVideos = new TVideosPanel(*FEditor, this), Qt::BottomDockWidgetArea);
    AddPanel(FHeader = new THeaderPanel(*FEditor, this), Qt::RightDockWidgetArea);
    AddPanel(FValues = new TValuePanel(*FEditor, this), Qt::RightDockWidgetArea);
    connect(FVideos, &TVideosPanel::Changed, this, &TViewerWindow::FollowVideo);
    connect(FVideos, &TVideosPanel::SaveRequested, this, &TViewerWindow::SaveVideoAs);
    connect(FSearchWork, &TSteppedWork::Progressed, this, &TViewerWindow::SearchProgressed);
    connect(FSearchWork, &TSteppedWork::Finished, this, &TViewerWindow::SearchFinished);
    setStatusBar(FStatus);
    setAcceptDrops(true);
    // Hooked up only now, since StateChanged uses the panels and the undo actions created above.
    FEditor->OnStateChanged = [this](QObject*) { StateChanged(); };
    StateChanged();
    resize(1280, 800);
    // The editor keeps most of the room until the user arranges otherwise.
    resizeDocks({FVideos}, {190}, Qt::Vertical);
    resizeDocks({FHeader, FValues}, {560, 560}, Qt::Horizontal);
    // Taken before the user's own arrangement is restored, so that ResetLayout has the built-in
    // one to go back to.
    FDefaultLayout = saveState();
    // On a first start both values are empty, and restoring from empty data changes nothing.
    QSettings settings(SettingsOwner, SettingsName);
    restoreGeometry(settings.value("window/geometry").toByteArray());
    restoreState(settings.value("window/panels").toByteArray());
    FEditor->setFocus();
}

// Defined here because a unique_ptr such as FSearch can only be destroyed where its type is
// complete.
TViewerWindow::~TViewerWindow() = default;

// The new set must not be null, as the questions are asked through FDialogs without a check.
void TViewerWindow::SetDialogs(std::unique_ptr<TViewerDialogs> dialogs)
{
    FDialogs = std::move(dialogs);
}

void TViewerWindow::AddPanel(QDockWidget* panel, Qt::DockWidgetArea area)
{
    addDockWidget(area, panel);
    // The dock's own action takes every title the panel shows ("Wert bei
    // 0x1000"); the menu keeps the panel's name.
    QAction* shown = FPanels->addAction(panel->windowTitle());
    shown->setCheckable(true);
    // triggered fires on the user's click but not on setChecked, so the link back from the dock's
    // own action below cannot loop.
    connect(shown, &QAction::triggered, panel, [panel](bool on) {
        panel->setVisible(on);
        if (on) panel->raise();
    });
    connect(panel->toggleViewAction(), &QAction::toggled, shown, &QAction::setChecked);
    // The connection reports later changes only, so the state at the start is copied by hand.
    shown->setChecked(panel->toggleViewAction()->isChecked());
}

void TViewerWindow::BringBackFloatingPanels()
{
    // restoreState already keeps them on a screen; shown before the window
    // itself, a window manager may still stack them behind it.
    for (QDockWidget* panel : findChildren<QDockWidget*>()) {
        if (!panel->isFloating() || panel->isHidden()) continue;
        panel->show();
        panel->raise();
    }
}

void TViewerWindow::ResetLayout()
{
    restoreState(FDefaultLayout);
    // A restored state can hold hidden panels; showing them all afterwards brings back each one
    // the user had closed.
    for (QDockWidget* panel : findChildren<QDockWidget*>()) panel->show();
}

void TViewerWindow::BuildMenus()
{
    QMenu* file = menuBar()->addMenu("&Datei");
    file->addAction("Ö&ffnen…", QKeySequence::Open, this, &TViewerWindow::OpenClick);
    file->addAction("&Speichern", QKeySequence::Save, this, &TViewerWindow::SaveClick);
    file->addAction("Speichern &unter…", QKeySequence("Ctrl+Shift+S"), this, &TViewerWindow::SaveAsClick);
    file->addSeparator();
    file->addAction("&Beenden", QKeySequence::Quit, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu("&Bearbeiten");
    // Steps that change the document go through Edit, which also refreshes the window and returns
    // the focus to the editor. Copying changes nothing and needs only Guarded.
    FUndo = edit->addAction("&Rückgängig", QKeySequence("Ctrl+Z"), this,
                            [this] { Edit([this] { FEditor->Undo(); }); });
    FRedo = edit->addAction("&Wiederholen", this, [this] { Edit([this] { FEditor->Redo(); }); });
    FRedo->setShortcuts({QKeySequence("Ctrl+Y"), QKeySequence("Ctrl+Shift+Z")});
    edit->addSeparator();
    QAction* cut =
        edit->addAction("&Ausschneiden", QKeySequence::Cut, this, [this] { Edit([this] { CutSelection(*FEditor); }); });
    QAction* copy = edit->addAction("&Kopieren", QKeySequence::Copy, this,
                                    [this] { Guarded([this] { CopySelection(*FEditor, TCopyFormat::Pane); }); });
    QMenu* copyAs = edit->addMenu("Kopieren &als");
    copyAs->addAction("&C-Array", this, [this] { Guarded([this] { CopySelection(*FEditor, TCopyFormat::CArray); }); });
    copyAs->addAction("&Hex-Zeichenkette", this,
                      [this] { Guarded([this] { CopySelection(*FEditor, TCopyFormat::HexString); }); });
    QAction* paste = edit->addAction("&Einfügen", QKeySequence::Paste, this,
                                     [this] { Edit([this] { PasteClipboard(*FEditor); }); });
    QAction* all = edit->addAction("Alles &markieren", QKeySequence::SelectAll, this, &TViewerWindow::SelectAll);
    edit->addSeparator();
    edit->addAction("&Suchen…", QKeySequence("Ctrl+F"), this, &TViewerWindow::FindClick);
    edit->addAction("&Weitersuchen", QKeySequence("F3"), this, &TViewerWindow::FindNextClick);
    // Enabled only while a search runs; a disabled action does not claim its shortcut, so Esc
    // otherwise reaches the focused widget.
    FStopSearch = edit->addAction("Suche a&bbrechen", QKeySequence("Esc"), FSearchWork, &TSteppedWork::Cancel);
    FStopSearch->setEnabled(false);
    QAction* goTo = edit->addAction("&Gehe zu…", QKeySequence("Ctrl+G"), this, &TViewerWindow::GoToClick);
    // The context menu shares these actions with the menu bar, so their texts, shortcuts and
    // enabled states agree. A null entry becomes a separator in BuildEditMenu.
    FSelectionActions = {cut, copy, copyAs->menuAction(), paste, nullptr, all, nullptr, goTo};

    FPanels = menuBar()->addMenu("&Ansicht");
    FPanels->addAction("Anordnung &zurücksetzen", this, &TViewerWindow::ResetLayout);
    FPanels->addSeparator();
    BuildEditMenu();
}

void TViewerWindow::BuildEditMenu()
{
    FEditMenu = new QMenu(this);
    FEditMenu->setObjectName("editMenu");
    for (QAction* action : FSelectionActions) {
        if (action) FEditMenu->addAction(action);
        else FEditMenu->addSeparator();
    }
    FEditor->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt gives this position in the viewport's coordinates, so it is mapped from
    // the viewport and not from the editor.
    connect(FEditor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FEditMenu->popup(FEditor->viewport()->mapToGlobal(at)); });
}

bool TViewerWindow::OpenFile(const std::string& fileName)
{
    // The control skips a file it cannot read without a word; say so here, with the reason.
    try {
        // Opened only to see whether it can be read, before any question is put: an unreadable
        // file costs the user no decision about unsaved changes.
        TReadFile probe(fileName);
    } catch (const EInOutError& e) {
        Application().MessageBox("Datei kann nicht geladen werden: " + fileName + " (" + ReadFailureReason(fileName, e) + ")",
                                 Application().Title, MB_OK | MB_ICONSTOP);
        return false;
    }
    // The order matters: the current document is settled first, and a cut-off save is repaired
    // before the file's bytes are loaded. A no to either leaves the current document open.
    if (!MayLeaveDocument() || !RecoverCutOffSave(fileName)) return false;
    bool loaded = false;
    Guarded([&] {
        try {
            FEditor->OpenDocument(fileName);
        } catch (const EInOutError& e) {
            throw Exception("Datei kann nicht geladen werden: " + fileName + " (" + ReadFailureReason(fileName, e) + ")");
        }
        // Reached only if OpenDocument did not throw; the file name, the new scan and the fitted
        // width all depend on it.
        loaded = true;
    });
    // A failed load leaves either the old document or an empty one.
    if (loaded) FFileName = fileName;
    else if (FEditor->DocName() == "Untitled") FFileName.clear();
    if (loaded) {
        FVideos->Rescan();
        FitEditorWidth();
    }
    StateChanged();
    FEditor->setFocus();
    return loaded;
}

void TViewerWindow::FitEditorWidth()
{
    // A large file's offsets are wider: the panels beside the editor give up
    // what a whole line needs, as far as they can.
    int needed = 2 * FEditor->frameWidth() + FEditor->verticalScrollBar()->sizeHint().width();
    for (int col = 0; col < FEditor->ColCount(); ++col) needed += FEditor->ColWidths(col);
    // With 900 pixels needed and an editor 820 wide, 80 are missing, and a panel of 560 is set to
    // 480, or to its minimum width if that is larger.
    const int missing = needed - FEditor->width();
    if (missing <= 0) return;
    // Only the first panel docked on the right is resized, the value panel just when the header
    // panel is floating, hidden or elsewhere. Panels stacked in one area share its width.
    for (QDockWidget* panel : {static_cast<QDockWidget*>(FHeader), static_cast<QDockWidget*>(FValues)}) {
        if (panel->isFloating() || panel->isHidden() || dockWidgetArea(panel) != Qt::RightDockWidgetArea) continue;
        resizeDocks({panel}, {std::max(panel->minimumSizeHint().width(), panel->width() - missing)}, Qt::Horizontal);
        return;
    }
}

void TViewerWindow::ShowPlace(const QString& offset, const QString& length)
{
    Guarded([&] {
        const int64_t first = ParseOffset(offset, FEditor->Size());
        const qulonglong count = length.isEmpty() ? 0 : ParseNumber(length, "keine Länge");
        const int64_t left = FEditor->Size() - first;
        // In a document of 1000 bytes with offset 900, 100 bytes are left: a length of 100 passes,
        // 101 is refused. Comparing unsigned keeps a huge length from turning negative, and once
        // it has passed, the cast below loses nothing.
        if (count > (qulonglong)left)
            throw Exception("Länge " + length.trimmed().toStdString() + " reicht über das Dokumentende: ab " +
                            HexOffset(first).toStdString() + " folgen noch " + ByteCount(left).toStdString());
        SelectBytes(*FEditor, first, (int64_t)count);
    });
    StateChanged();
}

void TViewerWindow::OpenClick()
{
    std::string fileName;
    if (Application().Interaction().OpenFile("Alle Dateien (*.*)|*.*", fileName)) OpenFile(fileName);
}

bool TViewerWindow::MayLeaveDocument()
{
    if (!FEditor->Modified()) return true;
    switch (FDialogs->AskUnsaved(DisplayName().toStdString())) {
    // A save that fails or is cancelled in the file dialog returns false, so the document stays
    // open with its changes.
    case TUnsavedAnswer::Save: return SaveClick();
    case TUnsavedAnswer::Discard: return true;
    default: return false;
    }
}

bool TViewerWindow::SaveClick()
{
    return FFileName.empty() ? SaveAsClick() : SaveTo(FFileName);
}

bool TViewerWindow::SaveAsClick()
{
    // A copy, so that neither a cancelled dialog nor a failed save changes the document's name;
    // SaveTo takes the new one over on success.
    std::string fileName = FFileName;
    return FDialogs->SaveFileName(fileName) && SaveTo(fileName);
}

// True means that opening may go on: there was nothing to recover, the journal belongs to other
// content, or the recovery succeeded.
bool TViewerWindow::RecoverCutOffSave(const std::string& fileName)
{
    const TPatchState state = PatchStateOf(fileName);
    if (state == TPatchState::None) return true;
    if (state == TPatchState::OtherFile) {
        // Neither the old bytes nor the new: writing either would spoil the file that is there now.
        Guarded([&] {
            const std::string aside = SetPatchJournalAside(fileName);
            Application().MessageBox("Ein unterbrochenes Speichern von " + fileName +
                                         " hat ein Journal hinterlassen, aber die Datei enthält an seinen Stellen "
                                         "weder die alten noch die neuen Bytes: Sie wurde seither ersetzt. Das "
                                         "Journal wird nicht angewandt und liegt nun unter " + aside +
                                         "; die Datei wird geöffnet, wie sie ist.",
                                     Application().Title, MB_OK);
        });
        return true;
    }
    TPatchRecovery how = TPatchRecovery::Undo; // a journal cut off: the file was not touched
    // An incomplete journal is undone without a question, as there is nothing to choose; the other
    // states left here ask the user.
    if (state != TPatchState::Incomplete) {
        const TRecoveryAnswer answer = FDialogs->AskRecovery(fileName, state);
        // The journal is not applied and the file is not opened, so the question comes up again at
        // the next attempt.
        if (answer == TRecoveryAnswer::Cancel) return false;
        if (answer == TRecoveryAnswer::Finish) how = TPatchRecovery::Finish;
    }
    bool recovered = false;
    Guarded([&] {
        try {
            RecoverPatch(fileName, how);
        } catch (const EInOutError& e) {
            throw Exception("Unterbrochenes Speichern von " + fileName + " nicht behebbar: " + e.Message);
        }
        recovered = true;
    });
    return recovered;
}

bool TViewerWindow::SaveTo(const std::string& fileName)
{
    const TPieceDocument* pieces = FEditor->Pieces();
    // Asked only when saving over the very file the document's pieces come from; a save under
    // another name does not concern it.
    if (pieces && fileName == pieces->FileName() && pieces->ChangedOnDisk() && !FDialogs->AskOverwriteChanged(fileName))
        return false;
    bool saved = false;
    Guarded([&] {
        // Only the typed bytes are written; the placeholder after them is not part of the file.
        FEditor->SaveToFile(fileName, TypedSize(*FEditor));
        saved = true;
    });
    if (saved) FFileName = fileName;
    StateChanged();
    return saved;
}

// The refresh follows a failed step too, since it may have changed something before it threw.
void TViewerWindow::Edit(const std::function<void()>& step)
{
    Guarded(step);
    StateChanged();
    FEditor->setFocus();
}

void TViewerWindow::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // A window is shown again after being hidden, but the floating panels need bringing forward
    // only once.
    if (FShown) return;
    FShown = true;
    // After the window itself is up, or it would cover them.
    QTimer::singleShot(0, this, &TViewerWindow::BringBackFloatingPanels);
}

// Activation changes arrive on losing the focus as well, hence the test for the active window.
// Without a piece document there is no file to check.
void TViewerWindow::changeEvent(QEvent* e)
{
    QMainWindow::changeEvent(e);
    // Back from another program, which may have cut the file short.
    if (e->type() == QEvent::ActivationChange && isActiveWindow() && FEditor->Pieces())
        Guarded([this] { FEditor->Pieces()->CheckFileSize(); });
}

void TViewerWindow::closeEvent(QCloseEvent* e)
{
    // Asked before anything is stopped or stored, so a user who stays keeps a running search and
    // scan.
    if (!MayLeaveDocument()) {
        e->ignore();
        return;
    }
    FSearchWork->Cancel();
    FVideos->Cancel();
    QSettings settings(SettingsOwner, SettingsName);
    settings.setValue("window/geometry", saveGeometry());
    settings.setValue("window/panels", saveState());
    e->accept();
}

void TViewerWindow::dragEnterEvent(QDragEnterEvent* e)
{
    // Without this acceptance Qt delivers no drop, so data without a local file is turned away
    // here.
    if (!DroppedFile(e->mimeData()).isEmpty()) e->acceptProposedAction();
}

void TViewerWindow::dropEvent(QDropEvent* e)
{
    const QString fileName = DroppedFile(e->mimeData());
    if (fileName.isEmpty()) return;
    e->acceptProposedAction();
    OpenFile(fileName.toStdString());
}

void TViewerWindow::FindClick()
{
    if (FDialogs->AskFind(FFindQuery)) FindFrom(FEditor->CursorPosition());
}

void TViewerWindow::FindNextClick()
{
    if (FFindQuery.Text.isEmpty()) FindClick();
    else FindFrom(FEditor->CursorPosition() + 1);
}

void TViewerWindow::FindFrom(int64_t pos)
{
    // A running search has to end first: its step and its progress text use FSearch, which is
    // replaced below.
    FSearchWork->Cancel();
    Guarded([&] {
        const bool text = !FFindQuery.Hex;
        // Parsing can throw on bad hex input; nothing has been replaced or started by then.
        std::vector<uint8_t> pattern =
            text ? TextBytes(FFindQuery.Text, FEditor->Translation()) : ParseHexBytes(FFindQuery.Text);
        FSearch = std::make_unique<TDocumentSearch>(*FEditor, std::move(pattern), text, pos);
        FSearchFrom = pos;
        FStopSearch->setEnabled(true);
        FSearchWork->Start([this] {
            bool more = false; // a failed read ends the search with its message
            Guarded([&] { more = FSearch->Step(); });
            return more;
        });
    });
    FEditor->setFocus();
}

void TViewerWindow::SearchProgressed()
{
    // Done is a fraction, cut to whole percent: 0.378 shows as 37.
    FStatus->ShowWork(QString("Suche „%1“: %2 % – Esc bricht ab")
                          .arg(FFindQuery.Text)
                          .arg((int)(FSearch->Done() * 100)));
}

void TViewerWindow::SearchFinished(bool cancelled)
{
    FStopSearch->setEnabled(false);
    FStatus->ShowWork(cancelled ? "Suche abgebrochen" : "");
    // A cancelled search has no result to report, so neither the message nor the selection below
    // applies.
    if (cancelled) return;
    const int64_t hit = FSearch->Hit();
    // Only a negative value means no match; 0 is a hit on the document's first byte.
    if (hit < 0) {
        Application().MessageBox("„" + FFindQuery.Text.toStdString() + "“ kommt ab Position " +
                                     HexOffset(FSearchFrom).toStdString() + " nicht vor.",
                                 Application().Title, MB_OK);
        return;
    }
    Guarded([&] { SelectBytes(*FEditor, hit, FSearch->Count()); });
    FEditor->setFocus();
}

void TViewerWindow::GoToClick()
{
    // The text is kept in a member, so the next dialog proposes it again, even if it could not be
    // parsed.
    if (!FDialogs->AskOffset(FOffsetText)) return;
    Guarded([&] { FEditor->SetSelStart(ParseOffset(FOffsetText, FEditor->Size())); });
    FEditor->setFocus();
}

void TViewerWindow::SelectAll()
{
    Guarded([this] { SelectBytes(*FEditor, 0, TypedSize(*FEditor)); });
    FEditor->setFocus();
}

void TViewerWindow::SaveVideoAs(int index)
{
    if (index < 0 || index >= (int)FVideos->Videos().size()) return;
    const TFoundVideo video = FVideos->Videos()[(size_t)index]; // the list may change while the dialog is up
    // Leaves before Format is used below; an entry without a length has no bytes to save.
    if (video.Length <= 0) return;
    const QString folder = FFileName.empty() ? QString() : QFileInfo(QString::fromStdString(FFileName)).absolutePath() + "/";
    std::string fileName =
        (folder + "Video_" + HexOffset(video.Offset) + video.Format->Extension()).toStdString();
    if (!FDialogs->SaveFileName(fileName)) return;
    // Made after the dialog has closed, to read the document as it is by then.
    const TDocumentReader reader(*FEditor);
    Guarded([&] { SaveVideo(reader, video.Offset, video.Length, fileName); });
}

QString TViewerWindow::DisplayName() const
{
    return FFileName.empty() ? "Unbenannt" : QFileInfo(QString::fromStdString(FFileName)).fileName();
}

void TViewerWindow::StateChanged()
{
    // The asterisk after the name marks unsaved changes, as in "a.bin*".
    setWindowTitle(DisplayName() + (FEditor->Modified() ? "*" : "") + " – Reeltrawl-Ansicht");
    FStatus->Show(StatusFactsOf(*FEditor));
    FUndo->setEnabled(FEditor->CanUndo());
    FUndo->setText(FEditor->CanUndo() ? "&Rückgängig: " + EditName(FEditor->UndoDescription()) : "&Rückgängig");
    FRedo->setEnabled(FEditor->CanRedo());
    // The panels read the document, which may find its file cut short.
    Guarded([this] {
        FValues->Follow();
        FollowVideo();
    });
}

void TViewerWindow::FollowVideo()
{
    // The video under the cursor, else the one chosen in the list.
    int index = FVideos->VideoAt(FEditor->CursorPosition());
    // Gets only the video under the cursor, possibly -1; the chosen row is the fallback for the
    // header panel alone.
    FVideos->MarkVideo(index);
    if (index < 0) index = FVideos->ChosenVideo();
    // The pointer leads into the list itself. Recheck comes last because it may start a new scan,
    // which empties that list and makes pointer and index stale.
    FHeader->Show(index >= 0 ? &FVideos->Videos()[(size_t)index] : nullptr);
    // The list follows what the header panel read, so that the two agree.
    if (index >= 0 && FHeader->Shown()) FVideos->Recheck(index, *FHeader->Shown());
}
