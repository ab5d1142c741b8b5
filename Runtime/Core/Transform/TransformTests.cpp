/*
 * Exercises Transform through small hierarchies: change announcements, parenting and scene roots,
 * path lookup, deferred changes, world matrices, scale kinds, conversions and repair on load. Most
 * tests build objects with MakeRoot and MakeChild, give the interesting ones a recording component
 * through Listen, act, and compare the masks that Changes reads back. Events go to one static
 * list, so a test clears it after its setup and before the step it measures. The roots' instance
 * IDs are kept so that teardown can destroy what is left.
 */
#include "Runtime/Core/Transform/Transform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/SceneRoots.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TestComponents.h"

using Kolvi::GameObject;

namespace
{
class TransformTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The event list is static and outlives a test, so an earlier test's events would
        // otherwise be counted here.
        RecordingComponent::s_Events.clear();
        // The test components' deliberate registration fault was reported while starting.
        log.Clear();
    }
    void TearDown() override
    {
        // Objects made as roots may have been moved under another since: destroy what is
        // still alive and still a root.
        for (int32_t instanceID : m_Roots)
            if (GameObject* gameObject = GameObjectFromInstanceID(instanceID))
                if (!gameObject->QueryTransform() || !gameObject->QueryTransform()->GetParent())
                    DestroyGameObjectHierarchy(*gameObject);
    }

    // A root game object with a transform, destroyed with its subtree after the test.
    Transform& MakeRoot(const char* name)
    {
        GameObject& gameObject = CreateGameObject(name, {"Transform"});
        // The ID is kept instead of a pointer, because a test may destroy or reparent the object
        // before teardown looks it up again.
        m_Roots.push_back(gameObject.GetInstanceID());
        return *gameObject.QueryTransform();
    }

    // The child is not added to m_Roots, since it goes down with the hierarchy it hangs in.
    // Keeping the local values leaves a new child at its parent's origin, which is why tests can
    // expect child and parent positions to match.
    Transform& MakeChild(const char* name, Transform& parent)
    {
        Transform& child = *CreateGameObject(name, {"Transform"}).QueryTransform();
        EXPECT_TRUE(child.SetParent(&parent, kLocalPositionStays));
        return child;
    }

    // Changes finds nothing for a game object that was not passed through here, as the recording
    // component is what writes the events.
    static void Listen(Transform& transform)
    {
        std::string error;
        ProduceAndAttachComponent(transform.GetGameObject(), RecordingComponent::kClassID, error);
    }

    // The masks "OnTransformChanged" carried to the named game object, in order.
    static std::vector<int32_t> Changes(const char* owner)
    {
        std::vector<int32_t> masks;
        for (const ComponentEvent& event : RecordingComponent::s_Events)
            if (event.what == "OnTransformChanged" && event.owner == owner)
                masks.push_back(event.value);
        return masks;
    }

    // Counts over all owners, unlike Changes, which filters by name. The comparison adds 1 for a
    // match and 0 otherwise.
    static int32_t Count(const char* what)
    {
        int32_t count = 0;
        for (const ComponentEvent& event : RecordingComponent::s_Events)
            count += event.what == what;
        return count;
    }

    // Declared before the environment, so it is already capturing when the environment registers
    // the test components, and it is destroyed after the environment.
    LogCapture log;
    ObjectModelEnvironment environment{&RegisterTestComponents};
    std::vector<int32_t> m_Roots;
};

void ExpectNear(const Vector3f& actual, const Vector3f& expected, float epsilon = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, epsilon);
    EXPECT_NEAR(actual.y, expected.y, epsilon);
    EXPECT_NEAR(actual.z, expected.z, epsilon);
}

// A quaternion and its negation are the same rotation, so the sign of the dot product is dropped.
// For unit quaternions the value is the cosine of half the angle between them; a tolerance of 1e-5
// lets through about 0.009 radians.
void ExpectSameRotation(const Quaternionf& actual, const Quaternionf& expected)
{
    EXPECT_NEAR(Abs(Dot(actual, expected)), 1.0f, 1e-5f);
}
} // namespace

