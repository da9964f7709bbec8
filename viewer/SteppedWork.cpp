/*
 * Runs a step function in timed turns, with a zero timer between them to let the event loop in.
 */
#include "SteppedWork.h"

#include <QElapsedTimer>

TSteppedWork::TSteppedWork(QObject* parent) : QObject(parent)
{
    FTimer.setSingleShot(true);
    connect(&FTimer, &QTimer::timeout, this, &TSteppedWork::Turn);
}

void TSteppedWork::Start(std::function<bool()> step)
{
    Cancel();
    FStep = std::move(step);
    Turn();
}

void TSteppedWork::Cancel()
{
    if (!FStep) return;
    // Cleared before Finished is emitted, so a slot may Start new work.
    FStep = nullptr;
    FTimer.stop();
    emit Finished(true);
}

void TSteppedWork::Turn()
{
    QElapsedTimer clock;
    clock.start();
    // The step may cancel or restart the work: hold it for this turn.
    const std::function<bool()> step = FStep;
    bool more = step();
    while (more && FStep && clock.elapsed() < FTurn) more = step();
    // A step that cancelled has already caused Finished(true).
    if (!FStep) return;
    if (!more) {
        FStep = nullptr;
        emit Finished(false);
        return;
    }
    emit Progressed();
    FTimer.start(0);
}
