#pragma once
// The dockable panel "Header": the header of one video field by field, with
// name, offset, size, value and plain meaning, its verdict, and the first
// field that makes it invalid marked, named in the verdict line in red.
// Choosing a field selects its bytes.
#include "DocumentReader.h"
#include "DocumentScan.h"

#include <QDockWidget>

class QLabel;
class QTableWidget;
class THexEditor;

class THeaderPanel : public QDockWidget {
    Q_OBJECT
public:
    THeaderPanel(THexEditor& editor, QWidget* parent);
    // Shows the header of the video as the document holds it now, with its
    // fields; nullptr shows that there is none.
    void Show(const TFoundVideo* video);
    // The header shown, as read last; nullptr while there is none.
    const TVideoHeader* Shown() const { return FShownOffset < 0 ? nullptr : &FShown; }

private:
    void FieldChosen();

    THexEditor& FEditor;
    TDocumentReader FReader;
    QLabel* FVerdict;
    QTableWidget* FTable;
    int64_t FShownOffset = -1; // -1 while no header is shown
    TVideoHeader FShown;
};
