#pragma once
// What a run found, one row per video (and per candidate the exact cut
// skipped): where it lies, what its header says and the Track file. Each
// Track file is then decoded off the run (TVideoProof): its first frame
// becomes the row's picture, the verdict on every frame its "Prüfung". From a
// row the user plays the Track file, opens its folder, copies the row, looks
// at the video in reeltrawl-view or saves it as MP4.
#include "Mp4Export.h"
#include "Video.h"
#include "VideoProof.h"

#include <QList>
#include <QTimer>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <vector>

class TVideoList : public QTreeWidget {
    Q_OBJECT
public:
    explicit TVideoList(QWidget* parent = nullptr);
    ~TVideoList() override;

    // The row appears with others a moment later, or at ShowPending.
    void Add(const TVideo& video);
    void ShowPending();
    void Clear();
    const std::vector<TVideo>& Videos() const { return FVideos; }
    // The texts of a row as shown, columns in order.
    QStringList RowTexts(int row) const;

    // The actions on the current row; each does nothing where it does not apply.
    void PlayTrack();
    void OpenFolder();
    void CopyRow();
    void ShowInViewer();
    void SaveAsMp4();
    // Opens a file or folder with the desktop's program for it.
    void OpenOnDesktop(const std::string& path);

    // The width every column takes, with the list's frame and scroll bar.
    int ColumnsWidth() const;

    // Whether Track files are still being decoded for their rows.
    bool Proving() const { return FProof.Busy(); }
    bool Converting() const { return FMp4.Running(); }

    // How the desktop is reached, replaceable in tests.
    std::function<bool(const QUrl&)> OpenUrl;
    // Starts a program; 0, or the errno that stopped it.
    std::function<int(const std::string& program, const std::vector<std::string>& arguments)> StartProgram;

signals:
    // The columns were measured anew: the window may give them more room.
    void ColumnsMeasured();

private:
    const TVideo* Current() const;
    // The row's item, shown or still pending.
    QTreeWidgetItem* Row(int row) const;
    void ShowPicture(int row, const QImage& picture);
    void ShowCheck(int row, const QString& text);
    void FitCheckColumn();
    void UpdateActions();

    std::vector<TVideo> FVideos; // in row order, the pending rows' too
    QList<QTreeWidgetItem*> FPending;
    QTimer FShowPending;
    TVideoProof FProof;
    TMp4Export FMp4;
    QList<QAction*> FTrackActions; // those that need the row's Track file
    QAction* FSaveMp4;             // needs a decoder for its format, too
};
