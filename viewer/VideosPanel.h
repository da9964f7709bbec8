#pragma once
// The dockable panel "Videos": the videos and skipped candidates in the
// document (DocumentScan.h), found in steps with progress and a way to stop.
// Choosing a row selects the video's bytes in the editor; its context menu
// saves the video or copies the row. Each video is decoded from the document
// off the window's thread, its verdict shown as "Prüfung"; the one being
// edited is decoded again.
#include "DocumentReader.h"
#include "DocumentScan.h"
#include "VideoProof.h"
#include "WorkerReader.h"

#include <memory>

#include <QDockWidget>
#include <QTimer>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QTableWidget;
class THexEditor;
class TSteppedWork;

class TVideosPanel : public QDockWidget {
    Q_OBJECT
public:
    TVideosPanel(THexEditor& editor, QWidget* parent);
    ~TVideosPanel() override;
    // Scans the document as it is now ("Neu suchen").
    void Rescan();
    void Cancel();
    bool Scanning() const;
    // The videos found so far, in document order.
    const std::vector<TFoundVideo>& Videos() const { return FVideos; }
    // The video whose bytes (or, for a skipped candidate, signature) hold pos; -1 for none.
    int VideoAt(int64_t pos) const;
    // The row chosen last, -1 for none.
    int ChosenVideo() const;
    // Shows the video's row chosen, without selecting its bytes again.
    void MarkVideo(int index);
    // Holds the list to the video's header as the document has it now (read
    // by the header panel): new facts replace the row's, and a change of
    // verdict or length, which moves what follows, scans again.
    void Recheck(int index, const TVideoHeader& now);
    // Puts the chosen row's texts on the clipboard, tab-separated.
    void CopyRow();
    // Whether videos are still being decoded for their Prüfung.
    bool Proving() const { return FCheckSoon.isActive() || FProof.Busy(); }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

signals:
    // A row was chosen, or the list changed.
    void Changed();
    // "Video speichern unter…" on the video's row.
    void SaveRequested(int index);

private:
    // Empties the list and sets up a scan from the document's start.
    void Restart();
    void TakeFound();
    void Finish(bool cancelled);
    void RowChosen();
    // Writes the video's row; number 0 for a skipped candidate.
    void ShowRow(int row, int number);
    // Decodes the video of the row off the window's thread, for its Prüfung.
    void Prove(int row);
    void ShowCheck(int row, const QString& text);

    THexEditor& FEditor;
    TDocumentReader FReader;
    std::unique_ptr<TDocumentScan> FScan;
    int64_t FScanSize = 0; // the document's size the scan began with
    std::vector<TFoundVideo> FVideos;
    int FNumbered = 0; // the valid ones among FVideos, numbered as Track files are
    std::vector<int> FWidest; // per column, the widest text yet in pixels
    TSteppedWork* FWork;
    QTableWidget* FTable;
    QLabel* FSummary;
    QProgressBar* FProgress;
    QPushButton* FRescan;
    QPushButton* FCancel;
    QMenu* FMenu; // the rows' context menu
    std::shared_ptr<TWorkerReader> FWorkerReader;
    TVideoProof FProof;
    QTimer FCheckSoon; // after edits, for the video under the cursor
    int FCheckRow = -1;
};
