#pragma once
// Fixtures shared by the suites: temporary folders and files, a canvas with
// fixed metrics that records what is drawn, and an editor set up with it.
#include "Canvas.h"
#include "HexEditor.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Bytes = std::vector<uint8_t>;

// A fresh folder, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& Path() const { return FPath; }
    std::string File(const std::string& name) const { return FPath + "/" + name; }
    std::string Write(const std::string& name, const Bytes& data) const;

private:
    std::string FPath;
};

// A small file system of its own: a tmpfs in a mount namespace of this
// thread (and of the programs it starts), which nothing outside the test
// sees. It needs the right to mount, as root has in CI.
class TSmallDisk {
public:
    explicit TSmallDisk(int size);
    ~TSmallDisk();
    TSmallDisk(const TSmallDisk&) = delete;
    TSmallDisk& operator=(const TSmallDisk&) = delete;
    bool Mounted() const { return FMounted; }
    const std::string& Path() const { return FDir.Path(); }

    // Takes every free byte for the guard's lifetime.
    std::shared_ptr<void> Fill() const;

private:
    TempDir FDir;
    bool FMounted = false;
};

// Writes fail beyond limit bytes for the guard's lifetime, as on a full disk;
// the signal that would end the program is ignored, as a program may.
class FileSizeLimit {
public:
    explicit FileSizeLimit(uint64_t limit);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    void (*FHandler)(int);
    uint64_t FOldLimit;
};

Bytes ReadAll(const std::string& path);
void WriteAll(const std::string& path, const Bytes& data);
// Delivers posted messages and other pending events.
void ProcessEvents();
// The message of the Exception the step raised, empty when it completed.
std::string RaisedMessage(const std::function<void()>& step);
// size bytes of filler that never forms "BIK" and holds no "e" or "E", with
// each text (a signature, say) written at its position.
Bytes WithSignatures(int size, const std::vector<std::pair<int, std::string>>& texts);

// A canvas whose characters are all CharWidth wide and RowTextHeight high,
// recording every call.
class TRecordingCanvas : public TCanvas {
public:
    static constexpr int CharWidth = 9;
    static constexpr int RowTextHeight = 16;
    struct Op {
        std::string Kind; // "text", "fill", "rect", "focus"
        TRect Rect;
        std::string Text;
        TColor TextColor = 0;
        TColor Background = 0;
        std::string FontName;
        int FontSize = 0;
        TColor PenColor = 0;
        TBrushStyle BrushStyle = bsSolid;
    };
    std::vector<Op> Ops;

    int TextWidth(const std::string& text) override { return CharWidth * (int)text.size(); }
    int TextHeight(const std::string&) override { return RowTextHeight; }
    void FillRect(const TRect& r) override;
    void Rectangle(const TRect& r) override;
    void DrawFocusRect(const TRect& r) override;
    void ExtTextOut(int x, int y, const TRect& r, const std::string& text, TColor textColor,
                    TColor background) override;
};

// An editor with the recording canvas installed, read as from a stored
// layout (so it holds the empty document "Untitled"), sized to show rows.
std::unique_ptr<THexEditor> MakeEditor(int width = 800, int height = 400);
// The recording canvas of an editor made by MakeEditor.
TRecordingCanvas& Recorder(THexEditor& editor);
// An editor holding the given bytes, loaded from a file in dir.
std::unique_ptr<THexEditor> EditorWith(const TempDir& dir, const Bytes& data, int width = 800, int height = 400);
// Every byte of the editor's document.
Bytes DocumentBytes(THexEditor& editor);

// Delivers what is posted, then waits while busy says so: a generous bound
// for a loaded machine, no timing.
void AwaitWhile(const std::function<bool()>& busy);

// A child process of pid (a program's decoding worker), once it has one;
// -1 when none comes within a generous bound or pid ends.
int AwaitChildProcess(int pid);
