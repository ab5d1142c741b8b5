// Random numbers, logging and the coroutine handle's release, through the engine's own calls.
#include <bit>
#include <cstdint>
#include <string>

#include "Host/ScriptRuntime/Core/GCHandle.h"
#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/Utilities/ProcessRandom.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace {

// The generator's formulas written out again, apart from the engine's code.
struct ReferenceXorshift
{
    // The order of the four words matters: the test fills them by position from the engine's x, y,
    // z and w.
    uint32_t x, y, z, w;

    uint32_t Step()
    {
        // This must be taken from the old x before the words move down by one place; the new w
        // then mixes it with the old w.
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
    float Value()
    {
        // The factor is one float step above 2^-23. The largest masked draw, 8388607, times it is
        // so close to 1 that it rounds to 1.0f, which makes the upper end reachable; a draw of 0
        // gives 0.
        const float factor = std::bit_cast<float>(0x34000001u);
        return float(Step() & 0x7FFFFFu) * factor;
    }
    float Range(float a, float b)
    {
        const float f = Value();
        // The draw weights the first bound, so f = 1 gives a and f = 0 gives b. The test compares
        // bits, so even an algebraically equal rearrangement could fail through different
        // rounding.
        return f * a + (1.0f - f) * b;
    }
    int32_t RangeInt(int32_t min, int32_t max)
    {
        // Returning before Step keeps the state unchanged, as the engine does for an empty range.
        if (min == max)
            return min;
        const uint32_t r = Step();
        // The span is computed in 64 bits because it can exceed int32_t: from -2147483648 to
        // 2147483647 it is 4294967295. For {-5, 5} the remainder is 0 to 9, so the results run
        // from -5 to 4.
        if (min < max)
            return int32_t(uint32_t(min) + r % uint32_t(int64_t(max) - min));
        // Reversed bounds count downwards from min, so {10, 0} gives 10 down to 1: the first bound
        // is still included and the second excluded.
        return int32_t(uint32_t(min) - r % uint32_t(int64_t(min) - max));
    }
};

class ServicesScriptTest : public ScriptApiTesting::EngineTest
{
};

TEST_F(ServicesScriptTest, RandomDrawsFollowTheGeneratorsFormulas)
{
    // This is a reference to the process-wide generator, so the writes below seed the very state
    // that the Random calls draw from.
    Rand& engine = GetProcessRandom();
    engine.x = 0x12345678u;
    engine.y = 0x9ABCDEF0u;
    engine.z = 0x0F1E2D3Cu;
    engine.w = 0x4B5A6978u;
    ReferenceXorshift reference{engine.x, engine.y, engine.z, engine.w};

    struct IntRange
    {
        int32_t min, max;
    };
    // The ranges cover ascending, reversed, sign-crossing, empty and full-width cases. The loop's
    // index uses the literal 6, which must follow the number of entries.
    const IntRange intRanges[] = {{0, 10}, {10, 0}, {-5, 5}, {7, 7}, {-2147483647 - 1, 2147483647}, {3, -3}};
    const float floatRanges[][2] = {{0.0f, 1.0f}, {-3.5f, 2.0f}, {10.0f, -10.0f}};
    for (int i = 0; i < 1000; ++i)
    {
        SCOPED_TRACE(i);
        // The three kinds of draw alternate on one shared sequence, so a call that steps once too
        // often or too seldom also upsets the draws after it.
        switch (i % 3)
        {
        case 0:
            // Comparing bits demands the same rounding, which a tolerance would hide.
            ASSERT_EQ(std::bit_cast<uint32_t>(KolviEngine::Random::get_value()),
                      std::bit_cast<uint32_t>(reference.Value()));
            break;
        case 1:
        {
            // This case sees i = 1, 4, 7, for which i % 9 / 3 gives 0, 1, 2, so the float ranges
            // take turns.
            const float* range = floatRanges[i % 9 / 3];
            ASSERT_EQ(std::bit_cast<uint32_t>(KolviEngine::Random::Range(range[0], range[1])),
                      std::bit_cast<uint32_t>(reference.Range(range[0], range[1])));
            break;
        }
        default:
        {
            const IntRange& range = intRanges[i / 3 % 6]; // every range, each about 55 times
            ASSERT_EQ(KolviEngine::Random::Range(range.min, range.max), reference.RangeInt(range.min, range.max));
        }
        }
    }

    const Rand before = engine;
    EXPECT_EQ(KolviEngine::Random::Range(5, 5), 5);
    EXPECT_EQ(engine.w, before.w) << "an empty range does not step the generator";
    EXPECT_EQ(engine.x, before.x);
}

// Records what a channel lets through.
class RecordingSink final : public KolviEngine::LogSink
{
    KV_CLASS(RecordingSink, KolviEngine::LogSink)
public:
    void LogFormat(KolviEngine::LogType type, KolviEngine::Object*, sr::String*, ArgumentArray* arguments) override
    {
        // Reads only the first argument, so the channel must supply at least one that is not null.
        // A null message already arrives as the text "Null".
        lines += std::to_string(int(type)) + ":" + (*arguments)[0]->ToString()->ToUtf8() + ";";
    }
    void LogException(sr::Exception* exception, KolviEngine::Object*) override
    {
        lines += "exception:" + exception->MessageUtf8() + ";";
    }
    // One string for both kinds of entry, so a comparison checks their order as well as their
    // content.
    std::string lines;
};

TEST_F(ServicesScriptTest, TheChannelFiltersByTypeButLetsExceptionsThroughWhileEnabled)
{
    using KolviEngine::LogType;
    sr::Ref<RecordingSink> sink = sr::New<RecordingSink>();
    sr::Ref<KolviEngine::LogChannel> channel = sr::New<KolviEngine::LogChannel>(sink);
    sr::Ref<sr::Exception> failure = sr::NewException(sr::Exception::Class(), "boom");
    sr::Object* message = sr::Autorelease(sr::String::FromUtf8("hello"));

    struct Case
    {
        LogType filter;
        bool enabled;
        const char* expected;
    };
    // The leading numbers are the log types: 3 for Log, 2 for Warning, 0 for Error. With the
    // Warning filter the 3 is dropped while 2 and 0 pass. The exception appears under each filter,
    // and only the disabled channel stops it.
    const Case cases[] = {
        {LogType::Log, true, "3:hello;2:hello;0:Null;exception:boom;"},
        {LogType::Warning, true, "2:hello;0:Null;exception:boom;"},
        {LogType::Error, true, "0:Null;exception:boom;"},
        {LogType::Log, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.expected);
        // The sink is shared by the cases, so what the previous one recorded has to go first.
        sink->lines.clear();
        channel->set_filterLogType(c.filter);
        channel->set_logEnabled(c.enabled);
        channel->Log(LogType::Log, message);
        channel->Log(LogType::Warning, message);
        channel->Log(LogType::Error, nullptr);
        channel->LogException(failure.Get(), nullptr);
        EXPECT_EQ(sink->lines, c.expected);
    }
}

TEST_F(ServicesScriptTest, TheFacadeHandsItsTextToTheEngineLog)
{
    KolviEngine::Debug::LogWarning(sr::Autorelease(sr::String::FromUtf8("careful")));
    KolviEngine::UserBehaviour::Print(nullptr);
    EXPECT_EQ(m_Log.CountMessage("careful"), 1u);
    EXPECT_EQ(m_Log.CountMessage("Null"), 1u) << "a null message logs the fixed null text";
}

TEST_F(ServicesScriptTest, AFailingReleaseReachesTheCollectorAfterTheFinaliserHasRun)
{
    sr::RunPendingFinalizers(); // only this test's handle is waiting below
    sr::GCHandle watch;
    {
        sr::Ref<KolviEngine::Coroutine> handle = sr::New<KolviEngine::Coroutine>();
        // A weak handle lets the test watch the coroutine without keeping it alive; the strong
        // reference ends with this block, leaving the object to the finaliser run below.
        watch = sr::NewGCHandle(handle.Get(), sr::GCHandleKind::Weak);
    }
    const int releasesBefore = ScriptApiTesting::g_CoroutineReleases;
    // The failure is switched on only around the finaliser run, so that releases in later tests
    // are not made to fail.
    ScriptApiTesting::g_FailCoroutineRelease = true;
    sr::RunPendingFinalizers();
    ScriptApiTesting::g_FailCoroutineRelease = false;
    EXPECT_EQ(ScriptApiTesting::g_CoroutineReleases, releasesBefore + 1) << "the finaliser asked for the release";
    EXPECT_EQ(m_Log.CountMessage(
                  "Exception in the finaliser of KolviEngine.Coroutine: the coroutine record could not be released"),
              1u);
    EXPECT_EQ(sr::GetGCHandleTarget(watch).Get(), nullptr) << "the handle is gone all the same";
    sr::FreeGCHandle(watch);
}

// The shape of every handle class's finaliser, Coroutine's among them: the clean-up, then the base
// finaliser in every case, then the clean-up's exception.
TEST_F(ServicesScriptTest, TheBaseFinaliserRunsAfterTheCleanUpWhateverItRaised)
{
    for (const bool cleanUpRaises : {false, true})
    {
        SCOPED_TRACE(cleanUpRaises);
        std::string steps;
        // Nothing raised gives an empty class name. The "returned;" step is reached only if
        // FinalizeAfter comes back normally, so its absence shows that the exception passed on
        // after "base;" had run.
        const std::string raised = sr::RaisedClassName([&] {
            KolviEngine::FinalizeAfter(
                [&] {
                    steps += "clean-up;";
                    if (cleanUpRaises)
                        sr::Throw<KolviEngine::KolviException>("the record could not be released");
                    steps += "cleaned;";
                },
                [&] { steps += "base;"; });
            steps += "returned;";
        });
        EXPECT_EQ(steps, cleanUpRaises ? "clean-up;base;" : "clean-up;cleaned;base;returned;");
        EXPECT_EQ(raised, cleanUpRaises ? "KolviEngine.KolviException" : "");
    }
}

KV_REFLECT(RecordingSink, "ScriptApiTests", "RecordingSink", "ScriptApiTests.dll") {}

} // namespace
