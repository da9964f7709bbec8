#include "MainForm1.h"

#include "Application.h"
#include "BinkHeader.h"
#include "CarveError.h"
#include "CarveRun.h"
#include "Exceptions.h"
#include "Files.h"
#include "FolderHold.h"
#include "HexEditor.h"
#include "OpenDialog.h"
#include "OutputFolder.h"
#include "RunResults.h"
#include "RunTexts.h"
#include "Signals.h"
#include "Source.h"
#include "TrackName.h"
#include "Video.h"
#include "VideoFormat.h"
#include "VideoList.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include <QCheckBox>
#include <QCloseEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The scan's search state, one set for the program.
int FoundPos = -1;
std::vector<uint8_t> SearchBuffer;
int SearchLength = 0;
std::string SearchText;

constexpr int BlockSize = 2048;
// Blocks move a chunk at a time; pending messages are processed before each
// chunk, which keeps the window responsive at a fraction of the cost.
constexpr int BlocksPerChunk = 512;

// Turns SearchText, pairs of lower-case hex digits, into the pattern bytes.
void PrepareSearch()
{
    static const std::string digits = "0123456789abcdef";
    SearchBuffer.clear();
    for (size_t i = 0; i + 1 < SearchText.size(); i += 2)
        SearchBuffer.push_back((uint8_t)(16 * digits.find(SearchText[i]) + digits.find(SearchText[i + 1])));
    SearchLength = (int)SearchBuffer.size();
}

// The one local file of a drag, or "" when it carries anything else.
std::string DraggedFile(const QMimeData* data)
{
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls[0].isLocalFile()) return {};
    return urls[0].toLocalFile().toStdString();
}

Exception ChangedSinceLoading(const std::string& fileName, int64_t size, int64_t loadedSize)
{
    return Exception("Die Datei " + fileName + " hat sich seit dem Laden geändert (" + std::to_string(size) +
                     " statt " + std::to_string(loadedSize) + " Bytes)");
}

// The header at a video's offset, for the list; a read that fails is its verdict.
TVideoHeader HeaderAt(const std::string& file, int64_t offset)
{
    try {
        return ReadBinkHeader(TSource(file), offset);
    } catch (const TCarveError& e) {
        TVideoHeader header;
        header.Problem = e.what();
        return header;
    }
}

// Where the cut choice is kept between starts.
QSettings Settings()
{
    return QSettings("Reeltrawl", "Reeltrawl");
}
const char* const ExactCutKey = "ExactCut";

template <class T>
T* Place(T* widget, const char* name, int left, int top, int width, int height, bool visible)
{
    widget->setObjectName(name);
    widget->setGeometry(left, top, width, height);
    widget->setVisible(visible);
    return widget;
}
} // namespace


TMainForm::TMainForm(QWidget* parent) : QWidget(parent)
{
    CreateComponents();
    FormCreate(this);
}

TMainForm::~TMainForm() = default;

