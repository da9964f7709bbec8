#pragma once
// The dockable panel "Header": the header of one video field by field, with
// name, offset, size, value and plain meaning, its verdict, and the first
// field that makes it invalid marked, named in the verdict line in red.
// Choosing a field selects its bytes. Beside the verdict, the video's first
// frame, decoded from the document as it is now, off the window's thread.
#include "DocumentReader.h"
#include "DocumentScan.h"
#include "VideoProof.h"
#include "WorkerReader.h"

#include <memory>

#include <QDockWidget>
#include <QTimer>

class QLabel;
class QTableWidget;
class THexEditor;

class THeaderPanel : public QDockWidget {
    Q_OBJECT
public:
    THeaderPanel(THexEditor& editor, QWidget* parent);
    ~THeaderPanel() override;
    // Shows the header of the video as the document holds it now, with its
    // fields; nullptr shows that there is none, unless the cursor is in the
    // header shown: one being edited stays, though the list may no longer
    // count it a video.
    void Show(const TFoundVideo* video);
    // The header shown, as read last; nullptr while there is none.
    const TVideoHeader* Shown() const { return FShownOffset < 0 ? nullptr : &FShown; }
    // Whether the first frame shown may still change.
    bool Picturing() const { return FPictureSoon.isActive() || FProof.Busy(); }

private:
    void FieldChosen();
    // Whether pos lies in the fields of the header shown.
    bool InShownHeader(int64_t pos) const;
    // Decodes the video's first frame again a moment after the last edit or move.
    void PictureSoon(const TFoundVideo* video);
    void ShowPicture(const QImage& picture, const QString& why);

    THexEditor& FEditor;
    TDocumentReader FReader;
    QLabel* FVerdict;
    QTableWidget* FTable;
    int64_t FShownOffset = -1; // -1 while no header is shown
    TVideoHeader FShown;
    TFoundVideo FShownVideo; // whose header is shown
    QLabel* FPicture;
    std::shared_ptr<TWorkerReader> FWorkerReader;
    TVideoProof FProof;
    QTimer FPictureSoon;
    TVideoProof::TJob FPictureJob;
};
