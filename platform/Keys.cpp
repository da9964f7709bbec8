#include "Keys.h"

#include "CodePage.h"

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

// Keypad keys as digits for Alt+numpad entry, whether NumLock is on or off.
int KeypadDigit(const QKeyEvent& e)
{
    if (!(e.modifiers() & Qt::KeypadModifier)) return -1;
    switch (e.key()) {
    case Qt::Key_0: case Qt::Key_Insert: return 0;
    case Qt::Key_1: case Qt::Key_End: return 1;
    case Qt::Key_2: case Qt::Key_Down: return 2;
    case Qt::Key_3: case Qt::Key_PageDown: return 3;
    case Qt::Key_4: case Qt::Key_Left: return 4;
    case Qt::Key_5: case Qt::Key_Clear: return 5;
    case Qt::Key_6: case Qt::Key_Right: return 6;
    case Qt::Key_7: case Qt::Key_Home: return 7;
    case Qt::Key_8: case Qt::Key_Up: return 8;
    case Qt::Key_9: case Qt::Key_PageUp: return 9;
    default: return -1;
    }
}

void TrackModifiers(int m)
{
    SetKeyDown(VK_SHIFT, m & Qt::ShiftModifier);
    SetKeyDown(VK_CONTROL, m & Qt::ControlModifier);
    SetKeyDown(VK_MENU, m & Qt::AltModifier);
}

// Keys that type no character, whatever text the platform attaches to them.
bool TypesNoCharacter(uint16_t vk)
{
    switch (vk) {
    case VK_DELETE: case VK_INSERT: case VK_LEFT: case VK_RIGHT: case VK_UP: case VK_DOWN:
    case VK_PRIOR: case VK_NEXT: case VK_HOME: case VK_END:
        return true;
    default:
        return false;
    }
}

// The ANSI character a key types, or -1 for none. Alt alone makes keys menu
// keys that type nothing; Ctrl alone types only control codes (Ctrl+letter is
// 1..26); Ctrl with Alt is AltGr. Characters without an ANSI code are dropped
// rather than typed as something else.
int TypedCharacter(QChar ch, TShiftState shift)
{
    const char16_t u = ch.unicode();
    const bool ctrl = shift & ssCtrl, alt = shift & ssAlt;
    if (alt && !ctrl) return -1;
    if (ctrl && !alt) {
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')) return u & 0x1F;
        return u < 0x20 || u == 0x7F ? u : -1;
    }
    if (u < 0x20) return u;
    const uint8_t c = UnicodeToAnsi(ch);
    return c ? c : -1;
}
