#pragma once
// The body every list panel of the viewer has: a line of state and buttons
// above a read-only table whose rows are chosen one at a time.
#include <QStringList>

class QDockWidget;
class QLayout;
class QTableWidget;
class QWidget;

QTableWidget* NewPanelTable(const char* name, const QStringList& heads, QWidget* parent);
// Makes the line above (may be null) and the table the panel's widget.
void SetPanelBody(QDockWidget* panel, QLayout* above, QTableWidget* table);
