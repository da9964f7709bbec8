// Saving a large document: the working copy is copied whole into a new file
// beside the target, put on disk and renamed over the target.
// Usage: bench_save <file> <target>. Prints milliseconds and the peak resident memory.
#include "HexEditor.h"

#include <chrono>
#include <cstdio>

#include <QApplication>

#include <sys/resource.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_save <file> <target>\n");
        return 2;
    }
    THexEditor editor;
    editor.Loaded();
    editor.LoadFromFile(argv[1]);
    if (editor.DataSize() < 1) {
        std::fprintf(stderr, "cannot load %s, or it is empty\n", argv[1]);
        return 1;
    }
    const auto start = std::chrono::steady_clock::now();
    editor.SaveToFile(argv[2]);
    const double saveMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("save_ms %.1f\n", saveMs);
    std::printf("peak_mib %.1f\n", usage.ru_maxrss / 1024.0);
    return 0;
}
