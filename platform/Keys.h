#pragma once
// Virtual-key codes, shift states and the key/button state query.
#include <cstdint>

#include <QChar>

class QKeyEvent;

enum : uint16_t {
    VK_LBUTTON = 1, VK_RBUTTON = 2, VK_MBUTTON = 4,
    VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17, VK_MENU = 18,
    VK_ESCAPE = 27, VK_SPACE = 32, VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36,
    VK_LEFT = 37, VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
    VK_NUMPAD0 = 96, VK_F1 = 112
};

// The framework's shift state set: ssShift 1, ssAlt 2, ssCtrl 4, plus ssDouble for double clicks.
using TShiftState = uint8_t;
enum : uint8_t { ssShift = 1, ssAlt = 2, ssCtrl = 4, ssLeft = 8, ssRight = 16, ssMiddle = 32, ssDouble = 64 };

enum TMouseButton { mbLeft, mbRight, mbMiddle };

// Whether a key or mouse button is held down, as last seen by a control's input
// events. Key events keep it current; tests may set it directly.
bool GetKeyDown(int vk);
void SetKeyDown(int vk, bool down);
void ReleaseAllKeys();

// The virtual-key code of a Qt key event (0 when it has none) and its shift state.
uint16_t VirtualKeyOf(const QKeyEvent& e);
TShiftState ShiftStateOf(int qtModifiers);
// Records a key press or release in the key state and returns the shift state
// as it stands after the event. A modifier key counts as held from its own
// press on and as released from its own release on, whatever modifiers the
// platform reported with the event.
TShiftState TrackKeyEvent(const QKeyEvent& e, uint16_t vk, bool pressed);
// Records the modifiers of a mouse event in the key state.
void TrackModifiers(int qtModifiers);
// A keypad key as a digit for Alt+numpad entry, whether NumLock is on or off; -1 for others.
int KeypadDigit(const QKeyEvent& e);
// Keys that type no character, whatever text the platform attaches to them.
bool TypesNoCharacter(uint16_t vk);
// The ANSI character a key's text types under the shift state, or -1 for none.
int TypedCharacter(QChar ch, TShiftState shift);
