#pragma once
// What a run found, one row per video (and per candidate the exact cut
// skipped): where it lies, what its header says and the Track file. From a
// row the user plays the Track file, opens its folder, copies the row or
// looks at the video in reeltrawl-view.
#include "Video.h"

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
    // Opens a file or folder with the desktop's program for it.
    void OpenOnDesktop(const std::string& path);

    // How the desktop is reached, replaceable in tests.
    std::function<bool(const QUrl&)> OpenUrl;
    std::function<bool(const std::string& program, const std::vector<std::string>& arguments)> StartProgram;

private:
    const TVideo* Current() const;
    void UpdateActions();

    std::vector<TVideo> FVideos; // in row order, the pending rows' too
    QList<QTreeWidgetItem*> FPending;
    QTimer FShowPending;
    QList<QAction*> FTrackActions; // those that need the row's Track file
};
