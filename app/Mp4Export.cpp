/*
 * Converts one Track file to MP4 on a worker thread and reports back to the window's thread. Start
 * asks for the target, opens the dialog and launches Convert. While that runs, the worker stores
 * its frame counts in atomics that a timer reads, and polls the stop flag that the dialog or the
 * destructor sets. Convert ends by queuing Done, which joins the thread, removes the dialog and
 * announces the end.
 */
#include "Mp4Export.h"

#include "Application.h"
#include "CarveError.h"
#include "CheckText.h"
#include "OutputFile.h"
#include "Source.h"

#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

namespace {
constexpr int Steps = 1000;
} // namespace

TMp4Export::TMp4Export(QWidget* window) : QObject(window), FWindow(window)
{
    FPoll.setInterval(100);
    connect(&FPoll, &QTimer::timeout, this, &TMp4Export::ShowProgress);
}

TMp4Export::~TMp4Export()
{
    FStop = true;
    // Convert uses this object's members, so they must outlive the thread.
    if (FWorker.joinable()) FWorker.join();
}

void TMp4Export::Start(const std::string& trackFile)
{
    // The thread stays joinable until Done joins it, so a conversion that has ended but is not yet
    // reported still blocks a new one.
    if (Running()) return;
    const QFileInfo track(QFile::decodeName(QByteArray::fromStdString(trackFile)));
    std::string target = QFile::encodeName(track.absolutePath() + "/" + track.completeBaseName() + ".mp4").toStdString();
    if (!Application().Interaction().SaveFile("MP4-Video (*.mp4)|*.mp4", target)) return;
    if (QFileInfo(QFile::decodeName(QByteArray::fromStdString(target))) == track) {
        Application().MessageBox("Die Track-Datei kann nicht ihr eigenes MP4-Video werden: " + target,
                                 Application().Title, MB_OK | MB_ICONSTOP);
        return;
    }
    FStop = false;
    FDone = 0;
    FTotal = 0;
    FDialog = new QProgressDialog(track.fileName() + " wird als MP4 gespeichert …", "Abbrechen", 0, Steps, FWindow);
    FDialog->setObjectName("mp4Progress");
    FDialog->setWindowTitle("Als MP4 speichern");
    // At full count the dialog stays open until Done removes it.
    FDialog->setAutoClose(false);
    FDialog->setAutoReset(false);
    connect(FDialog, &QProgressDialog::canceled, this, [this] { FStop = true; });
    FDialog->show();
    FPoll.start();
    FWorker = std::thread([this, trackFile, target] { Convert(trackFile, target); });
}

void TMp4Export::Convert(const std::string& trackFile, const std::string& target)
{
    std::string error;
    try {
        const TSource source(trackFile);
        TDecodeRequest request;
        request.Reader = &source;
        request.Length = source.Size();
        request.Format = "mp4";
        request.Continue = [this](int64_t done, int64_t total) {
            FDone = done;
            FTotal = total;
            return !FStop;
        };
        // The user chose to replace a file there: it goes only for a complete one.
        const TDecodeOutcome outcome = ConvertToFile(FWorkers, request, target, true);
        const TDecodeCheck& check = outcome.Check;
        // A picture too large to convert is no verdict on the video.
        if (outcome.Stopped) {
        } else if (check.Verdict == TDecodeVerdict::TooLarge) error = check.Error;
        else if (check.Verdict != TDecodeVerdict::Playable) error = CheckText(check);
    } catch (const TCarveError& e) {
        error = e.what();
    }
    // Queued, so that Done runs on the window's thread, where widgets may be touched; after a stop
    // the error is empty and no message appears.
    QMetaObject::invokeMethod(this, [this, error] { Done(error); }, Qt::QueuedConnection);
}

void TMp4Export::ShowProgress()
{
    // The total is 0 until the worker first reports; then 300 of 1200 frames give 1000 * 300 /
    // 1200 = 250.
    const int64_t total = FTotal;
    if (total > 0) FDialog->setValue((int)(Steps * std::min<int64_t>(FDone, total) / total));
}

void TMp4Export::Done(const std::string& error)
{
    FWorker.join();
    FPoll.stop();
    delete FDialog;
    FDialog = nullptr;
    if (!error.empty())
        Application().MessageBox("Das MP4-Video wurde nicht gespeichert: " + error, Application().Title,
                                 MB_OK | MB_ICONSTOP);
    emit Finished();
}