TEST_F(TransformTest, ALocalChangeReachesTheSubtreeAndAnUnchangedValueNothing)
{
    Transform& root = MakeRoot("Root");
    Transform& child = MakeChild("Child", root);
    Listen(root);
    Listen(child);
    root.SetLocalPosition(Vector3f(1, 2, 3));
    // Reading the matrix fills the child's world cache, and clearing the flag gives HasChanged a
    // known start. Without both, the checks below could not tell a new change from leftover state.
    child.GetLocalToWorldMatrix();
    child.SetHasChanged(false);
    RecordingComponent::s_Events.clear();

    // Writing the value already held must raise no event and must keep the child's cache, or idle
    // setters would cost a recomputation of the subtree.
    root.SetLocalPosition(Vector3f(1, 2, 3));
    EXPECT_TRUE(RecordingComponent::s_Events.empty());
    EXPECT_TRUE(child.IsWorldCacheValid());

    root.SetLocalPosition(Vector3f(4, 5, 6));
    EXPECT_EQ(Changes("Root"), std::vector<int32_t>{kPositionChanged});
    // The child gets the kind of change its ancestor had, with kChangedByAncestor added to show
    // that its own local values did not move.
    EXPECT_EQ(Changes("Child"), std::vector<int32_t>{kPositionChanged | kChangedByAncestor});
    EXPECT_TRUE(child.HasChanged());
    EXPECT_FALSE(child.IsWorldCacheValid());
    ExpectNear(child.GetPosition(), Vector3f(4, 5, 6));
}

// The watched change count lets a reader skip work while nothing it looks at has moved. It is
// static and shared by all transforms, so the test compares against a starting value instead of
// absolute numbers.
TEST_F(TransformTest, OnlyTransformsWhoseFlagWasClearedRaiseTheWatchedChangeCount)
{
    Transform& root = MakeRoot("Root");
    Transform& child = MakeChild("Child", root);
    Transform& other = MakeRoot("Other");
    EXPECT_FALSE(child.AreChangesWatched());
    // Clearing the flag is what makes a transform watched. Neither creating it nor clearing the
    // flag of its child does so, as the checks around this line show.
    child.SetHasChanged(false);
    EXPECT_TRUE(child.AreChangesWatched());
    EXPECT_FALSE(root.AreChangesWatched());
    const uint64_t start = Transform::GetWatchedChangeCount();

    other.SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(Transform::GetWatchedChangeCount(), start) << "a transform nobody reads";
    // The root itself is unwatched, so the single step comes from the child, whose world position
    // moved along with it.
    root.SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(Transform::GetWatchedChangeCount(), start + 1) << "the watched child carried by its parent";
    EXPECT_TRUE(child.HasChanged());
    root.SetLocalPosition(Vector3f(1, 0, 0));
    EXPECT_EQ(Transform::GetWatchedChangeCount(), start + 1) << "an unchanged value";

    child.SetHasChanged(false);
    EXPECT_EQ(Transform::GetWatchedChangeCount(), start + 1) << "its reader clearing the flag";
    // A deferred write leaves the count alone. The step comes with the flush, when the change is
    // announced.
    child.SetLocalPositionDeferred(Vector3f(0, 2, 0));
    EXPECT_EQ(Transform::GetWatchedChangeCount(), start + 1) << "not yet announced";
    child.FlushPendingChanges();
    EXPECT_EQ(Transform::GetWatchedChangeCount(), start + 2);
    // Setting the flag by hand counts like a real change, because a reader of the flag would see
    // one.
    child.SetHasChanged(true);
    EXPECT_EQ(Transform::GetWatchedChangeCount(), start + 3);

    DestroyGameObjectHierarchy(child.GetGameObject());
    // Taken off its parent and destroyed: nothing read from it holds.
    EXPECT_GT(Transform::GetWatchedChangeCount(), start + 3);
}

