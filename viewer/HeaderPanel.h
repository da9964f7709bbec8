#pragma once
// The dockable panel "Header": the header of one video field by field, with
// name, offset, size, value and plain meaning, its verdict, and the first
// field that makes it invalid marked. Choosing a field selects its bytes.
#include "DocumentScan.h"

#include <QDockWidget>

class QLabel;
class QTableWidget;
class THexEditor;

class THeaderPanel : public QDockWidget {
    Q_OBJECT
public:
    THeaderPanel(THexEditor& editor, QWidget* parent);
    // Shows the video's header; nullptr shows that there is none.
    void Show(const TFoundVideo* video);

private:
    void FieldChosen();

    THexEditor& FEditor;
    QLabel* FVerdict;
    QTableWidget* FTable;
    TFoundVideo FShown;
    bool FShowing = false;
};