void TMainForm::CreateComponents()
{
    setObjectName("MainForm");
    setWindowTitle("Reeltrawl");
    TFont font;
    font.SetHeight(-11);
    setFont(font.ToQFont());
    resize(276, 62); // client area of the 284 x 89 window

    HexEditor1 = Place(new THexEditor(this), "HexEditor1", 32, 80, 25, 25, false);
    Search = Place(new QPushButton("&Suchen", this), "Search", 112, 80, 75, 25, false);
    Open = Place(new QPushButton("&Öffnen", this), "Open", 8, 8, 75, 25, true);
    OpenDialog1 = new TOpenDialog(this);
    OpenDialog1->setObjectName("OpenDialog1");
    OpenDialog1->Filter = "Alle Dateien (*.*)|*.*";
    Rip = Place(new QPushButton("&Grabben", this), "Rip", 192, 80, 75, 25, false);
    edtStart = Place(new QLineEdit(this), "edtStart", 8, 56, 121, 21, false);
    Label1 = Place(new QLabel("Startwert:", this), "Label1", 8, 40, 50, 13, false);
    Label2 = Place(new QLabel("Endwert:", this), "Label2", 144, 40, 50, 13, false);
    edtEnd = Place(new QLineEdit(this), "edtEnd", 144, 56, 121, 21, false);
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName("StatusBar1");
    StatusBar1->setFixedHeight(19);
    ProgressBar1 = new QProgressBar(StatusBar1);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setRange(0, 1000);
    ProgressBar1->setTextVisible(false);
    // Narrow enough to leave the longest status text whole in the window's
    // width; the border resizes the window, so the grip's room goes to it.
    ProgressBar1->setFixedSize(36, 8);
    ProgressBar1->hide();
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->setContentsMargins(0, 0, 4, 0);
    StatusBar1->addPermanentWidget(ProgressBar1);
    EndBtn = Place(new QPushButton("&Beenden", this), "EndBtn", 184, 8, 75, 25, true);
    ExactCut = Place(new QCheckBox("E&xakt", this), "ExactCut", 105, 12, 60, 17, true);
    ExactCut->setToolTip(QString::fromStdString(
        "Aus: jedes Video bis zur nächsten Signatur seiner Version, in ganzen 2048-Byte-Blöcken.\n"
        "An: jedes Video genau so lang, wie sein Header sagt, in den Formaten " + ExactFormatsText() +
        "; ungültige Kandidaten werden mit ihrem Grund übersprungen."));
    ExactCut->setChecked(Settings().value(ExactCutKey, false).toBool());
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    Timer1->setInterval(1000);
    Timer1->setSingleShot(true);
    // Qt widgets take the system's visual style by themselves; the component
    // stays so that the window holds all of its layout.
    XPManifest1 = new QObject(this);
    XPManifest1->setObjectName("XPManifest1");

    // The buttons keep their places; below them the list and its folder take
    // the room once shown, and the status bar keeps to the bottom edge.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* results = new QVBoxLayout;
    results->setContentsMargins(8, 41, 8, 4);
    results->setSpacing(4);
    FResults = std::make_unique<TRunResults>(*this, *results);
    VideoList = FResults->List;
    FolderLabel = FResults->FolderLine;
    layout->addLayout(results, 1);
    layout->addStretch();
    layout->addWidget(StatusBar1);

    setAcceptDrops(true);

    setTabOrder(HexEditor1, Search);
    setTabOrder(Search, Open);
    setTabOrder(Open, Rip);
    setTabOrder(Rip, edtStart);
    setTabOrder(edtStart, edtEnd);
    setTabOrder(edtEnd, EndBtn);

    HexEditor1->SetBytesPerLine(16);
    HexEditor1->SetBytesPerColumn(2);
    HexEditor1->SetTranslation(ttAnsi);
    HexEditor1->SetOffsetDisplay(odHex);
    HexEditor1->SetOffsetSeparator(':');
    HexEditor1->SetFocusFrame(true);
    HexEditor1->SetControlCursor(crIBeam);
    TFont editorFont;
    editorFont.Name = "Courier";
    editorFont.SetHeight(-16);
    HexEditor1->SetFont(editorFont);
    TColors& colors = *HexEditor1->Colors();
    colors.SetBackground(clWindow);
    colors.SetPositionBackground(clMaroon);
    colors.SetPositionText(clWhite);
    colors.SetChangedBackground(11075583);
    colors.SetChangedText(clMaroon);
    colors.SetCursorFrame(clNavy);
    colors.SetOffset(clBlack);
    colors.SetOddColumn(clBlue);
    colors.SetEvenColumn(clNavy);
    HexEditor1->Loaded();
    // Loading a large file takes seconds: the bar follows the copy, and the
    // window stays responsive and can be ended meanwhile.
    HexEditor1->OnLoadProgress = [this](int64_t done, int64_t total) {
        ShowProgress(done, total);
        ProcessMessages();
    };

    connect(Open, &QPushButton::clicked, this, [this] { OpenClick(Open); });
    connect(EndBtn, &QPushButton::clicked, this, [this] { EndBtnClick(EndBtn); });
    connect(Search, &QPushButton::clicked, this, [this] { Run([this] { return SearchClick(Search); }); });
    connect(Rip, &QPushButton::clicked, this, [this] { Run([this] { return RipClick(Rip); }); });
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(Timer1); });
    connect(ExactCut, &QCheckBox::toggled, this, [](bool exact) { Settings().setValue(ExactCutKey, exact); });

    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TMainForm::FormCreate(QObject*)
{
    TrackNumber = 1;
    OutputFolder = TrackFolder(ExtractFilePath(Application().ExeName()));
    StatusBar1->setToolTip(QString::fromStdString("Track-Dateien: " + OutputFolder));
}

