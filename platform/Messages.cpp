/*
 * Queues a TMessage for target as a Qt event, whose type is registered once, on first use.
 */
#include "Messages.h"

#include <QCoreApplication>

QEvent::Type TMessageEvent::EventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostMessage(QObject* target, uint32_t msg, intptr_t wParam, intptr_t lParam)
{
    QCoreApplication::postEvent(target, new TMessageEvent(TMessage{msg, wParam, lParam}));
}