// The move keeps the world placement, so listeners are told of a new parent but not of a new
// position, rotation or scale, although the local values are rewritten underneath.
TEST_F(TransformTest, ReparentingWithWorldPlacementKeptAnnouncesOnlyTheParentChange)
{
    Transform& parent = MakeRoot("Parent");
    parent.SetLocalPosition(Vector3f(10, 0, 0));
    parent.SetLocalRotation(AxisAngleToQuaternion(Vector3f::yAxis, 1.5707964f));
    parent.SetLocalScale(Vector3f(2, 2, 2));
    Transform& moved = MakeRoot("Moved");
    moved.SetLocalPosition(Vector3f(1, 2, 3));
    moved.SetLocalRotation(AxisAngleToQuaternion(Vector3f::xAxis, 0.5f));
    Listen(moved);
    RecordingComponent::s_Events.clear();

    ASSERT_TRUE(moved.SetParent(&parent, kWorldPositionStays));
    EXPECT_EQ(Changes("Moved"), std::vector<int32_t>{kParentChanged});
    EXPECT_EQ(Count("OnBeforeTransformParentChanged"), 1);
    EXPECT_EQ(Count("OnTransformParentChanged"), 1);
    ExpectNear(moved.GetPosition(), Vector3f(1, 2, 3));
    ExpectSameRotation(moved.GetRotation(), AxisAngleToQuaternion(Vector3f::xAxis, 0.5f));
    ExpectNear(moved.GetLossyScale(), Vector3f(1, 1, 1));
    // The world scale of 1 under a parent scaled by 2 needs a local scale of 1 / 2 = 0.5. The
    // parent's scale is uniform, so its quarter turn does not disturb this.
    ExpectNear(moved.GetLocalScale(), Vector3f(0.5f, 0.5f, 0.5f));
}

TEST_F(TransformTest, ReparentingWithLocalValuesKeptAnnouncesTheLocalChanges)
{
    Transform& parent = MakeRoot("Parent");
    parent.SetLocalPosition(Vector3f(10, 0, 0));
    Transform& moved = MakeRoot("Moved");
    moved.SetLocalPosition(Vector3f(1, 2, 3));
    Listen(moved);
    RecordingComponent::s_Events.clear();

    ASSERT_TRUE(moved.SetParent(&parent, kLocalPositionStays));
    // With the local values kept, the world placement jumps, so the mask is the wider
    // kReparentedChanges instead of kParentChanged alone.
    EXPECT_EQ(Changes("Moved"), std::vector<int32_t>{kReparentedChanges});
    EXPECT_EQ(moved.GetLocalPosition(), Vector3f(1, 2, 3));
    // The parent is neither turned nor scaled, so the positions simply add up: 10 + 1 = 11 on x,
    // with y and z unchanged.
    ExpectNear(moved.GetPosition(), Vector3f(11, 2, 3));
}

TEST_F(TransformTest, ReparentingToTheSameParentOrIntoTheOwnSubtreeChangesNothing)
{
    Transform& root = MakeRoot("Root");
    Transform& child = MakeChild("Child", root);
    Transform& grandchild = MakeChild("Grandchild", child);
    Listen(root);
    RecordingComponent::s_Events.clear();

    // Asking for the current parent succeeds without an event. The two calls after it would close
    // a cycle, so they return false, leave the hierarchy as it was and log nothing.
    EXPECT_TRUE(child.SetParent(&root));
    EXPECT_FALSE(root.SetParent(&grandchild));
    EXPECT_FALSE(root.SetParent(&root));
    EXPECT_TRUE(RecordingComponent::s_Events.empty());
    EXPECT_EQ(root.GetParent(), nullptr);
    EXPECT_TRUE(log.GetMessages().empty());
    // Depth counts the ancestors: the root has 0, the child 1 and the grandchild 2.
    EXPECT_EQ(grandchild.GetDepth(), 2);
    EXPECT_TRUE(grandchild.IsChildOf(root));
    EXPECT_FALSE(root.IsChildOf(grandchild));
}

TEST_F(TransformTest, RootsLeaveAndRejoinTheActiveScene)
{
    SceneRootList& scene = environment.GetActiveScene();
    Transform& first = MakeRoot("First");
    Transform& second = MakeRoot("Second");
    EXPECT_TRUE(scene.Contains(first));
    // The exact count holds because the fixture's scene has no roots besides the two made here.
    EXPECT_EQ(scene.GetRootCount(), 2);

    ASSERT_TRUE(second.SetParent(&first));
    EXPECT_FALSE(scene.Contains(second));
    EXPECT_EQ(scene.GetRootCount(), 1);
    ASSERT_TRUE(second.SetParent(nullptr));
    EXPECT_TRUE(scene.Contains(second));

    ASSERT_TRUE(second.SetParent(&first));
    // Marked while it is a child, the transform is not in the scene's root list anyway. The mark
    // shows its effect when it becomes a root again and stays out of the active scene.
    second.SetPersistent(true);
    ASSERT_TRUE(second.SetParent(nullptr));
    EXPECT_FALSE(scene.Contains(second));
}

