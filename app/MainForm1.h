#pragma once
// The main window: two buttons and a status line over a hidden hex editor
// that serves as the file engine. A run (load, scan, extraction) starts from
// Open, a file named on the command line or a file dropped on the window, and
// runs inside the one-shot timer's event.
#include "RunHost.h"

#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QTimer;
class THexEditor;
class TOpenDialog;
class TFolderHold;
class TRunResults;
class TUntypedFile;
class TVideoList;
struct TVideo;

class TMainForm : public QWidget, private TRunHost {
    Q_OBJECT
public:
    explicit TMainForm(QWidget* parent = nullptr);
    ~TMainForm() override;

    // Components, in the order of the window's layout.
    THexEditor* HexEditor1;
    QPushButton* Search;
    QPushButton* Open;
    TOpenDialog* OpenDialog1;
    QPushButton* Rip;
    QLineEdit* edtStart;
    QLabel* Label1;
    QLabel* Label2;
    QLineEdit* edtEnd;
    QStatusBar* StatusBar1;
    QPushButton* EndBtn;
    QTimer* Timer1;
    QObject* XPManifest1;
    QProgressBar* ProgressBar1; // in the status bar's right part, shown during a run
    // The cut of the next run: the window's own (unchecked) or the exact one
    // from the header. Remembered between starts.
    QCheckBox* ExactCut;
    // What the runs found, and the folder they wrote to; shown from the first
    // row on, below the buttons.
    TVideoList* VideoList;
    QLabel* FolderLabel;

    bool ScanFinished = false;
    uint8_t BinkVersion = 0;  // 0 unknown, 1 "i", 2 "h", 3 "f"
    int TrackNumber = 0;      // the next Track file; goes on across files
    std::string OutputFolder; // ends in a separator

    // Told how far the copy of a Track file has come; total is what the
    // chosen file can still give for it.
    std::function<void(const std::string& trackFile, int64_t done, int64_t total)> OnRipProgress;

    // The steps of a run; each names the step that follows it.
    enum class TStep { Search, Rip, End };

    void FormCreate(QObject* Sender);
    void OpenClick(QObject* Sender);
    // Starts a run on the file as if it had been chosen in the open dialog:
    // the same texts, and the timer's event a second later, or at once with
    // TStart::Now (then the call returns when the run has ended).
    enum class TStart { Timer, Now };
    void RunFile(const std::string& fileName, TStart start = TStart::Timer);
    // From a chosen file until its run has ended.
    bool Running() const;
    void EndBtnClick(QObject* Sender);
    // The timer's event: loads the chosen file and runs the whole scan cycle,
    // or the engine's run for a file of 2 GiB or more or the exact cut.
    void Timer1Timer(QObject* Sender);
    TStep SearchClick(QObject* Sender);
    TStep RipClick(QObject* Sender);

    std::string StatusText() const;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateComponents();
    void StartRun();
    void ProcessMessages() override;
    // Raises ETerminated once the program is to end (a signal, or the window
    // closed during a run).
    void CheckEnd() override;
    TStep FirstSearch();
    int64_t ProbeChosenFile();
    void TakeOutputFolder();
    void ShowWaiting(const std::string& text);
    void Run(const std::function<TStep()>& first);
    int FindSignature();
    void SelectSignature();
    bool AskUnknownVersion() override;
    void OpenTrackFile(TUntypedFile& output, const std::string& trackFile, const TUntypedFile& input);
    int64_t CopyBlocks(TUntypedFile& input, TUntypedFile& output, int64_t start, int64_t requested, int64_t expected,
                       const std::string& trackFile);
    void AddVideo(const TVideo& video) override;
    void ShowProgress(int64_t position, int64_t total) override;
    void SetStatus(const std::string& text) override;

    bool FInRun = false;
    bool FEndRequested = false; // the window was closed during a run
    std::unique_ptr<TFolderHold> FFolderHold; // from the first run on
    std::unique_ptr<TRunResults> FResults;
};
