#pragma once
// "Als MP4 speichern…": a Track file converted for any player on a thread of
// its own, while a small dialog shows how far it has come and offers
// Abbrechen. The window stays usable meanwhile; closing it stops the
// conversion, and a stopped or failed one leaves no file behind and a file
// the user chose to replace as it was.
#include "DecoderPool.h"

#include <QObject>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class QProgressDialog;
class QWidget;

class TMp4Export : public QObject {
    Q_OBJECT
public:
    explicit TMp4Export(QWidget* window);
    // Stops a conversion under way and waits for it.
    ~TMp4Export() override;

    // Asks where to save the video of trackFile (through the application's
    // interaction) and converts it there; a message box says why not, if it
    // cannot. One conversion at a time.
    void Start(const std::string& trackFile);
    bool Running() const { return FWorker.joinable(); }

signals:
    // The conversion ended: written, stopped or failed.
    void Finished();

private:
    void Convert(const std::string& trackFile, const std::string& target);
    void ShowProgress();
    // On the window's thread once the worker is done; error empty when the file was written.
    void Done(const std::string& error);

    QWidget* FWindow;
    QProgressDialog* FDialog = nullptr;
    QTimer FPoll; // the dialog follows the worker's progress a few times a second
    TDecoderPool FWorkers; // kept for the next conversion
    std::thread FWorker;
    std::atomic<bool> FStop{false};
    std::atomic<int64_t> FDone{0}, FTotal{0}; // frames
};