TEST_F(TransformTest, SiblingIndicesOutOfRangeMoveToTheEnd)
{
    Transform& parent = MakeRoot("Parent");
    Transform& a = MakeChild("A", parent);
    Transform& b = MakeChild("B", parent);
    Transform& c = MakeChild("C", parent);
    Listen(a);
    // Both a negative index and one past the end mean the last place. From A, B, C the move gives
    // B, C, A, so A lands on index 2.
    for (int32_t index : {-1, 1000})
    {
        // Puts A back in front for the second round. The events are cleared afterwards, so this
        // move is not counted.
        a.SetSiblingIndex(0);
        RecordingComponent::s_Events.clear();
        a.SetSiblingIndex(index);
        EXPECT_EQ(a.GetSiblingIndex(), 2) << index;
        EXPECT_EQ(&parent.GetChild(0), &b);
        EXPECT_EQ(&parent.GetChild(1), &c);
        EXPECT_EQ(Changes("A"), std::vector<int32_t>{kSiblingOrderChanged});
    }
    RecordingComponent::s_Events.clear();
    // A already sits at index 2, so the request changes nothing and is not announced.
    a.SetSiblingIndex(2);
    EXPECT_TRUE(RecordingComponent::s_Events.empty());
}

TEST_F(TransformTest, PathsMatchWholeNames)
{
    Transform& root = MakeRoot("Root");
    // The longer name comes first among the siblings, so a lookup of "a" that accepted a mere
    // prefix would return this one.
    Transform& ab = MakeChild("ab", root);
    Transform& a = MakeChild("a", root);
    Transform& leaf = MakeChild("Leaf", a);

    EXPECT_EQ(root.Find("a"), &a);
    EXPECT_EQ(root.Find("ab"), &ab);
    EXPECT_EQ(root.Find("a/Leaf"), &leaf);
    EXPECT_EQ(leaf.Find(".."), &a);
    EXPECT_EQ(leaf.Find("../../ab"), &ab);
    EXPECT_EQ(root.Find(""), &root);
    EXPECT_EQ(root.Find("b"), nullptr);
    EXPECT_EQ(root.Find(".."), nullptr);
    // With a leading slash the first name must be that of a root. Without one the path may begin
    // further down, so "a/Leaf" finds the leaf while "/a/Leaf" does not.
    EXPECT_EQ(FindTransformByPath("/Root/a/Leaf"), &leaf);
    EXPECT_EQ(FindTransformByPath("a/Leaf"), &leaf);
    EXPECT_EQ(FindTransformByPath("/a/Leaf"), nullptr);
    EXPECT_EQ(leaf.GetRelativePath(&root), "a/Leaf");
    EXPECT_EQ(leaf.GetRelativePath(&leaf), "");

    // Leaf is not switched off itself. The inactive "a" on the way to it is enough to stop a
    // lookup whose second argument is true.
    a.GetGameObject().SetActive(false);
    EXPECT_EQ(root.Find("a/Leaf", true), nullptr);
    EXPECT_EQ(root.Find("a/Leaf", false), &leaf);
}

TEST_F(TransformTest, DeferredChangesAreAnnouncedOnceByTheFlush)
{
    Transform& transform = MakeRoot("Animated");
    Listen(transform);
    RecordingComponent::s_Events.clear();

    // A change this small counts as none: it is dropped before it becomes pending, so animation
    // noise causes no announcements.
    transform.SetLocalPositionDeferred(Vector3f(0.000001f, 0, 0));
    EXPECT_EQ(transform.GetPendingChanges(), 0u);
    EXPECT_EQ(transform.GetLocalPosition(), Vector3f::zero);

    transform.SetLocalPositionDeferred(Vector3f(1, 0, 0));
    // The position and rotation writes gather into one pending mask, so the listener hears a
    // single combined event instead of two.
    transform.SetLocalRotationDeferred(AxisAngleToQuaternion(Vector3f::zAxis, 0.25f));
    EXPECT_TRUE(RecordingComponent::s_Events.empty());
    transform.FlushPendingChanges();
    EXPECT_EQ(Changes("Animated"), std::vector<int32_t>{kPositionAndRotationChanged});
    // The first flush used up the pending mask, so a second one has nothing to announce.
    transform.FlushPendingChanges();
    EXPECT_EQ(Changes("Animated").size(), 1u);
}

