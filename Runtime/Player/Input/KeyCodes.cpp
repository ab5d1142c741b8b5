/*
 * Builds the table of key names once, indexed by key code, and derives the reverse map from it, so
 * that both directions agree. KeyToString indexes the table, and StringToKey searches the map. An
 * empty entry means that the code has no name, and such codes are left out of the map.
 */
#include "Runtime/Player/Input/KeyCodes.h"

#include <array>
#include <unordered_map>

namespace
{
using KeyNameTable = std::array<std::string, kKeyCodeCount>;

// Gives consecutive codes the names of the run, so 12 with two names fills 12 and 13. Nothing
// checks the end: the run has to fit below kKeyCodeCount.
void NameRun(KeyNameTable& names, int32_t firstCode, std::initializer_list<const char*> run)
{
    int32_t code = firstCode;
    for (const char* name : run)
        names[size_t(code++)] = name;
}

KeyNameTable BuildKeyNames()
{
    KeyNameTable names;
    NameRun(names, 8, {"backspace", "tab"});
    NameRun(names, 12, {"clear", "return"});
    NameRun(names, 19, {"pause"});
    NameRun(names, 27, {"escape"});
    NameRun(names, 32, {"space"});
    // The printable characters from "!" to "@" name themselves, except "%".
    for (int32_t code = 33; code <= 64; ++code)
        if (code != 37)
            names[size_t(code)] = std::string(1, char(code));
    // "[" to the grave accent and the lower-case letters; upper-case letters have no names.
    for (int32_t code = 91; code <= 122; ++code)
        names[size_t(code)] = std::string(1, char(code));
    NameRun(names, 127, {"delete"});
    for (int32_t code = 160; code <= 255; ++code)
        names[size_t(code)] = "world " + std::to_string(code - 160);
    for (int32_t digit = 0; digit <= 9; ++digit)
        names[size_t(256 + digit)] = "[" + std::to_string(digit) + "]";
    // Sixteen names, 266 to 281. Inserting one would shift those after it and run into "f1" at
    // 282.
    NameRun(names, 266, {"[.]", "[/]", "[*]", "[-]", "[+]", "enter", "equals", "up", "down", "right", "left", "insert",
                         "home", "end", "page up", "page down"});
    for (int32_t key = 1; key <= 15; ++key)
        names[size_t(281 + key)] = "f" + std::to_string(key);
    // Ends at 322, right below the first mouse button.
    NameRun(names, 300, {"numlock", "caps lock", "scroll lock", "right shift", "left shift", "right ctrl", "left ctrl",
                         "right alt", "left alt", "right cmd", "left cmd", "left super", "right super", "alt gr",
                         "compose", "help", "print screen", "sys req", "break", "menu", "power", "euro", "undo"});
    for (int32_t button = 0; button <= 6; ++button)
        names[size_t(kMouseButtonKeyCode + button)] = "mouse " + std::to_string(button);
    for (int32_t button = 0; button < 20; ++button)
        names[size_t(330 + button)] = "joystick button " + std::to_string(button);
    // The last name lands on 350 + 20 x 10 + 19 = 569, the final entry of the table.
    for (int32_t joystick = 1; joystick <= 11; ++joystick)
        for (int32_t button = 0; button < 20; ++button)
            names[size_t(350 + 20 * (joystick - 1) + button)] =
                "joystick " + std::to_string(joystick) + " button " + std::to_string(button);
    return names;
}

const KeyNameTable& KeyNames()
{
    // Built on first use and kept for the rest of the program, so references to its names stay
    // valid.
    static const KeyNameTable names = BuildKeyNames();
    return names;
}

const std::unordered_map<std::string, int32_t>& KeyCodesByName()
{
    static const std::unordered_map<std::string, int32_t> codes = [] {
        std::unordered_map<std::string, int32_t> map;
        const KeyNameTable& names = KeyNames();
        // Were two codes to share a name, emplace would keep the lower one.
        for (int32_t code = 0; code < kKeyCodeCount; ++code)
            if (!names[size_t(code)].empty())
                map.emplace(names[size_t(code)], code);
        return map;
    }();
    return codes;
}
} // namespace

const std::string& KeyToString(int32_t code)
{
    static const std::string kNoName;
    // The range is tested before the cast, because -1 would become a huge index.
    return code >= 0 && code < kKeyCodeCount ? KeyNames()[size_t(code)] : kNoName;
}

int32_t StringToKey(const std::string& name)
{
    if (name.empty())
        return 0;
    const auto& codes = KeyCodesByName();
    const auto found = codes.find(name);
    return found != codes.end() ? found->second : 0;
}
