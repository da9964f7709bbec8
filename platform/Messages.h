#pragma once
// Window messages posted to a control: delivered later by the event loop,
// never inside the posting call.
#include <cstdint>

#include <QEvent>

class QObject;

constexpr uint32_t WM_USER = 0x0400;

struct TMessage {
    uint32_t Msg = 0;
    intptr_t WParam = 0;
    intptr_t LParam = 0;
};

class TMessageEvent : public QEvent {
public:
    static QEvent::Type EventType();
    explicit TMessageEvent(const TMessage& m) : QEvent(EventType()), Message(m) {}
    TMessage Message;
};

void PostMessage(QObject* target, uint32_t msg, intptr_t wParam, intptr_t lParam);