TEST_F(TransformTest, TheUnheardFlushAnnouncesOnlySubtreesWithoutListenersAndLeavesTheRestToTheFlush)
{
    // Root over Quiet (over QuietChild) and Heard (over its listening child).
    Transform& root = MakeRoot("Root");
    Transform& quiet = MakeChild("Quiet", root);
    Transform& quietChild = MakeChild("QuietChild", quiet);
    Transform& heard = MakeChild("Heard", root);
    Transform& heardChild = MakeChild("HeardChild", heard);
    Listen(heardChild);
    // Announces whatever building the hierarchy may have left pending, so the masks below stem
    // from the two deferred writes alone.
    root.FlushPendingChanges();
    quietChild.GetLocalToWorldMatrix();
    quietChild.SetHasChanged(false);
    RecordingComponent::s_Events.clear();

    quiet.SetLocalPositionDeferred(Vector3f(1, 0, 0));
    heard.SetLocalPositionDeferred(Vector3f(0, 1, 0));
    // False means that something is still pending. Quiet's change goes out because nobody listens
    // in its subtree; Heard's stays because its child listens, even though Heard has no listener
    // itself.
    EXPECT_FALSE(root.FlushUnheardPendingChanges());
    EXPECT_EQ(quiet.GetPendingChanges(), 0u);
    // Unheard changes still do their full work: the flag is set and the world cache dropped below
    // Quiet, though no event is recorded.
    EXPECT_TRUE(quietChild.HasChanged());
    EXPECT_FALSE(quietChild.IsWorldCacheValid());
    ExpectNear(quietChild.GetPosition(), Vector3f(1, 0, 0));
    EXPECT_EQ(heard.GetPendingChanges(), uint32_t(kPositionChanged));
    EXPECT_TRUE(RecordingComponent::s_Events.empty());

    // The listener hears what the whole flush would have told it, once.
    root.FlushPendingChanges();
    EXPECT_EQ(Changes("HeardChild"), std::vector<int32_t>{kPositionChanged | kChangedByAncestor});
    EXPECT_EQ(heard.GetPendingChanges(), 0u);

    // With the listener's subtree still, everything pending is announced.
    quiet.SetLocalPositionDeferred(Vector3f(2, 0, 0));
    EXPECT_TRUE(root.FlushUnheardPendingChanges());
    EXPECT_EQ(quiet.GetPendingChanges(), 0u);
    // A listening transform's own pending change is left too.
    heardChild.SetLocalPositionDeferred(Vector3f(0, 0, 1));
    EXPECT_FALSE(root.FlushUnheardPendingChanges());
    EXPECT_EQ(Changes("HeardChild").size(), 1u);
    EXPECT_EQ(heardChild.GetPendingChanges(), uint32_t(kPositionChanged));
}

// The chain is longer than the run of levels whose world matrix one read caches, so the test
// covers both the cached levels and those above them that are merely multiplied in.
TEST_F(TransformTest, TheDeepestMatrixOfAFortyDeepChainIsTheProductOfTheLocalMatrices)
{
    constexpr int kDepth = 40;
    std::vector<Transform*> chain{&MakeRoot("Level0")};
    for (int i = 1; i < kDepth; ++i)
        chain.push_back(&MakeChild(("Level" + std::to_string(i)).c_str(), *chain.back()));
    // Offsets, axes and angles vary by level, so a skipped or swapped level changes the product.
    // The scales on levels 0, 5, 10 and so on stay close to 1, which keeps 40 factors in a
    // comparable range.
    for (int i = 0; i < kDepth; ++i)
        chain[size_t(i)]->SetLocalTRS(Vector3f(0.5f, float(i % 3), -0.25f),
                                      AxisAngleToQuaternion(Normalize(Vector3f(1, float(i % 2), 1)), 0.05f * float(i)),
                                      i % 5 == 0 ? Vector3f(1.01f, 1, 0.99f) : Vector3f::one);
    // Moving the root invalidates the world caches below it, so the read further down starts from
    // stale levels.
    chain[0]->SetLocalPosition(Vector3f(3, 0, 0));

    Matrix4x4f expected = Matrix4x4f::identity;
    for (Transform* transform : chain)
    {
        Matrix4x4f local;
        local.SetTRS(transform->GetLocalPosition(), transform->GetLocalRotation(), transform->GetLocalScale());
        // Parents multiply from the left, so the loop must run from the root down to the leaf.
        expected = expected * local;
    }
    Matrix4x4f actual;
    EXPECT_EQ(chain.back()->GetLocalToWorldMatrix(actual), kNonUniformScaleTransform);
    EXPECT_TRUE(CompareApproximately(actual, expected, 1e-4f));
    // With n for kMaxCachedChain, the condition i >= 40 - n - 1 selects the deepest n + 1 levels.
    // This is checked before the next world read, which could fill caches too.
    for (int i = 0; i < kDepth; ++i)
        EXPECT_EQ(chain[size_t(i)]->IsWorldCacheValid(), i >= kDepth - Transform::kMaxCachedChain - 1) << i;
    ExpectNear(actual.GetPosition(), chain.back()->GetPosition());
}

