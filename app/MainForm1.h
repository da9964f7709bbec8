#pragma once
// The main window: two buttons and a status line over a hidden hex editor
// that serves as the file engine. A run (load, scan, extraction) starts from
// Open and runs inside the one-shot timer's event.
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTimer;
class THexEditor;
class TOpenDialog;
class TUntypedFile;

class TMainForm : public QWidget {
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
    void EndBtnClick(QObject* Sender);
    // The timer's event: loads the chosen file and runs the whole scan cycle.
    void Timer1Timer(QObject* Sender);
    TStep SearchClick(QObject* Sender);
    TStep RipClick(QObject* Sender);

    std::string StatusText() const;

private:
    void CreateComponents();
    TStep FirstSearch();
    void LoadChosenFile();
    void Run(const std::function<TStep()>& first);
    int FindSignature();
    void SelectSignature();
    void CopyBlocks(TUntypedFile& input, TUntypedFile& output, int64_t requested, int64_t expected,
                    const std::string& trackFile);
    void SetStatus(const std::string& text);
};

// "Track" + the number padded with zeros to three digits + ".bik".
std::string TrackFileName(int number);