void TMainForm::OpenClick(QObject*)
{
    if (Running()) return; // a run owns the window, however it was started
    BinkVersion = 0;
    if (!OpenDialog1->Execute()) return;
    StartRun();
}

void TMainForm::RunFile(const std::string& fileName, TStart start)
{
    BinkVersion = 0;
    OpenDialog1->FileName = fileName;
    StartRun();
    if (start == TStart::Now) Timer1Timer(Timer1);
}

bool TMainForm::Running() const
{
    return FInRun || Timer1->isActive();
}

// What follows a confirmed open dialog.
void TMainForm::StartRun()
{
    edtEnd->clear();
    edtStart->clear();
    ScanFinished = false;
    FEndRequested = false;
    Open->setEnabled(false);
    ExactCut->setEnabled(false);
    VideoList->Clear();
    ShowProgress(0, 1);
    ProgressBar1->show();
    SetStatus(carve::LoadingText);
    Timer1->start();
}

// A drop is a file chosen; during a run it is refused, as Open is.
void TMainForm::dragEnterEvent(QDragEnterEvent* event)
{
    if (!Running() && !DraggedFile(event->mimeData()).empty()) event->acceptProposedAction();
}

void TMainForm::dropEvent(QDropEvent* event)
{
    const std::string file = DraggedFile(event->mimeData());
    if (Running() || file.empty()) return;
    event->acceptProposedAction();
    RunFile(file);
}

void TMainForm::EndBtnClick(QObject*)
{
    close();
}

// Closing the window during a run ends the program: the run stops at its
// next chance, as on a termination signal, instead of going on unseen.
void TMainForm::closeEvent(QCloseEvent* event)
{
    if (Running()) {
        FEndRequested = true;
        Timer1->stop();
    }
    QWidget::closeEvent(event);
}

void TMainForm::Timer1Timer(QObject*)
{
    Timer1->stop();
    Run([this] { return FirstSearch(); });
}

// The steps follow one another in a loop, never by nesting, so the number of
// videos is unlimited. Open stays off meanwhile: two runs never interleave.
void TMainForm::Run(const std::function<TStep()>& first)
{
    FInRun = true;
    Open->setEnabled(false);
    try {
        TStep step = first();
        while (step != TStep::End) step = step == TStep::Search ? SearchClick(Search) : RipClick(Rip);
    } catch (const ETerminated&) {
        // The program is ending: the event loop ends it once the run is left.
    } catch (const std::exception& e) {
        Application().ShowException(e);
    }
    if (FFolderHold) FFolderHold->EndRun();
    VideoList->ShowPending();
    ProgressBar1->hide();
    Open->setEnabled(true);
    ExactCut->setEnabled(true);
    FInRun = false;
}

// The points where the window stays responsive are also where a run stops
// when the program is told to end.
void TMainForm::ProcessMessages()
{
    Application().ProcessMessages();
    CheckEnd();
}

void TMainForm::CheckEnd()
{
    CheckTerminated();
    if (FEndRequested) throw ETerminated(0); // no signal: the window was closed
}

TMainForm::TStep TMainForm::FirstSearch()
{
    ProcessMessages();
    const int64_t size = ProbeChosenFile();
    TakeOutputFolder();
    // The one seam: a run the hidden editor does not take runs on the
    // command line's engine, with the same texts, question and list.
    if (TCarveRun::Takes(size, ExactCut->isChecked())) {
        TCarveRun(*this, TrackNumber, ExactCut->isChecked()).Run(OpenDialog1->FileName, OutputFolder);
        return TStep::End;
    }
    HexEditor1->LoadFromFile(OpenDialog1->FileName);
    ShowProgress(0, 1); // the scan starts at the beginning
    SetStatus(carve::StartedText);
    if (HexEditor1->DataSize() <= 0) return TStep::End;
    FoundPos = -1;
    SearchBuffer.clear();
    SearchText = "42494b";
    PrepareSearch();
    FoundPos = FindSignature();
    if (FoundPos == -1) {
        ScanFinished = true;
    } else {
        switch (HexEditor1->GetMemory(FoundPos + 3)) {
        case 'i': BinkVersion = 1; break;
        case 'h': BinkVersion = 2; break;
        case 'f': BinkVersion = 3; break;
        default: break;
        }
        edtStart->setText(QString::number(FoundPos));
        SelectSignature();
    }
    if (!ScanFinished) return TStep::Search;
    SetStatus(carve::NoVideosText);
    return TStep::End;
}

