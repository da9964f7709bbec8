/*
 * Builds the common look of the panels' tables and puts a table into its dock panel. NewPanelTable
 * comes first; SetPanelBody then moves the table into a new body widget, which owns it from there
 * on.
 */
#include "PanelTable.h"

#include <QDockWidget>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

QTableWidget* NewPanelTable(const char* name, const QStringList& heads, QWidget* parent)
{
    auto* table = new QTableWidget(parent);
    table->setObjectName(name);
    table->setColumnCount(heads.size());
    table->setHorizontalHeaderLabels(heads);
    table->verticalHeader()->hide();
    // Rows as tight as a list's, so that a panel shows many.
    table->verticalHeader()->setMinimumSectionSize(table->fontMetrics().height() + 4);
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 4);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // One row at a time, so a panel can take the first selected item's row as the choice.
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->horizontalHeader()->setStretchLastSection(true);
    return table;
}

void SetPanelBody(QDockWidget* panel, QLayout* above, QTableWidget* table)
{
    auto* body = new QWidget(panel);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(4, 4, 4, 4);
    // Panels without anything over the table pass null.
    if (above) column->addLayout(above);
    column->addWidget(table);
    // Set last, once the body has its layout; a dock widget may not show a body laid out later.
    panel->setWidget(body);
}
