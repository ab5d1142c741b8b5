/*
 * Checks the key name table in both directions: chosen codes against literal names, then every
 * named code through StringToKey and back. Unknown names have to give 0.
 */
#include <gtest/gtest.h>

#include <set>

#include "Runtime/Player/Input/KeyCodes.h"

TEST(KeyCodes, NamesFollowTheKeyTable)
{
    struct Case
    {
        int32_t code;
        const char* name;
    };
    // Mostly the edges of the named runs, with the unnamed codes beside them, such as 159 before
    // "world 0" at 160.
    const Case cases[] = {
        {0, ""},        {8, "backspace"},   {13, "return"},      {27, "escape"},     {32, "space"},
        {33, "!"},      {37, ""},           {48, "0"},           {64, "@"},          {65, ""},
        {90, ""},       {91, "["},          {92, "\\"},          {96, "`"},          {97, "a"},
        {122, "z"},     {123, ""},          {127, "delete"},     {159, ""},          {160, "world 0"},
        {255, "world 95"}, {256, "[0]"},    {266, "[.]"},        {270, "[+]"},       {271, "enter"},
        {272, "equals"}, {273, "up"},       {281, "page down"},  {282, "f1"},        {296, "f15"},
        {297, ""},      {299, ""},          {300, "numlock"},    {313, "alt gr"},    {322, "undo"},
        {323, "mouse 0"}, {329, "mouse 6"}, {330, "joystick button 0"}, {349, "joystick button 19"},
        {350, "joystick 1 button 0"}, {369, "joystick 1 button 19"}, {370, "joystick 2 button 0"},
        {569, "joystick 11 button 19"}, {570, ""}, {-1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyToString(c.code), c.name) << c.code;
}

TEST(KeyCodes, EveryNameMapsBackToItsCodeAndUnknownNamesToZero)
{
    std::set<std::string> names;
    for (int32_t code = 0; code < kKeyCodeCount; ++code)
    {
        const std::string& name = KeyToString(code);
        if (name.empty())
            continue;
        // A repeated name fails here, since only one code could be found again through it.
        EXPECT_TRUE(names.insert(name).second) << name;
        EXPECT_EQ(StringToKey(name), code) << name;
    }
    // Near misses: wrong case, numbers one past a run's end, and a doubled space.
    for (const char* unknown : {"", "F1", "A", "joystick 12 button 0", "mouse 7", "world 96", "left  ctrl"})
        EXPECT_EQ(StringToKey(unknown), 0) << unknown;
}