// The scan reads the working copy and the extraction the chosen file, so the
// two must hold the same bytes. The editor keeps its old document when it
// cannot read a file (and reports a copy cut short itself), so that case
// ends the run here. Returns the file's size.
int64_t TMainForm::ProbeChosenFile()
{
    const std::string& fileName = OpenDialog1->FileName;
    try {
        TUntypedFile probe;
        probe.Reset(fileName);
        return probe.Size();
    } catch (const EInOutError& e) {
        throw Exception("Datei kann nicht geladen werden: " + fileName + " (" + ReadFailureReason(fileName, e) + ")");
    }
}

// Another run writing into the same folder, this program's or the command
// line's, would mix its Track files with this one's: a run holds the
// folder's lock, and waits for it with the window responsive. The window
// replaces Track files of the same name as it always has, unless another
// window shares the folder (see TFolderHold).
void TMainForm::TakeOutputFolder()
{
    if (!FFolderHold) FFolderHold = std::make_unique<TFolderHold>(OutputFolder);
    bool waited = false;
    TrackNumber = FFolderHold->BeginRun(
        TrackNumber,
        [&] {
            waited = true;
            ShowWaiting("Warte auf den Ordner " + OutputFolder + ": ein anderer Lauf schreibt dort.");
        },
        [this] {
            ProcessMessages();
            QThread::msleep(50);
        });
    if (waited) {
        ShowWaiting({});
        SetStatus(carve::LoadingText);
    }
    FResults->ShowFolder(OutputFolder, FFolderHold->NumbersOn());
}

// The wait's text is long (the folder's full name): the status line shows
// what fits, its tooltip and the line below the list the whole of it. An
// empty text ends the wait.
void TMainForm::ShowWaiting(const std::string& text)
{
    StatusBar1->setToolTip(QString::fromStdString(text.empty() ? "Track-Dateien: " + OutputFolder : text));
    FResults->ShowWaiting(text);
    if (!text.empty()) SetStatus(text);
}

TMainForm::TStep TMainForm::SearchClick(QObject*)
{
    FoundPos = -1;
    SearchBuffer.clear();
    switch (BinkVersion) {
    case 1: SearchText = "42494b69"; break;
    case 2: SearchText = "42494b68"; break;
    case 3: SearchText = "42494b66"; break;
    default:
        if (!AskUnknownVersion()) return TStep::End;
        SearchText = "42494b";
    }
    PrepareSearch();
    ShowProgress(HexEditor1->GetCursorPos(), HexEditor1->DataSize());
    ProcessMessages();
    FoundPos = FindSignature();
    if (FoundPos == -1) {
        edtEnd->setText(QString::number(HexEditor1->DataSize()));
        ScanFinished = true;
        return TStep::Rip;
    }
    // Offset 4 may lie beyond the largest int; no document reaches there, so
    // GetMemory refuses it as it refuses any position past the end.
    const uint8_t c = HexEditor1->GetMemory((int)std::min<int64_t>((int64_t)FoundPos + 4, INT_MAX));
    edtEnd->setText(QString::number(FoundPos));
    SelectSignature();
    // A signature followed by "e" does not end the current video.
    return c == 'e' ? TStep::Search : TStep::Rip;
}