TEST(ScaleKind, ClassifiesLocalScales)
{
    struct Case
    {
        Vector3f scale;
        uint8_t kind;
    };
    // The number of negative axes decides between the mirrored and the plain non-uniform kind.
    // (-2, -2, -2) has three, an odd number, so it is mirrored and not uniform despite equal
    // sizes; (1, -1, -1) has two, which amount to a rotation. The last case shows that 1.00005
    // still counts as 1.
    for (const Case& c : {Case{Vector3f(1, 1, 1), kNoScaleTransform}, Case{Vector3f(2, 2, 2), kUniformScaleTransform},
                          Case{Vector3f(-2, -2, -2), kNonUniformOddNegativeScaleTransform},
                          Case{Vector3f(1, 1, -1), kNonUniformOddNegativeScaleTransform},
                          Case{Vector3f(1, -1, -1), kNonUniformScaleTransform},
                          Case{Vector3f(1, 2, 3), kNonUniformScaleTransform},
                          Case{Vector3f(1.00005f, 1, 1), kNoScaleTransform}})
        EXPECT_EQ(ComputeLocalScaleKind(c.scale), c.kind) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
}

// The parent flips one axis and the child three, four in all. That is even, so the odd-negative
// kind disappears from the child's world matrix while the parent alone keeps it. The matrix and
// the position-rotation path must agree on this.
TEST_F(TransformTest, TwoMirrorsCancelInTheWorldScaleKind)
{
    Transform& parent = MakeRoot("Parent");
    Transform& child = MakeChild("Child", parent);
    parent.SetLocalScale(Vector3f(1, 1, -1));
    child.SetLocalScale(Vector3f(-2, -2, -2));
    Matrix4x4f matrix;
    EXPECT_EQ(child.GetLocalToWorldMatrix(matrix), kNonUniformScaleTransform);
    Vector3f position;
    Quaternionf rotation;
    EXPECT_EQ(child.GetPositionRotationAndKind(position, rotation), kNonUniformScaleTransform);
    EXPECT_EQ(parent.GetLocalToWorldMatrix(matrix), kNonUniformOddNegativeScaleTransform);
}

// The offset from the origin is (5 - 1, 3 - 1, 2 - 1) = (4, 2, 1). Dividing x by its zero scale
// would give infinity; the axis is mapped to 0 instead, and the inverse matrix stays finite as
// well.
TEST_F(TransformTest, InverseTransformPointMapsAZeroScaleAxisToZero)
{
    Transform& flat = MakeRoot("Flat");
    flat.SetLocalPosition(Vector3f(1, 1, 1));
    flat.SetLocalScale(Vector3f(0, 1, 1));
    const Vector3f local = flat.InverseTransformPoint(Vector3f(5, 3, 2));
    EXPECT_EQ(local, Vector3f(0, 2, 1));
    EXPECT_TRUE(std::isfinite(flat.GetWorldToLocalMatrix().Get(0, 3)));
}

