// Script animation curves over the engine's curve: key order and validity, evaluation, key reads
// and their range checks, and the freed curve.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace {

using KolviEngine::AnimationCurve;
using KolviEngine::Keyframe;
namespace Calls = KolviEngine::InternalCalls;

// The key order cases use this value as a key's time and as a key's value, and a key with either
// is left out of the curve.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Both registrations run in the constructor, before a test makes its first curve, because the
// script classes reach the engine's curve through the internal calls.
class AnimationCurveBindingsTest : public ::testing::Test
{
protected:
    AnimationCurveBindingsTest()
    {
        RegisterAllInternalCalls();
        sr::RegisterAllClasses();
    }

    // Copies the keys in the order given, so any sorting or dropping that a test sees was done
    // while the curve was made.
    static sr::Ref<AnimationCurve> MakeCurve(const std::vector<Keyframe>& keys)
    {
        sr::Ref<sr::Array<Keyframe>> array = sr::Array<Keyframe>::New(keys.size());
        for (size_t i = 0; i < keys.size(); ++i)
            (*array)[i] = keys[i];
        return sr::New<AnimationCurve>(array.Get());
    }

    sr::PoolScope m_Pool;
};

TEST_F(AnimationCurveBindingsTest, KeysAreSortedByTimeWithoutTheInvalidOnes)
{
    struct Case
    {
        const char* what;
        std::vector<Keyframe> keys;
        std::vector<float> expectedTimes;
    };
    // An invalid key goes as a whole and the rest close up: in the second case the NaN value
    // belongs to time 0, so times 1 and 2 remain at indices 0 and 1.
    const Case cases[] = {
        {"unordered", {{2, 20, 0, 0}, {0, 0, 0, 0}, {1, 10, 0, 0}}, {0, 1, 2}},
        {"a NaN value", {{2, 20, 0, 0}, {0, kNaN, 0, 0}, {1, 10, 0, 0}}, {1, 2}},
        {"an infinite time", {{kInfinity, 1, 0, 0}, {-1, 3, 0, 0}}, {-1}},
        {"a NaN time", {{kNaN, 1, 0, 0}}, {}},
        {"none", {}, {}},
    };
    for (const Case& c : cases)
    {
        sr::Ref<AnimationCurve> curve = MakeCurve(c.keys);
        // A wrong length ends the test here, because the loop below would otherwise read indices
        // that may raise.
        ASSERT_EQ(curve->get_length(), int32_t(c.expectedTimes.size())) << c.what;
        for (size_t i = 0; i < c.expectedTimes.size(); ++i)
            EXPECT_EQ(curve->get_Item(int32_t(i)).time, c.expectedTimes[i]) << c.what;
    }
}

TEST_F(AnimationCurveBindingsTest, AKeyReadsBackWithItsTangents)
{
    // The keys are given in reverse, so index 1 after sorting is the first one listed. Four
    // different numbers show that value and tangents moved together with their time.
    sr::Ref<AnimationCurve> curve = MakeCurve({{1, 4, -0.5f, 2.5f}, {0, 1, 3, 7}});
    Keyframe key = curve->get_Item(1);
    EXPECT_EQ(key.time, 1.0f);
    EXPECT_EQ(key.value, 4.0f);
    EXPECT_EQ(key.inTangent, -0.5f);
    EXPECT_EQ(key.outTangent, 2.5f);
}

TEST_F(AnimationCurveBindingsTest, EvaluationMeetsTheKeysAndFollowsTheirSlopes)
{
    // Slopes of a straight line make the segment linear.
    sr::Ref<AnimationCurve> curve = MakeCurve({{2, 5, 2, 2}, {0, 1, 2, 2}});
    // The keys (0, 1) and (2, 5) lie on 1 + 2t, and both tangents equal that slope, (5 - 1) / 2 =
    // 2. At t = 1.75 the curve must therefore give 4.5.
    for (float t : {0.0f, 0.5f, 1.0f, 1.75f, 2.0f})
        EXPECT_NEAR(curve->Evaluate(t), 1.0f + 2.0f * t, 1e-5f) << t;
    // The line itself would give -5 at t = -3 and 19 at t = 9, so these two checks tell clamping
    // from extrapolation.
    EXPECT_NEAR(curve->Evaluate(-3), 1.0f, 1e-6f) << "clamped before the first key";
    EXPECT_NEAR(curve->Evaluate(9), 5.0f, 1e-6f) << "clamped after the last key";
}

TEST_F(AnimationCurveBindingsTest, ACurveWithoutKeysIsEmpty)
{
    sr::Ref<AnimationCurve> curve = sr::New<AnimationCurve>();
    EXPECT_EQ(curve->get_length(), 0);
    EXPECT_EQ(sr::RaisedClassName([&] { curve->get_Item(0); }), "System.IndexOutOfRangeException");
}

TEST_F(AnimationCurveBindingsTest, KeyIndicesOutsideTheKeysRaise)
{
    sr::Ref<AnimationCurve> curve = MakeCurve({{0, 0, 0, 0}, {1, 1, 0, 0}});
    // Two keys make 0 and 1 the valid indices: -1 is just below them, 2 is the first one past the
    // end and 1000 is far outside.
    for (int32_t index : {-1, 2, 1000})
    {
        std::string message;
        EXPECT_EQ(sr::RaisedClassName([&] { curve->get_Item(index); }, &message), "System.IndexOutOfRangeException")
            << index;
        EXPECT_EQ(message, "GetKey");
    }
}

TEST_F(AnimationCurveBindingsTest, MakingTheCurveOfNoScriptObjectRaisesTheNullReference)
{
    // The array is real but empty, so the null curve is the only argument that can cause the
    // exception.
    sr::Ref<sr::Array<Keyframe>> keys = sr::Array<Keyframe>::New(0);
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::AnimationCurve_Init(nullptr, keys.Get()); }, &message),
              "System.NullReferenceException");
    EXPECT_EQ(message, "(null)");
}

TEST_F(AnimationCurveBindingsTest, AFreedCurveRaisesGetRefExceptForANegativeIndex)
{
    sr::Ref<AnimationCurve> curve = MakeCurve({{0, 0, 0, 0}});
    // The reference keeps the script object alive while its engine curve is freed, which is the
    // state the later calls have to detect.
    Calls::AnimationCurve_Cleanup(curve.Get());
    Calls::AnimationCurve_Cleanup(curve.Get()); // a second clean-up finds nothing to free
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { curve->get_Item(-1); }, &message), "System.IndexOutOfRangeException")
        << "the negative index is checked first";
    // Index 0 passes the check for negative numbers, so the call goes on to the curve and fails
    // there. The same string is filled again, so the message below belongs to this call.
    EXPECT_EQ(sr::RaisedClassName([&] { curve->get_Item(0); }, &message), "System.NullReferenceException");
    EXPECT_EQ(message, "GetRef");
    EXPECT_EQ(sr::RaisedClassName([&] { curve->Evaluate(0); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([&] { curve->get_length(); }), "System.NullReferenceException");
    Keyframe key{};
    // A null curve keeps the same order of checks as a freed one: index -1 is refused first, and
    // only index 0 gets as far as the missing curve.
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::AnimationCurve_INTERNAL_CALL_GetKey_Internal(nullptr, -1, &key); }),
              "System.IndexOutOfRangeException");
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::AnimationCurve_INTERNAL_CALL_GetKey_Internal(nullptr, 0, &key); }),
              "System.NullReferenceException");
}

} // namespace
