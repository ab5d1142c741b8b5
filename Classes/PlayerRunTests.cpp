/*
 * Checks how the player's command line is read and what follows from it. Argument lists go through
 * ParsePlayerOptions, and the resulting options are compared field by field or passed on to
 * PlayerScriptCommandLine and PlayerOpensWindow. The screen's text parser, its check against a
 * device limit and the frame time summary are called directly. The cases share no state, so they
 * can run in any order, and a refusal is compared by its exact text, so rewording an error means
 * changing its row here.
 */
#include "Classes/PlayerRun.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{

// Takes the arguments without the program's name and puts one in front, as in main's argv, so the
// count passed on includes it. The array is gone on return; the strings it pointed at are the
// callers' literals and stay.
PlayerOptions Parse(std::vector<const char*> arguments)
{
    arguments.insert(arguments.begin(), "kolvi-player");
    return ParsePlayerOptions(int32_t(arguments.size()), arguments.data());
}

TEST(PlayerOptions, ReadsTheProgramsOwnOptions)
{
    const PlayerOptions options =
        Parse({"-bundle", "/tmp/game", "-frames", "120", "-screen", "1136x640@2", "-touches", "taps.txt", "-sandbox",
               "/tmp/run1"});
    EXPECT_TRUE(options.error.empty());
    EXPECT_EQ(options.sandbox, "/tmp/run1");
    EXPECT_EQ(options.touches, "taps.txt");
    EXPECT_EQ(options.bundle, "/tmp/game");
    EXPECT_EQ(options.frames, 120u);
    // An assertion that ends the test, since the next lines dereference the screen.
    ASSERT_TRUE(options.screen);
    EXPECT_EQ(options.screen->pixelWidth, 1136);
    EXPECT_EQ(options.screen->pixelHeight, 640);
    EXPECT_EQ(options.screen->scale, 2.0);
    // Had an option failed to consume its value, that value would show up here as an operand.
    EXPECT_TRUE(options.unknown.empty());

    // The expected path has no ".." left: from a current folder /work the result is
    // /work/build/DemoBundle.
    const PlayerOptions relative = Parse({"-bundle", "build/../build/DemoBundle"});
    EXPECT_EQ(relative.bundle, (std::filesystem::current_path() / "build/DemoBundle").string())
        << "a relative folder is taken from the current folder once";

    // Only the program's name is passed. Frames and screen are unset rather than zero, so "not
    // given" stays distinct from a value.
    const PlayerOptions defaults = Parse({});
    EXPECT_TRUE(defaults.bundle.empty());
    EXPECT_FALSE(defaults.frames);
    EXPECT_FALSE(defaults.screen);
    EXPECT_TRUE(defaults.touches.empty());
    EXPECT_TRUE(defaults.sandbox.empty()) << "HOME's sandbox";
    EXPECT_TRUE(defaults.recordRound.empty());
    EXPECT_TRUE(defaults.replayRound.empty());

    // Both round options may be given together as long as their files differ. Each takes exactly
    // one value, which leaves "7" as the only operand.
    const PlayerOptions rounds = Parse({"-replay-round", "in.round", "-record-round", "out.round", "7"});
    EXPECT_TRUE(rounds.error.empty()) << rounds.error;
    EXPECT_EQ(rounds.replayRound, "in.round");
    EXPECT_EQ(rounds.recordRound, "out.round");
    EXPECT_EQ(rounds.unknown, std::vector<std::string>{"7"}) << "neither file is an operand";
}

TEST(PlayerOptions, LeavesTheEnginesSwitchesToTheEngineAndTheOperandsToTheScript)
{
    // "Full" is consumed as the value of -stackTraceLogType, while "x" stays an operand because
    // -runNativeTests takes none. The engine's switches raise no error and do not appear among the
    // operands.
    const PlayerOptions options =
        Parse({"-BatchMode", "-stackTraceLogType", "Full", "-frames", "3", "level", "-automated", "-runNativeTests", "x"});
    EXPECT_TRUE(options.error.empty());
    EXPECT_EQ(options.frames, 3u);
    EXPECT_EQ(options.unknown, (std::vector<std::string>{"level", "x"}));
    EXPECT_TRUE(options.bundle.empty());
    EXPECT_FALSE(options.help);
}

