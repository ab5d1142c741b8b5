// The transform's movement operations, composed on the script side from the engine's reads and
// writes; the engine calls they make are counted.
#include <bit>
#include <cmath>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/Core/TransformEnumerator.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace {

using KolviEngine::Quaternion;
using KolviEngine::Space;
using KolviEngine::Vector3;
using ScriptApiTesting::g_EngineCalls;

class TransformScriptTest : public ScriptApiTesting::EngineTest
{
protected:
    // Gives the transform of a new game object, so each test starts from a plain Transform and not
    // a RectTransform.
    KolviEngine::Transform* NewTransform(const char* name) { return TransformOf(NewGameObject(name)); }
};

// Compares with an absolute tolerance, because rotations built from a rounded square root do not
// give exact unit vectors.
void ExpectNear(const Vector3& actual, const Vector3& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f);
    EXPECT_NEAR(actual.y, expected.y, 1e-5f);
    EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST_F(TransformScriptTest, TranslateInSelfSpaceMovesAlongTheObjectsOwnAxesInThreeEngineCalls)
{
    KolviEngine::Transform* transform = NewTransform("turned");
    // The sine and cosine of 45 degrees are both sqrt(0.5), the half-angle terms of a 90 degree
    // quaternion.
    const float half = std::sqrt(0.5f);
    transform->set_rotation(Quaternion(0, half, 0, half)); // 90 degrees about y
    transform->set_position(Vector3(2, 3, 4));

    // The counter is cleared after the setup, so the rotation and position writes above are not
    // counted.
    g_EngineCalls = 0;
    transform->Translate(Vector3(0, 0, 1));
    EXPECT_EQ(g_EngineCalls, 3) << "read, direction, write";
    // The turn carries local z onto world x, so the step adds (1, 0, 0) to (2, 3, 4).
    ExpectNear(transform->get_position(), Vector3(3, 3, 4));

    g_EngineCalls = 0;
    transform->Translate(Vector3(0, 0, 1), Space::World);
    EXPECT_EQ(g_EngineCalls, 2) << "world space needs no direction";
    // The same step in world space ignores the turn and adds to z instead: (3, 3, 4) becomes (3,
    // 3, 5).
    ExpectNear(transform->get_position(), Vector3(3, 3, 5));
}

TEST_F(TransformScriptTest, RotatingAboutAnAxisPassesTheAngleInSinglePrecisionRadians)
{
    KolviEngine::Transform* transform = NewTransform("spun");
    transform->Rotate(Vector3(0, 1, 0), 180.0f, Space::World);
    // The bits are compared, not the values within a tolerance, so converting through double or
    // with another rounding would show up here.
    EXPECT_EQ(std::bit_cast<uint32_t>(ScriptApiTesting::g_LastRotateRadians.load()),
              std::bit_cast<uint32_t>(3.1415927f));
    ExpectNear(transform->get_forward(), Vector3(0, 0, -1));

    g_EngineCalls = 0;
    transform->Rotate(Vector3(0, 1, 0), 90.0f);
    EXPECT_EQ(g_EngineCalls, 3) << "self space turns the axis through its own transform property first";
    // The turns add up to 270 degrees, which carries right from (1, 0, 0) to (0, 0, 1). The y axis
    // is unmoved by the earlier half turn, so self space and world space agree on it.
    ExpectNear(transform->get_right(), Vector3(0, 0, 1));
}

TEST_F(TransformScriptTest, TheDirectionPropertiesRotateTheUnitVectors)
{
    KolviEngine::Transform* transform = NewTransform("directions");
    const float half = std::sqrt(0.5f);
    transform->set_rotation(Quaternion(0, half, 0, half));
    g_EngineCalls = 0;
    ExpectNear(transform->get_forward(), Vector3(1, 0, 0));
    ExpectNear(transform->get_right(), Vector3(0, 0, -1));
    ExpectNear(transform->get_up(), Vector3(0, 1, 0));
    EXPECT_EQ(g_EngineCalls, 3) << "one rotation read each";
}

TEST_F(TransformScriptTest, ParentingAndTheChildEnumeratorReadTheEngineAtEveryStep)
{
    KolviEngine::Transform* parent = NewTransform("parent");
    sr::Ref<KolviEngine::Transform::Enumerator> empty = parent->GetEnumerator();
    // The first step moves the index from -1 to 0, and 0 is not below a child count of 0.
    EXPECT_FALSE(empty->MoveNext()) << "no children";

    KolviEngine::Transform* first = NewTransform("first");
    KolviEngine::Transform* second = NewTransform("second");
    // The two children are attached by different routes, the property and SetParent, since only
    // the property has the warning branch.
    first->set_parent(parent);
    second->SetParent(parent);
    // Each captured line becomes a failure of its own, so the unexpected text appears in the
    // test's output.
    for (const CapturedLogMessage& line : m_Log.GetMessages())
        ADD_FAILURE() << "a plain transform is reparented without a warning: " << line.message;
    EXPECT_EQ(first->get_parent().Get(), parent);
    EXPECT_EQ(parent->get_childCount(), 2);

    sr::Ref<KolviEngine::Transform::Enumerator> children = parent->GetEnumerator();
    ASSERT_TRUE(children->MoveNext());
    EXPECT_EQ(children->get_Current().Get(), first);
    // The enumerator stands at index 0 with two children. Taking the second away leaves a count of
    // 1, so the step to index 1 fails; a count remembered from the start would have let it pass.
    second->SetParent(nullptr);
    EXPECT_FALSE(children->MoveNext()) << "a child removed meanwhile is seen at the next step";
}

TEST_F(TransformScriptTest, LookAtANullOrDeadTargetChangesNothing)
{
    KolviEngine::Transform* transform = NewTransform("looker");
    KolviEngine::GameObject* target = NewGameObject("target");
    KolviEngine::Transform* targetTransform = TransformOf(target);
    // Destroying the game object takes its transform with it, while targetTransform still points
    // to the script object, which is now dead.
    KolviEngine::Object::DestroyImmediate(target);
    g_EngineCalls = 0;
    // The cast names the Transform overload, as LookAt also takes a position.
    transform->LookAt(static_cast<KolviEngine::Transform*>(nullptr));
    transform->LookAt(targetTransform);
    EXPECT_EQ(g_EngineCalls, 0);
    // A dead argument to LookAt is skipped quietly, but a dead object whose own property is read
    // raises.
    EXPECT_EQ(sr::RaisedClassName([&] { targetTransform->get_position(); }), "System.NullReferenceException")
        << "a dead receiver meets the engine's null check";
}

} // namespace
