#pragma once
// What the runs found, below the window's buttons: the list, and under it
// the line that names the folder the Track files went to (a click opens it)
// and how they are numbered. Both appear with the first row, and the window
// grows to hold them; while a run waits for its folder, the line says so in
// full. Further columns, filled after a row is shown, belong to the list.
#include <QSize>

#include <string>

class QLabel;
class QVBoxLayout;
class QWidget;
class TVideoList;
struct TVideo;

class TRunResults {
public:
    // The list and the line as children of window, placed in layout.
    TRunResults(QWidget& window, QVBoxLayout& layout);

    TVideoList* const List;
    QLabel* const FolderLine;

    void Add(const TVideo& video);
    // folder ends in a separator; numbersOn: the numbers go on after another
    // run's files.
    void ShowFolder(const std::string& folder, bool numbersOn);
    // The text of a wait; an empty one ends the wait.
    void ShowWaiting(const std::string& text);

private:
    void GrowWindow();
    void WidenForColumns();
    // Resized to size, as far as the screen allows, then moved back where it
    // would leave the screen.
    void ResizeWithinScreen(QSize size);

    QWidget& FWindow;
    std::string FFolder;
    QSize FSizeBeforeWait;
};