TEST(PlayerOptions, HelpAsksForTheUsageAndAnUnknownOptionIsRefused)
{
    // The help option comes last here, so it must be noticed after other options have been read.
    for (const char* help : {"-help", "-h", "--help"})
        EXPECT_TRUE(Parse({"-frames", "2", help}).help) << help;
    // The player's options match exactly, so "-Bundle" is not "-bundle".
    const std::pair<std::vector<const char*>, const char*> refused[] = {
        {{"-bogus"}, "unknown option -bogus"},
        {{"-frames", "2", "-Bundle", "x"}, "unknown option -Bundle"},
        {{"9000", "--frames", "2"}, "unknown option --frames"},
    };
    // The first argument labels a failure, so every row needs at least one: front() of an empty
    // vector is undefined.
    for (const auto& [arguments, error] : refused)
        EXPECT_EQ(Parse(arguments).error, error) << arguments.front();
    // The usage names every option the parser reads.
    const std::string usage = PlayerUsage();
    // A plain substring search over a list kept by hand; a new option has to be added here to be
    // covered.
    for (const char* option : {"-bundle", "-frames", "-screen", "-window", "-headless", "-touches", "-sandbox",
                               "-record-round", "-replay-round", "-help"})
        EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(PlayerOptions, TheScriptGetsTheProgramAndEveryArgumentLeftInOrder)
{
    struct Case
    {
        std::vector<const char*> arguments;
        std::vector<std::string> scriptLine;
    };
    // In the second row -bundle and -frames go with their values and -batchmode goes alone, which
    // leaves the three operands in their original order behind the program's name.
    const Case cases[] = {
        {{}, {"kolvi-player"}},
        {{"-bundle", "/tmp/launcher", "9000", "-frames", "5", "41000001", "-batchmode", "http://127.0.0.1:8080/"},
         {"kolvi-player", "9000", "41000001", "http://127.0.0.1:8080/"}},
        {{"-stackTraceLogType", "Full", "-screen", "640x1136", "a", "b"}, {"kolvi-player", "a", "b"}},
    };
    for (const Case& c : cases)
    {
        // The case is const, so the name is inserted into a copy. Parse is not used because the
        // program's name is also needed for the call below.
        std::vector<const char*> arguments = c.arguments;
        arguments.insert(arguments.begin(), "kolvi-player");
        const PlayerOptions options = ParsePlayerOptions(int32_t(arguments.size()), arguments.data());
        EXPECT_EQ(PlayerScriptCommandLine(arguments[0], options), c.scriptLine);
    }
}

TEST(PlayerOptions, MissingOrMalformedValuesAreErrors)
{
    // A missing value and an empty one give different errors: "-bundle" at the end needs a value,
    // "-bundle" with "" needs a folder. "-3" is read as the value of -frames, not as an option.
    // Options that exclude each other give the same text in either order.
    const std::pair<std::vector<const char*>, const char*> cases[] = {
        {{"-bundle"}, "-bundle needs a value"},
        {{"-frames", "0"}, "-frames needs a positive whole number, not \"0\""},
        {{"-frames", "12x"}, "-frames needs a positive whole number, not \"12x\""},
        {{"-frames", "-3"}, "-frames needs a positive whole number, not \"-3\""},
        {{"-screen", "1136"}, "-screen needs <width>x<height>[@<scale>], not \"1136\""},
        {{"-frames", "5", "-screen"}, "-screen needs a value"},
        {{"-bundle", ""}, "-bundle needs a folder, not \"\""},
        {{"-sandbox"}, "-sandbox needs a value"},
        {{"-sandbox", ""}, "-sandbox needs a folder, not \"\""},
        {{"-touches"}, "-touches needs a value"},
        {{"-touches", ""}, "-touches needs a file, not \"\""},
        {{"-record-round"}, "-record-round needs a value"},
        {{"-replay-round", ""}, "-replay-round needs a file, not \"\""},
        {{"-replay-round", "a.round", "-touches", "taps.txt"}, "-touches and -replay-round exclude each other"},
        {{"-replay-round", "a.round", "-record-round", "a.round"}, "-record-round and -replay-round need two files"},
        {{"-window", "-headless"}, "-window and -headless exclude each other"},
        {{"-headless", "-frames", "2", "-window"}, "-window and -headless exclude each other"},
    };
    for (const auto& [arguments, error] : cases)
        EXPECT_EQ(Parse(arguments).error, error) << arguments.front();
}

TEST(PlayerOptions, WindowWhenAskedOrWhenADisplayIsNamed)
{
    struct Case
    {
        std::vector<const char*> arguments;
        PlayerWindowChoice choice;
        // The expected answers with a display named and without one.
        bool opensWithDisplay;
        bool opensWithoutDisplay;
    };
    // Repeating -window is no error, and -headless keeps the window closed even when a display is
    // named.
    const Case cases[] = {
        {{}, PlayerWindowChoice::WhenDisplayNamed, true, false},
        {{"-window"}, PlayerWindowChoice::Window, true, true},
        {{"-window", "-window"}, PlayerWindowChoice::Window, true, true},
        {{"-headless", "-frames", "3"}, PlayerWindowChoice::Headless, false, false},
    };
    for (const Case& c : cases)
    {
        const PlayerOptions options = Parse(c.arguments);
        EXPECT_TRUE(options.error.empty()) << options.error;
        EXPECT_TRUE(options.unknown.empty());
        EXPECT_EQ(options.window, c.choice);
        EXPECT_EQ(PlayerOpensWindow(options.window, true), c.opensWithDisplay);
        // "-window" without a display opens one, which then fails with its own error.
        EXPECT_EQ(PlayerOpensWindow(options.window, false), c.opensWithoutDisplay);
    }
}

TEST(PlayerScreen, SizeInPixelsWithAnOptionalScale)
{
    struct Case
    {
        const char* text;
        bool valid;
        // Left at zero in refused rows, where they are not compared.
        int32_t width, height;
        double scale;
    };
    // The area limit is 2147483647: 46340 x 46340 is 2147395600 and passes, 46341 x 46341 is
    // 2147488281 and fails, 65536 x 32768 is one too many. 40000 x 40000 pixels would fit, but at
    // scale 0.5 they are 80000 x 80000 points, which do not.
    const Case cases[] = {
        {"1136x640@2", true, 1136, 640, 2.0}, {"640x1136", true, 640, 1136, 1.0}, {"2048x1536@1.5", true, 2048, 1536, 1.5},
        {"0x640@2", false, 0, 0, 0},          {"1136x@2", false, 0, 0, 0},        {"1136x640@0", false, 0, 0, 0},
        {"1136x640@", false, 0, 0, 0},        {"x640", false, 0, 0, 0},           {"1136x640@2x", false, 0, 0, 0},
        {"-5x640", false, 0, 0, 0},           {"", false, 0, 0, 0},
        // Scales that are not finite and normal, and areas beyond a signed int.
        {"1136x640@inf", false, 0, 0, 0},     {"1136x640@nan", false, 0, 0, 0},   {"1136x640@1e-310", false, 0, 0, 0},
        {"65536x32768", false, 0, 0, 0},      {"46341x46341", false, 0, 0, 0},    {"46340x46340", true, 46340, 46340, 1.0},
        {"40000x40000@0.5", false, 0, 0, 0},  {"2x2@1e-300", false, 0, 0, 0},
        // The scale is kept as a float: beyond its range it would be infinite or subnormal.
        {"1136x640@3.5e38", false, 0, 0, 0},  {"1136x640@1e-39", false, 0, 0, 0}, {"4x4@3e38", true, 4, 4, 3e38},
    };
    for (const Case& c : cases)
    {
        const std::optional<PlayerScreen> screen = ParsePlayerScreen(c.text);
        // Past this line a missing screen is an expected refusal, so the row is done.
        ASSERT_EQ(screen.has_value(), c.valid) << c.text;
        if (!screen)
            continue;
        EXPECT_EQ(screen->pixelWidth, c.width) << c.text;
        EXPECT_EQ(screen->pixelHeight, c.height) << c.text;
        // Compared exactly: 3e38 has no exact float value, so the parsed screen must hold its
        // scale as a double.
        EXPECT_EQ(screen->scale, c.scale) << c.text;
    }
}

TEST(PlayerScreen, ASideBeyondTheLargestRenderbufferIsRefused)
{
    const auto screen = [](int32_t width, int32_t height) { return PlayerScreen{width, height, 1.0}; };
    // The limit itself is allowed, and each side is held to it separately: 16385x4 is refused
    // despite its small area.
    EXPECT_EQ(CheckPlayerScreenSize(screen(16384, 16384), 16384), "");
    EXPECT_EQ(CheckPlayerScreenSize(screen(16385, 4), 16384), "-screen 16385x4 is larger than the device renders (16384 a side)");
    EXPECT_EQ(CheckPlayerScreenSize(screen(4, 30000), 16384), "-screen 4x30000 is larger than the device renders (16384 a side)");
    // No device to ask: nothing can be rendered.
    EXPECT_NE(CheckPlayerScreenSize(screen(1, 1), 0), "");
}

TEST(FrameTimeSummary, MeanAndMaxOverTheDrawnFrames)
{
    FrameTimeSummary summary;
    // Without drawn frames the mean is 0, not the NaN that 0 / 0 would give.
    EXPECT_EQ(summary.MeanMilliseconds(), 0.0);
    // Times go in as seconds and come out as milliseconds. The undrawn 0.5 s frame counts in
    // Frames() only, so the mean is (2 + 4) / 2 = 3 and the maximum 4, not 500.
    summary.Add(0.002, true);
    summary.Add(0.5, false);
    summary.Add(0.004, true);
    EXPECT_EQ(summary.Frames(), 3u);
    EXPECT_EQ(summary.DrawnFrames(), 2u);
    EXPECT_DOUBLE_EQ(summary.MeanMilliseconds(), 3.0);
    EXPECT_DOUBLE_EQ(summary.MaxMilliseconds(), 4.0);
}

} // namespace
