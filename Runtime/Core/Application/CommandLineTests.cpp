/*
 * Runs argument lists through the parser and checks the switches, values and script command line
 * that come out, then the text form of UUIDs. The parser keeps a pointer to the list and its
 * results are process-wide, so the fixture owns the strings during a test and parses an empty
 * command line afterwards.
 */
#include "Runtime/Core/Application/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Application/UUID.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace
{
// Parses the given arguments (kept alive by the fixture, as the process keeps its own) with the
// stack-trace setting at its initial value, and restores both afterwards.
class CommandLineTest : public ::testing::Test
{
protected:
    void Parse(std::vector<std::string> arguments)
    {
        m_Storage = std::move(arguments);
        // The old pointers refer to strings that the line above has replaced. The new ones are
        // taken only now that the strings are in their final place.
        m_Pointers.clear();
        for (const std::string& argument : m_Storage)
            m_Pointers.push_back(argument.c_str());
        ParseCommandLine(int32_t(m_Pointers.size()), m_Pointers.data());
    }

    void SetUp() override { SetStackTraceLogType(kStackTraceLogScriptOnly); }
    void TearDown() override
    {
        // Runs before the members are destroyed, so the parser lets go of the pointers while they
        // are still valid.
        ParseCommandLine(0, nullptr);
        SetStackTraceLogType(kStackTraceLogScriptOnly);
    }

private:
    std::vector<std::string> m_Storage;
    std::vector<const char*> m_Pointers;
};

TEST_F(CommandLineTest, SwitchMatchesInAnyCaseButOnlyWithOneDash)
{
    Parse({"/app/player", "-BatchMode", "--automated"});
    EXPECT_TRUE(HasCommandLineArgument("batchmode"));
    EXPECT_FALSE(HasCommandLineArgument("automated"));
    // "-BatchMode" alone causes this, since the form with two dashes was not recognised.
    EXPECT_FALSE(IsInteractiveSession());
    EXPECT_FALSE(ShouldRunNativeTests());
}

TEST_F(CommandLineTest, ProgramPathTakesPartInTheSearch)
{
    Parse({"-runNativeTests"});
    EXPECT_TRUE(ShouldRunNativeTests());
    EXPECT_TRUE(IsInteractiveSession());
}

TEST_F(CommandLineTest, ValuesRunUntilTheNextDashArgument)
{
    // The second "-a" and its "4" are ignored, and "-b" ends the values of the first.
    Parse({"player", "-a", "1", "2", "-b", "3", "-a", "4"});
    EXPECT_EQ((std::vector<std::string>{"1", "2"}), GetCommandLineValues("a"));
    EXPECT_EQ((std::vector<std::string>{"3"}), GetCommandLineValues("b"));
    EXPECT_EQ("1", GetFirstCommandLineValue("a"));
    EXPECT_TRUE(GetCommandLineValues("c").empty());
    EXPECT_EQ("", GetFirstCommandLineValue("c"));
}

TEST_F(CommandLineTest, StackTraceLogTypeTakesOnlyItsExactNames)
{
    struct Case
    {
        std::vector<std::string> arguments;
        int32_t expected;
    };
    // The "full" row fails on letter case, although the switch itself matches in any case. In the
    // row with "-batchmode" the value list ends at once, so the "Full" behind it is not taken for
    // the stack-trace switch.
    const Case cases[] = {
        {{"player", "-stackTraceLogType", "None"}, kStackTraceLogNone},
        {{"player", "-stackTraceLogType", "Full"}, kStackTraceLogFull},
        {{"player", "-stacktracelogtype", "ScriptOnly"}, kStackTraceLogScriptOnly},
        {{"player", "-stackTraceLogType", "full"}, kStackTraceLogScriptOnly},
        {{"player", "-stackTraceLogType", "-batchmode", "Full"}, kStackTraceLogScriptOnly},
        {{"player", "-stackTraceLogType"}, kStackTraceLogScriptOnly},
    };
    for (const Case& test : cases)
    {
        // A value that is not recognised keeps the current setting, so without this reset the
        // "full" row would depend on the rows before it.
        SetStackTraceLogType(kStackTraceLogScriptOnly);
        Parse(test.arguments);
        EXPECT_EQ(test.expected, GetStackTraceLogType()) << test.arguments[1] << " " << test.arguments.size();
    }
}

TEST_F(CommandLineTest, NothingIsKnownBeforeParsing)
{
    ParseCommandLine(0, nullptr);
    EXPECT_FALSE(HasCommandLineArgument("batchmode"));
    EXPECT_TRUE(GetCommandLineValues("batchmode").empty());
    EXPECT_TRUE(IsInteractiveSession());
}

TEST_F(CommandLineTest, TheScriptsCommandLineIsTheProgramAloneUnlessSet)
{
    ParseCommandLine(0, nullptr);
    EXPECT_TRUE(GetScriptCommandLine().empty());
    Parse({"/opt/player", "-batchmode", "9000"});
    // The bare "9000" does not reach the scripts by itself; the program has to pass it on, as the
    // next call does.
    EXPECT_EQ(GetScriptCommandLine(), (std::vector<std::string>{"/opt/player"}));
    SetScriptCommandLine({"/opt/player", "9000"});
    EXPECT_EQ(GetScriptCommandLine(), (std::vector<std::string>{"/opt/player", "9000"}));
    // Besides checking the way back to the program path, this leaves no list behind for other
    // tests in the process.
    SetScriptCommandLine({});
    EXPECT_EQ(GetScriptCommandLine(), (std::vector<std::string>{"/opt/player"}));
}

// Needs no fixture, because the answer comes from a constant table and not from the parsed command
// line.
TEST(EngineSwitchTest, AreKnownWithWhetherTheyTakeAValue)
{
    struct Case
    {
        const char* argument;
        bool isEngineSwitch;
        bool takesValue;
    };
    // "batchmode" fails for want of a dash, and "-" leaves an empty name that matches no entry.
    const Case cases[] = {
        {"-batchmode", true, false},   {"-BatchMode", true, false}, {"-stackTraceLogType", true, true},
        {"-runNativeTests", true, false}, {"batchmode", false, false}, {"-frames", false, false},
        {"-", false, false},
    };
    for (const Case& c : cases)
    {
        // Reset for each row, because the function leaves the variable alone when nothing matches.
        bool takesValue = false;
        EXPECT_EQ(IsEngineSwitch(c.argument, &takesValue), c.isEngineSwitch) << c.argument;
        EXPECT_EQ(takesValue, c.takesValue) << c.argument;
    }
    EXPECT_FALSE(IsEngineSwitch(nullptr));
}

TEST(UUIDTest, TextIsFourLittleEndianWordsInLowerCaseHex)
{
    // The bytes 00 01 02 03 form the word 0x03020100 and are written "03020100"; 0, 0, 0, 0x80
    // become "80000000". The zeros in front of a digit are kept, so each word takes eight
    // characters.
    const uint8_t bytes[16] = {0x00, 0x01, 0x02, 0x03, 0xAB, 0xCD, 0xEF, 0x10, 0, 0, 0, 0x80, 0xFF, 0xFF, 0xFF, 0xFF};
    // Just large enough for the 32 digits, with no room for a terminator, so the string below is
    // built with an explicit length.
    char text[32];
    UUIDToText(bytes, text);
    EXPECT_EQ("0302010010efcdab80000000ffffffff", std::string(text, 32));
}

TEST(UUIDTest, CreatedTextsAreHexAndDiffer)
{
    const std::string first = CreateUUIDText();
    const std::string second = CreateUUIDText();
    ASSERT_EQ(32u, first.size());
    EXPECT_EQ(std::string::npos, first.find_first_not_of("0123456789abcdef"));
    EXPECT_NE(first, second);
}
} // namespace
