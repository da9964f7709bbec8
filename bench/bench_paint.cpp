// Repaint cost of a visible editor at the start and at the end of a large
// document. Painting draws only the visible cells, each reading through the
// 64 KiB display window, so the end of a 1 GiB file repaints as fast as its
// start. Usage: bench_paint [size in MiB, default 1024] [folder, default /tmp]
#include "HexEditor.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QApplication>

#include <fcntl.h>
#include <unistd.h>

namespace {
using Clock = std::chrono::steady_clock;

// Counts the cells the grid asks for, to show that only visible ones are drawn.
class TCountingEditor : public THexEditor {
public:
    long Cells = 0;
    void DrawCell(int col, int64_t row, const TRect& rect, TGridDrawState state) override
    {
        ++Cells;
        THexEditor::DrawCell(col, row, rect, state);
    }
};

// A sparse file of the given size with text at its start and its end.
bool MakeFile(const std::string& name, int64_t size)
{
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const char text[] = "BIKi reeltrawl paint benchmark, start and end of the document. ";
    bool ok = ::ftruncate(fd, size) == 0 && ::pwrite(fd, text, sizeof text, 0) == (ssize_t)sizeof text &&
              ::pwrite(fd, text, sizeof text, size - (int64_t)sizeof text) == (ssize_t)sizeof text;
    return ::close(fd) == 0 && ok;
}

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Average milliseconds of one full repaint, and the cells drawn by it.
double TimeRepaints(TCountingEditor& editor, int times, long& cells)
{
    editor.Cells = 0;
    auto start = Clock::now();
    for (int i = 0; i < times; ++i) editor.viewport()->repaint();
    cells = editor.Cells / times;
    return Ms(Clock::now() - start) / times;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int64_t mib = argc > 1 ? std::atoll(argv[1]) : 1024;
    const std::string folder = argc > 2 ? argv[2] : "/tmp";
    const std::string name = folder + "/bench_paint.bin";
    const int64_t size = std::min<int64_t>(mib << 20, MaxDocumentSize);
    if (!MakeFile(name, size)) {
        std::fprintf(stderr, "cannot write %s\n", name.c_str());
        return 1;
    }

    TCountingEditor editor;
    editor.resize(1000, 700);
    editor.Loaded();
    auto t0 = Clock::now();
    editor.LoadFromFile(name);
    const double loadMs = Ms(Clock::now() - t0);
    std::remove(name.c_str());
    editor.show();
    QApplication::processEvents();

    const int times = 50;
    long cellsTop = 0, cellsEnd = 0, cellsFirst = 0;
    const double top = TimeRepaints(editor, times, cellsTop);

    // Scrolling to the end moves the display window there on the first paint.
    t0 = Clock::now();
    editor.MoveColRow(2, editor.RowCount() - 1, true, true);
    TimeRepaints(editor, 1, cellsFirst);
    const double scrollAndPaint = Ms(Clock::now() - t0);
    const double end = TimeRepaints(editor, times, cellsEnd);

    std::printf("document            %lld bytes, %lld rows (load %.0f ms)\n", (long long)editor.DataSize(),
                (long long)editor.RowCount(), loadMs);
    std::printf("repaint at start    %.2f ms, %ld cells\n", top, cellsTop);
    std::printf("scroll to end+paint %.2f ms, %ld cells\n", scrollAndPaint, cellsFirst);
    std::printf("repaint at end      %.2f ms, %ld cells\n", end, cellsEnd);
    std::printf("ratio end/start     %.2f\n", end / top);
    return 0;
}
