#pragma once
// The dockable panel "Wert": the bytes at the start of the selection, or at
// the cursor, read as each plain type (ValueReadings.h).
#include <QDockWidget>

class QTableWidget;
class THexEditor;

class TValuePanel : public QDockWidget {
    Q_OBJECT
public:
    TValuePanel(THexEditor& editor, QWidget* parent);
    // Reads the editor's position and bytes again.
    void Follow();

private:
    THexEditor& FEditor;
    QTableWidget* FTable;
};
