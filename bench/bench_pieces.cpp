// The control on a document of pieces over a file: opening to the first
// painted screen, one changed byte saved, one byte inserted at the start, and
// the peak memory after a few thousand edits. Opening is timed from the
// call to the first screen painted, and from the program's start.
// Usage: bench_pieces open|save|insert|memory <file>. Prints "name value" lines.
#include "HexEditor.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <random>

#include <QApplication>

#include <sys/resource.h>

namespace {
double MsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const auto start = std::chrono::steady_clock::now();
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_pieces open|save|insert|memory <file>\n");
        return 2;
    }
    const std::string mode = argv[1];
    THexEditor editor;
    editor.resize(900, 700);
    editor.Loaded();
    editor.viewport()->grab(); // the empty control, as the window shows it before a file
    const auto opening = std::chrono::steady_clock::now();
    editor.OpenDocument(argv[2]);
    const int64_t size = editor.Size();
    editor.viewport()->grab(); // paints the first screen
    if (mode == "open") {
        std::printf("start_ms %.2f\n", MsSince(start));
        std::printf("open_ms %.2f\n", MsSince(opening));
    } else if (mode == "save") {
        editor.SelectFrom(size / 2);
        editor.WMChar('5');
        const auto saving = std::chrono::steady_clock::now();
        editor.SaveToFile(argv[2]);
        std::printf("save_ms %.2f\n", MsSince(saving));
    } else if (mode == "insert") {
        const uint8_t b = 0x42;
        const auto inserting = std::chrono::steady_clock::now();
        editor.InsertBuffer(&b, 1, 0);
        std::printf("insert_ms %.3f\n", MsSince(inserting));
    } else if (mode == "memory") {
        // Typing, insertions and deletions spread over the whole file.
        std::mt19937_64 rng(1);
        for (int i = 0; i < 3000; ++i) {
            const int64_t pos = (int64_t)(rng() % (uint64_t)editor.Size());
            const uint8_t data[4] = {1, 2, 3, 4};
            switch (i % 3) {
            case 0: editor.ChangeByte(editor.ReadByte(pos), (uint8_t)i, pos, editor.LineOfPosition(pos)); break;
            case 1: editor.InsertBuffer(data, 4, pos); break;
            default:
                editor.SelectFrom(pos);
                editor.DeleteOneByte(false);
                break;
            }
            if (i % 100 == 0) editor.viewport()->grab();
        }
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("peak_mib %.1f\n", usage.ru_maxrss / 1024.0);
    }
    return 0;
}
