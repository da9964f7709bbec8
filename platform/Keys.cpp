#include "Keys.h"

#include <bitset>

#include <QGuiApplication>
#include <QKeyEvent>

namespace {
std::bitset<256>& State()
{
    static std::bitset<256> state;
    return state;
}
}

bool GetKeyDown(int vk) { return vk >= 0 && vk < 256 && State()[vk]; }
void SetKeyDown(int vk, bool down)
{
    if (vk >= 0 && vk < 256) State()[vk] = down;
}
void ReleaseAllKeys() { State().reset(); }

namespace {
// The key of the digit row as '0'..'9', or 0. Qt names the symbol a key typed,
// so Shift+3 arrives as '#' or '§' depending on the layout, while the virtual
// key stays '3'. X keycodes 10..19 are the row's keys 1..9 and 0.
uint16_t DigitRowKey(const QKeyEvent& e)
{
    static const bool xKeycodes = QGuiApplication::platformName() == QLatin1String("xcb")
                                  || QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    const quint32 code = e.nativeScanCode();
    if (!xKeycodes || code < 10 || code > 19 || (e.modifiers() & Qt::KeypadModifier)) return 0;
    return code == 19 ? '0' : (uint16_t)('1' + (code - 10));
}
}

uint16_t VirtualKeyOf(const QKeyEvent& e)
{
    int k = e.key();
    if (k >= Qt::Key_0 && k <= Qt::Key_9) {
        if (e.modifiers() & Qt::KeypadModifier) return VK_NUMPAD0 + (k - Qt::Key_0);
        return (uint16_t)k;
    }
    if (uint16_t digit = DigitRowKey(e)) return digit;
    if (k >= Qt::Key_A && k <= Qt::Key_Z) return (uint16_t)k;
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return VK_F1 + (k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Tab: case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Return: case Qt::Key_Enter: return VK_RETURN;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_PageUp: return VK_PRIOR;
    case Qt::Key_PageDown: return VK_NEXT;
    case Qt::Key_End: return VK_END;
    case Qt::Key_Home: return VK_HOME;
    case Qt::Key_Left: return VK_LEFT;
    case Qt::Key_Up: return VK_UP;
    case Qt::Key_Right: return VK_RIGHT;
    case Qt::Key_Down: return VK_DOWN;
    case Qt::Key_Insert: return VK_INSERT;
    case Qt::Key_Delete: return VK_DELETE;
    default: return 0;
    }
}

TShiftState ShiftStateOf(int m)
{
    TShiftState s = 0;
    if (m & Qt::ShiftModifier) s |= ssShift;
    if (m & Qt::AltModifier) s |= ssAlt;
    if (m & Qt::ControlModifier) s |= ssCtrl;
    return s;
}

TShiftState TrackKeyEvent(const QKeyEvent& e, uint16_t vk, bool pressed)
{
    TShiftState shift = ShiftStateOf(e.modifiers());
    const TShiftState own = vk == VK_SHIFT ? ssShift : vk == VK_CONTROL ? ssCtrl : vk == VK_MENU ? ssAlt : 0;
    shift = pressed ? (TShiftState)(shift | own) : (TShiftState)(shift & ~own);
    SetKeyDown(VK_SHIFT, shift & ssShift);
    SetKeyDown(VK_CONTROL, shift & ssCtrl);
    SetKeyDown(VK_MENU, shift & ssAlt);
    if (vk) SetKeyDown(vk, pressed);
    return shift;
}
