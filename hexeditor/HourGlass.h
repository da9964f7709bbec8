#pragma once
// Shows the hourglass over a control while long work runs, and restores the
// control's own mouse cursor on every way out.
#include "Grid.h"

class THourGlass {
public:
    explicit THourGlass(TCustomGrid* grid) : FGrid(grid), FSaved(grid->ControlCursor())
    {
        grid->SetControlCursor(crHourGlass);
    }
    ~THourGlass() { FGrid->SetControlCursor(FSaved); }
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;

private:
    TCustomGrid* FGrid;
    TCursor FSaved;
};