// The parent combines a turn with unequal scales, so a wrong order of translation, rotation and
// scale would show. World setters must convert through the parent, and the direct conversions must
// match both matrices.
TEST_F(TransformTest, WorldSettersAndConversionsAgree)
{
    Transform& parent = MakeRoot("Parent");
    parent.SetLocalTRS(Vector3f(1, 2, 3), AxisAngleToQuaternion(Vector3f::zAxis, 0.7f), Vector3f(2, 1, 3));
    Transform& child = MakeChild("Child", parent);
    child.SetPosition(Vector3f(-4, 5, 6));
    ExpectNear(child.GetPosition(), Vector3f(-4, 5, 6));
    const Quaternionf world = AxisAngleToQuaternion(Normalize(Vector3f(1, 1, 0)), 1.2f);
    child.SetRotation(world);
    ExpectSameRotation(child.GetRotation(), world);

    const Vector3f point(0.5f, -1, 2);
    ExpectNear(child.InverseTransformPoint(child.TransformPoint(point)), point);
    ExpectNear(child.GetLocalToWorldMatrix().MultiplyPoint3(point), child.TransformPoint(point));
    ExpectNear(child.GetWorldToLocalMatrix().MultiplyPoint3(child.TransformPoint(point)), point);
    ExpectNear(child.InverseTransformDirection(child.TransformDirection(point)), point);

    // Moves the child itself so that the given local point lands on the world position. It comes
    // last because it changes the placement the checks above rely on.
    child.PlaceLocalPointAt(Vector3f(9, 9, 9), point);
    ExpectNear(child.TransformPoint(point), Vector3f(9, 9, 9));
}

TEST_F(TransformTest, EulerAnglesReadBackInTheirPositiveRange)
{
    Transform& transform = MakeRoot("Turned");
    // Angles are reported from 0 upwards, so -90 reads back as -90 + 360 = 270.
    transform.SetLocalEulerAngles(Vector3f(0, -90, 0));
    const Vector3f angles = transform.GetLocalEulerAngles();
    EXPECT_NEAR(angles.x, 0.0f, 1e-3f);
    EXPECT_NEAR(angles.y, 270.0f, 1e-3f);
    EXPECT_NEAR(angles.z, 0.0f, 1e-3f);
}

TEST_F(TransformTest, RotatingAroundAZeroAxisDoesNothing)
{
    Transform& transform = MakeRoot("Still");
    Listen(transform);
    RecordingComponent::s_Events.clear();
    // A zero axis gives no direction to turn around, so the rotation stays the identity and nobody
    // is notified. The second call, with a real axis, shows that the listener does hear a turn.
    transform.RotateAroundInternal(Vector3f::zero, 1.0f);
    EXPECT_TRUE(RecordingComponent::s_Events.empty());
    EXPECT_EQ(transform.GetLocalRotation(), Quaternionf::identity);
    transform.RotateAroundInternal(Vector3f::yAxis, 1.0f);
    ExpectSameRotation(transform.GetRotation(), AxisAngleToQuaternion(Vector3f::yAxis, 1.0f));
    EXPECT_EQ(Changes("Still"), std::vector<int32_t>{kRotationChanged});
}

TEST_F(TransformTest, LoadingRepairsValuesAndChildLists)
{
    Transform& parent = MakeRoot("Parent");
    Transform& child = MakeChild("Child", parent);
    Transform& other = MakeRoot("Other");
    const float nan = std::numeric_limits<float>::quiet_NaN();
    child.SetLocalPosition(Vector3f(nan, 1, std::numeric_limits<float>::infinity()));

    // A second link to the child and a link to a transform of another parent, as a broken
    // file could hold them.
    Transform& stranger = MakeChild("Stranger", other);
    ASSERT_TRUE(stranger.SetParent(&parent, kDisableTransformMessage));
    ASSERT_TRUE(stranger.SetParent(&other, kDisableTransformMessage));
    // Pushing into the list directly bypasses SetParent, so the children's own parent links stay
    // as they are. Parent's list now holds Child, Child and Stranger, while Stranger's parent is
    // Other.
    const_cast<Transform::ChildList&>(parent.GetChildren()).push_back(&child);
    const_cast<Transform::ChildList&>(parent.GetChildren()).push_back(&stranger);

    // Non-finite components become 0 and finite ones are kept: (NaN, 1, infinity) turns into (0,
    // 1, 0).
    child.CheckConsistency();
    EXPECT_EQ(child.GetLocalPosition(), Vector3f(0, 1, 0));
    // The child list is repaired from the parent's side. The link to Stranger goes because it
    // names another parent, the second link to Child because it is a duplicate, and one child
    // remains.
    parent.CheckConsistency();
    EXPECT_EQ(1u, log.CountMessage("CheckConsistency: Transform child has another parent"));
    EXPECT_EQ(1u, log.CountMessage("CheckConsistency: Transform child is linked multiple times to parent; removed "
                                   "extraneous links from parent"));
    ASSERT_EQ(parent.GetChildCount(), 1);
    EXPECT_EQ(&parent.GetChild(0), &child);
}