TMainForm::TStep TMainForm::RipClick(QObject*)
{
    SetStatus(carve::ExtractingText);
    const int end = StrToInt(edtEnd->text().toStdString());
    const int start = StrToInt(edtStart->text().toStdString());
    const int64_t blocks = (int64_t)std::trunc((end - (double)start) / BlockSize) + 1;
    const std::string& source = OpenDialog1->FileName;
    // Both files close on every way out, errors included.
    TUntypedFile input;
    input.Reset(source);
    // The positions were found in the working copy: a file that has changed
    // its size since would give Track files cut at the wrong places.
    const int64_t size = HexEditor1->DataSize();
    if (const int64_t now = input.Size(); now != size) throw ChangedSinceLoading(source, now, size);
    const int number = TrackNumber;
    const std::string trackFile = OutputFolder + carve::TrackFileName(number);
    ++TrackNumber;
    TUntypedFile output;
    OpenTrackFile(output, trackFile, input);
    input.Seek(start);
    const int64_t requested = std::max<int64_t>(0, blocks * BlockSize);
    const int64_t expected = std::min(requested, std::max<int64_t>(0, size - start));
    int64_t written = 0;
    try {
        written = CopyBlocks(input, output, start, requested, expected, trackFile);
    } catch (const ETerminated&) {
        DeleteFile(trackFile); // a Track file is whole or not there at all
        throw;
    }
    output.Close();
    input.Close();
    TVideo video;
    video.File = source;
    video.Number = number;
    video.Offset = start;
    video.Length = written;
    video.Track = trackFile;
    video.Header = HeaderAt(source, start);
    AddVideo(video);
    edtStart->setText(edtEnd->text());
    if (!ScanFinished) return TStep::Search;
    SetStatus(carve::ExtractedText);
    return TStep::End;
}

// The question before every further search when the first signature's
// version is unknown; No closes the window, which ends the program.
bool TMainForm::AskUnknownVersion()
{
    if (Application().MessageBox(carve::UnsupportedVersionQuestion, "Warnung!!!", MB_YESNO | MB_ICONQUESTION) == IDYES)
        return true;
    close();
    return false;
}

// Writing over the chosen file would destroy the very data being read:
// the Track file's name must not stand for it, neither as the file itself
// (or a hard link to it) nor as the name it was chosen by.
void TMainForm::OpenTrackFile(TUntypedFile& output, const std::string& trackFile, const TUntypedFile& input)
{
    const std::string& source = OpenDialog1->FileName;
    const TFileId target = FileIdOf(trackFile);
    if (!(target == TFileId{}) && (target == input.Id() || target == FileIdOf(source)))
        throw Exception("Die Track-Datei " + trackFile + " ist die gewählte Datei " + source +
                        " und wird nicht überschrieben.");
    output.Rewrite(trackFile);
}

// Copies the requested bytes, whole blocks, from start on; a short read
// means the chosen file has ended and the remaining blocks would read
// nothing, which must not come before the size it had when loaded.
int64_t TMainForm::CopyBlocks(TUntypedFile& input, TUntypedFile& output, int64_t start, int64_t requested,
                              int64_t expected, const std::string& trackFile)
{
    std::vector<uint8_t> buffer((size_t)std::min<int64_t>(requested, BlockSize * BlocksPerChunk));
    int64_t done = 0;
    while (done < requested) {
        ProcessMessages();
        const int count = (int)std::min<int64_t>(requested - done, (int64_t)buffer.size());
        const int n = input.BlockRead(buffer.data(), count);
        output.BlockWrite(buffer.data(), n);
        done += n;
        ShowProgress(start + done, HexEditor1->DataSize());
        if (OnRipProgress) OnRipProgress(trackFile, done, expected);
        if (n < count) {
            if (done < expected) throw ChangedSinceLoading(OpenDialog1->FileName, start + done, HexEditor1->DataSize());
            break;
        }
    }
    return done;
}

int TMainForm::FindSignature()
{
    return HexEditor1->Find(SearchBuffer.data(), SearchLength, HexEditor1->GetCursorPos(), HexEditor1->DataSize() - 1,
                            false, false);
}

// Cursor on the signature's last byte, the signature selected: the next
// search starts there.
void TMainForm::SelectSignature()
{
    HexEditor1->SetSelStart(FoundPos + SearchLength - 1);
    HexEditor1->SetSelEnd(FoundPos);
}

void TMainForm::AddVideo(const TVideo& video)
{
    FResults->Add(video);
}

void TMainForm::ShowProgress(int64_t position, int64_t total)
{
    ProgressBar1->setValue(total > 0 ? (int)(std::clamp<int64_t>(position, 0, total) * 1000 / total) : 0);
}

void TMainForm::SetStatus(const std::string& text)
{
    StatusBar1->showMessage(QString::fromStdString(text));
}

std::string TMainForm::StatusText() const
{
    return StatusBar1->currentMessage().toStdString();
}
