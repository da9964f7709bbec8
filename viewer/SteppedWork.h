#pragma once
// Long work on the document, such as a search through gigabytes, done in
// small steps from the event loop: each turn runs steps for a few hundredths
// of a second, then the window draws and takes keys again. The first turn
// runs at once, so work that fits in it is done when Start returns.
#include <functional>

#include <QObject>
#include <QTimer>

class TSteppedWork : public QObject {
    Q_OBJECT
public:
    explicit TSteppedWork(QObject* parent);
    // Runs step until it returns false, or until Cancel; a running work is
    // cancelled first.
    void Start(std::function<bool()> step);
    void Cancel();
    bool Running() const { return bool(FStep); }
    // How long one turn runs steps; 0 runs one step a turn.
    void SetTurn(int milliseconds) { FTurn = milliseconds; }

signals:
    // After each turn that leaves work to do.
    void Progressed();
    // Once the work is done or cancelled.
    void Finished(bool cancelled);

private:
    void Turn();

    std::function<bool()> FStep;
    QTimer FTimer;
    // Long enough that the steps run near full speed, short enough that
    // typing and drawing do not lag behind.
    int FTurn = 40;
};
