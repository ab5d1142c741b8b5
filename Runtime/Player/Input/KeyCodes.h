#pragma once
// The engine's key codes 0..569 and their names: keyboard keys, mouse buttons (323 + button)
// and joystick buttons (330 + button for any joystick, 350 + 20 x (joystick - 1) + button for
// joysticks 1..11). Code 0 is no key. Axis definitions store buttons by these names.
#include <cstdint>
#include <string>

constexpr int32_t kKeyCodeCount = 570;
constexpr int32_t kMouseButtonKeyCode = 323;

// The name of the code; empty for codes without a name and outside 0..569.
const std::string& KeyToString(int32_t code);
// The code of a name; 0 for the empty name and for unknown names (names are lower case).
int32_t StringToKey(const std::string& name);
