// Inserting and deleting one byte at position 0 of a large document, and
// undoing both: every byte behind the edit moves through the working copy in
// bounded chunks, so each takes the time of rewriting the file once and
// memory stays flat.
// Usage: bench_edit <file>. Prints milliseconds and the peak resident memory.
#include "HexEditor.h"

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include <QApplication>

#include <sys/resource.h>

namespace {
using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double PeakMiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // ru_maxrss is in KiB
}

// Bytes at sampled positions, the ends included, read from the working copy.
std::vector<uint8_t> Sample(THexEditor& editor, const std::vector<int>& positions, int shift)
{
    std::vector<uint8_t> bytes;
    for (int p : positions) bytes.push_back(editor.GetMemory(p + shift));
    return bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_edit <file>\n");
        return 2;
    }
    THexEditor editor;
    editor.Loaded();

    auto start = Clock::now();
    editor.LoadFromFile(argv[1]);
    const double loadMs = MsSince(start);
    const int size = editor.DataSize();
    if (size < 2) {
        std::fprintf(stderr, "cannot load %s, or it holds less than 2 bytes\n", argv[1]);
        return 1;
    }
    const double loadedPeak = PeakMiB();

    std::mt19937 rng(7);
    std::vector<int> positions = {0, size - 1};
    for (int i = 0; i < 4096; ++i) positions.push_back((int)(rng() % (uint32_t)size));
    const std::vector<uint8_t> before = Sample(editor, positions, 0);

    const uint8_t b = 0x5A;
    start = Clock::now();
    editor.InsertBuffer(&b, 1, 0);
    const double insertMs = MsSince(start);
    bool ok = editor.DataSize() == size + 1 && editor.GetMemory(0) == b && Sample(editor, positions, 1) == before;

    start = Clock::now();
    editor.DeleteOneByte(false);
    const double deleteMs = MsSince(start);
    ok = ok && editor.DataSize() == size && Sample(editor, positions, 0) == before;

    start = Clock::now();
    editor.Undo(); // the deletion
    const double undoDeleteMs = MsSince(start);
    ok = ok && editor.DataSize() == size + 1 && editor.GetMemory(0) == b && Sample(editor, positions, 1) == before;

    start = Clock::now();
    editor.Undo(); // the insertion
    const double undoInsertMs = MsSince(start);
    ok = ok && editor.DataSize() == size && Sample(editor, positions, 0) == before;

    std::printf("size_bytes %d\n", size);
    std::printf("load_ms %.1f\n", loadMs);
    std::printf("insert_ms %.1f\n", insertMs);
    std::printf("delete_ms %.1f\n", deleteMs);
    std::printf("undo_delete_ms %.1f\n", undoDeleteMs);
    std::printf("undo_insert_ms %.1f\n", undoInsertMs);
    std::printf("peak_after_load_mib %.1f\n", loadedPeak);
    std::printf("peak_mib %.1f\n", PeakMiB());
    std::printf("document_intact %s\n", ok ? "yes" : "NO");
    return ok ? 0 : 1;
}
