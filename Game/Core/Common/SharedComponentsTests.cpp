// The small shared components in the running engine: press offsets, tab groups and the group
// activator, driven through their pointer notifications, and the owner lock over a real canvas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Core/Common/SharedComponents.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GameCore
{
// A lock user that counts the "PutBack" messages it receives.
class PutBackProbe : public KolviEngine::UserBehaviour
{
    KV_CLASS(PutBackProbe, KolviEngine::UserBehaviour)
public:
    void PutBack() { ++putBacks; }
    int32_t putBacks = 0;
};
// The lock reaches PutBack by its name in a message, so the method has to be registered here.
// Unregistered, it would not be found, and as no receiver is required the count would just stay 0.
KV_REFLECT(PutBackProbe, kCoreNamespace, "PutBackProbe", kGameAssembly)
{
    KV_M(PutBack);
}

namespace
{
using KolviEngine::Vector3;

// Compares with exact equality, not a tolerance: a restored pose has to be the very same floats,
// with no drift from adding and subtracting offsets.
void ExpectVector(const Vector3& actual, const Vector3& expected)
{
    EXPECT_EQ(actual.x, expected.x);
    EXPECT_EQ(actual.y, expected.y);
    EXPECT_EQ(actual.z, expected.z);
}

class SharedComponentsTest : public SceneTest
{
protected:
    template<class T>
    static sr::Ref<T> Add(const sr::Ref<KolviEngine::GameObject>& object)
    {
        return sr::Cast<T>(object->AddComponent(sr::TypeOf<T>()));
    }
    // A toggle on its own object with an on and an off look, in the group.
    sr::Ref<TabToggle> NewToggle(const char* name, const char* id, const sr::Ref<TabGroup>& group)
    {
        const sr::Ref<TabToggle> toggle = Add<TabToggle>(NewObject(name));
        toggle->group = group;
        toggle->id = sr::String::FromUtf8(id);
        toggle->onLook = NewObject("on look");
        toggle->offLook = NewObject("off look");
        // Start is called by hand once the group, id and looks are set, because it registers the
        // toggle and the group may switch the looks at once.
        toggle->Start();
        return toggle;
    }
};

// Drives one object through press, release and inverse press, and checks after each that the pose
// is computed from the rest pose.
TEST_F(SharedComponentsTest, APressOffsetsOnceAndTheReleaseRestoresExactly)
{
    const sr::Ref<KolviEngine::GameObject> object = NewObject("button");
    const sr::Ref<KolviEngine::Transform> transform = object->get_transform();
    transform->set_localPosition(Vector3(0.1f, 0.2f, 0.3f));
    transform->set_localScale(Vector3(1.1f, 1.2f, 1.3f));
    const sr::Ref<PressOffset> press = Add<PressOffset>(object);
    press->positionOffset = Vector3(0.7f, -0.3f, 0);
    press->scaleOffset = Vector3(-0.05f, -0.05f, 0);
    // The pose set above becomes the rest pose here.
    press->Start();

    // A pointer going down on an object can bring both notifications; the second must not add the
    // offset again.
    press->OnPointerDown(nullptr);
    press->OnPointerEnter(nullptr);
    // The expected values are written as the same float sums the component computes, so that exact
    // comparison also holds for the rounding.
    ExpectVector(transform->get_localPosition(), Vector3(0.1f, 0.2f, 0.3f) + Vector3(0.7f, -0.3f, 0));
    ExpectVector(transform->get_localScale(), Vector3(1.1f, 1.2f, 1.3f) + Vector3(-0.05f, -0.05f, 0));
    press->OnPointerUp(nullptr);
    ExpectVector(transform->get_localPosition(), Vector3(0.1f, 0.2f, 0.3f));
    ExpectVector(transform->get_localScale(), Vector3(1.1f, 1.2f, 1.3f));
    press->PressInverse();
    ExpectVector(transform->get_localPosition(), Vector3(0.1f, 0.2f, 0.3f) - Vector3(0.7f, -0.3f, 0));
    // A click must leave the inverse offset in place; only the exit after it restores the pose.
    press->OnPointerClick(nullptr);
    ExpectVector(transform->get_localPosition(), Vector3(0.1f, 0.2f, 0.3f) - Vector3(0.7f, -0.3f, 0));
    press->OnPointerExit(nullptr);
    ExpectVector(transform->get_localScale(), Vector3(1.1f, 1.2f, 1.3f));
}

TEST_F(SharedComponentsTest, TabsOfAGroupTurnEachOtherOffByTrimmedIdAndADuplicateIdIsNotDriven)
{
    const sr::Ref<TabGroup> group = Add<TabGroup>(NewObject("tabs"));
    // Set before any toggle exists, because the group applies the initial id as each toggle
    // registers.
    group->initialId = sr::String::FromUtf8("b");
    // The empty id falls back to the object's name "a", which is also the id the third toggle asks
    // for.
    const sr::Ref<TabToggle> a = NewToggle("a", "", group);
    const sr::Ref<TabToggle> b = NewToggle("second", "  b ", group);
    const sr::Ref<TabToggle> duplicate = NewToggle("third", "a", group);
    EXPECT_EQ(a->Id(), "a") << "an empty id is the object's name";
    EXPECT_EQ(b->Id(), "b");
    EXPECT_FALSE(a->on);
    EXPECT_TRUE(b->on);
    EXPECT_TRUE(b->onLook->get_activeSelf());
    EXPECT_FALSE(b->offLook->get_activeSelf());
    EXPECT_EQ(group->Find("a"), a);

    group->Select("  a\t");
    EXPECT_TRUE(a->on);
    EXPECT_FALSE(b->on);
    // It stays off because it started off and Select only walks the registered toggles.
    EXPECT_FALSE(duplicate->on) << "the duplicate is not in the group";
    // No tab has this id, so the selection made before must survive.
    group->Select("c");
    EXPECT_TRUE(a->on);

    std::vector<bool> changes;
    b->changed->AddListener(KolviEngine::EngineAction<bool>::FromLambda([&](bool on) { changes.push_back(on); }));
    // Start already put a relay on the object, so this gets the one that carries the toggle's
    // click.
    const sr::Ref<PointerEventRelay> relay = ComponentUtil::GetOrAddComponent(b->get_gameObject().Get());
    // The first click turns b on, raises the event with true and has the group turn a off. The
    // second turns b off and raises false, but selects nothing, so no tab is left on.
    relay->OnPointerClick(nullptr);
    EXPECT_TRUE(b->on);
    EXPECT_FALSE(a->on) << "turning one on turns the others off";
    relay->OnPointerClick(nullptr);
    EXPECT_FALSE(b->on);
    EXPECT_FALSE(a->on) << "turning one off leaves the others";
    EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

TEST_F(SharedComponentsTest, AGroupActivatorStartsHiddenAndFollowsItsTwoCallbacks)
{
    const sr::Ref<KolviEngine::GameObject> host = NewObject("menu");
    const sr::Ref<GroupActivator> activator = Add<GroupActivator>(host);
    activator->objects = sr::Array<sr::Ref<KolviEngine::GameObject>>::New(2);
    (*activator->objects)[0] = NewObject("first");
    (*activator->objects)[1] = NewObject("second");
    // New objects are active, so the two false values below come from the hiding in Start.
    activator->Start();
    const auto shown = [&] {
        return std::vector<bool>{(*activator->objects)[0]->get_activeSelf(), (*activator->objects)[1]->get_activeSelf()};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{false, false}));
    const sr::Ref<PointerEventRelay> relay = ComponentUtil::GetOrAddComponent(host.Get());
    relay->OnPointerUp(nullptr);
    EXPECT_EQ(shown(), (std::vector<bool>{true, true}));
    relay->OnPointerEnter(nullptr);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false}));

    (*activator->objects)[1] = nullptr;
    // The missing entry has to raise an error, not be skipped as ClickShowHide does.
    EXPECT_ANY_THROW(activator->SetAll(true));
}

class OwnerLockTest : public SharedComponentsTest
{
protected:
    // A lock whose target is a child carrying a canvas in the given state.
    sr::Ref<OwnerLock> NewLockWithCanvas(bool canvasEnabled)
    {
        const sr::Ref<OwnerLock> lock = Add<OwnerLock>(NewObject("peel camera"));
        // The child carries the name that Start looks for, so it has to exist before Start runs.
        // The fixture's canvas field is replaced by each call and belongs to the latest lock.
        canvas = NewChild(lock->get_gameObject().Get(), OwnerLock::kTargetChildName)->AddComponent<KolviEngine::Canvas>();
        canvas->set_enabled(canvasEnabled);
        lock->Start();
        return lock;
    }
    sr::Ref<PutBackProbe> NewProbe(const char* name) { return Add<PutBackProbe>(NewObject(name)); }
    size_t ReleasedLines() const { return m_GameLog.CountContaining(OwnerLock::kReleasedText); }
    size_t NoCanvasErrors() const { return m_GameLog.CountContaining(OwnerLock::kNoCanvasText); }

    sr::Ref<KolviEngine::Canvas> canvas;
    GamePlatform::LogRecorder m_GameLog;
};

// Checks what the lock relies on: a canvas added from script code is found again by GetComponent,
// and its enabled state is shared by both references.
TEST_F(OwnerLockTest, AddedCanvasesAreFoundAndSwitchedFromScriptCode)
{
    const sr::Ref<KolviEngine::GameObject> object = NewObject("panel");
    const sr::Ref<KolviEngine::Canvas> added = object->AddComponent<KolviEngine::Canvas>();
    ASSERT_TRUE(added) << "the engine knows the canvas class";
    EXPECT_EQ(object->GetComponent<KolviEngine::Canvas>(), added);
    EXPECT_TRUE(added->get_enabled());
    added->set_enabled(false);
    EXPECT_FALSE(object->GetComponent<KolviEngine::Canvas>()->get_enabled());
}

TEST_F(OwnerLockTest, OnlyTheFirstRequesterWithoutAnOwnerSwitchesTheCanvasUntilTheOwnerIsCleared)
{
    // Serves twice: as a step it clears the owner, and as an expected owner it means none.
    constexpr int kClear = -1;
    struct Step
    {
        int requester; // index of the probe, or kClear for ClearOwner
        bool enabled;
    };
    struct Case
    {
        const char* name;
        bool canvasAtStart;
        std::vector<Step> steps;
        bool canvasAtEnd;
        int ownerAtEnd;
    };
    // In the second case x takes the lock and switches on, then y asks for off and is ignored, so
    // the canvas stays on. In the last case the canvas would end up off if clearing switched it.
    const Case cases[] = {
        {"the first requester becomes the owner and switches", false, {{0, true}}, true, 0},
        {"another requester cannot switch off", false, {{0, true}, {1, false}}, true, 0},
        {"another requester cannot switch on", true, {{0, false}, {1, true}}, false, 0},
        {"the owner switches again", false, {{0, true}, {0, false}}, false, 0},
        {"after clearing the next requester owns", false, {{0, true}, {kClear, false}, {1, false}}, false, 1},
        {"clearing alone switches nothing", true, {{0, true}, {kClear, false}}, true, kClear},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Each case gets a new lock and new probes, so no owner carries over.
        const sr::Ref<OwnerLock> lock = NewLockWithCanvas(test.canvasAtStart);
        const sr::Ref<PutBackProbe> probes[] = {NewProbe("x"), NewProbe("y")};
        for (const Step& step : test.steps)
        {
            if (step.requester == kClear)
                lock->ClearOwner();
            else
                lock->SetCanvasEnabled(probes[step.requester].Get(), step.enabled);
        }
        EXPECT_EQ(canvas->get_enabled(), test.canvasAtEnd);
        const sr::Ref<KolviEngine::Object> expectedOwner =
            test.ownerAtEnd == kClear ? nullptr : sr::Ref<KolviEngine::Object>(probes[test.ownerAtEnd]);
        EXPECT_EQ(lock->owner, expectedOwner);
        // The flag starts out true, and neither requests nor clearing touch it.
        EXPECT_TRUE(lock->get_Free()) << "only the lock user changes the flag";
        // PutBack belongs to Release alone; ClearOwner drops the owner without telling it.
        EXPECT_EQ(probes[0]->putBacks + probes[1]->putBacks, 0);
    }
}

TEST_F(OwnerLockTest, ReleaseSwitchesOffPutsTheOwnerBackOnceAndFreesTheLock)
{
    const sr::Ref<OwnerLock> lock = NewLockWithCanvas(false);
    const sr::Ref<PutBackProbe> owner = NewProbe("card");
    const sr::Ref<PutBackProbe> other = NewProbe("other card");
    lock->SetCanvasEnabled(owner.Get(), true);
    // The flag is true by default, so it is lowered first to make the release's own change
    // visible.
    lock->set_Free(false);
    ASSERT_TRUE(canvas->get_enabled());

    lock->Release();
    EXPECT_FALSE(canvas->get_enabled());
    EXPECT_EQ(owner->putBacks, 1);
    // A requester that never owned the lock must not be told to put anything back.
    EXPECT_EQ(other->putBacks, 0);
    EXPECT_FALSE(lock->owner);
    EXPECT_TRUE(lock->get_Free());
    // The log recorder counts over the whole test, so the second release below brings this to 2.
    EXPECT_EQ(ReleasedLines(), 1u);

    // Without an owner a release only switches off, frees and logs.
    canvas->set_enabled(true);
    lock->set_Free(false);
    lock->Release();
    EXPECT_FALSE(canvas->get_enabled());
    // Still 1, because the first release cleared the owner and nobody is left to tell.
    EXPECT_EQ(owner->putBacks, 1);
    EXPECT_TRUE(lock->get_Free());
    EXPECT_EQ(ReleasedLines(), 2u);

    // The next requester owns the released lock.
    lock->SetCanvasEnabled(other.Get(), true);
    EXPECT_EQ(lock->owner, sr::Ref<KolviEngine::Object>(other));
    EXPECT_TRUE(canvas->get_enabled());
}

TEST_F(OwnerLockTest, ReleaseReachesAnOwnerGivenAsItsObjectAndPassesAnOwnerWithoutPutBack)
{
    const sr::Ref<OwnerLock> lock = NewLockWithCanvas(true);
    const sr::Ref<PutBackProbe> probe = NewProbe("card");
    // Here the owner is the object and not the probe component, which takes Release through its
    // other SendMessage branch; the probe on that object must still hear it.
    lock->SetCanvasEnabled(probe->get_gameObject().Get(), true);
    lock->Release();
    EXPECT_EQ(probe->putBacks, 1);
    EXPECT_FALSE(lock->owner);

    const sr::Ref<KolviEngine::GameObject> silent = NewObject("no receiver");
    // A transform is a component, so this takes the component branch, on an object where nothing
    // handles PutBack.
    lock->SetCanvasEnabled(silent->get_transform().Get(), true);
    EXPECT_NO_THROW(lock->Release());
    EXPECT_FALSE(lock->owner);
    EXPECT_EQ(probe->putBacks, 1);
    EXPECT_EQ(ReleasedLines(), 2u);
    // The message name must appear in no captured line, which shows that the missing receiver
    // passed without a complaint.
    for (const CapturedLogMessage& message : m_Log.GetMessages())
        EXPECT_EQ(message.message.find(OwnerLock::kPutBackMessage), std::string::npos) << message.message;
}

// In the third case a child of the right name exists as well, so the target stays because it was
// set and not because nothing was found.
TEST_F(OwnerLockTest, StartUpTakesTheNamedChildOnlyWhenNoTargetIsSet)
{
    struct Case
    {
        const char* name;
        bool targetSet;
        const char* childName;
        bool expectChild;
    };
    const Case cases[] = {
        {"no target: the named child", false, OwnerLock::kTargetChildName, true},
        {"no target and another child: none", false, "Other", false},
        {"a set target stays", true, OwnerLock::kTargetChildName, false},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const sr::Ref<OwnerLock> lock = Add<OwnerLock>(NewObject("peel camera"));
        const sr::Ref<KolviEngine::GameObject> child = NewChild(lock->get_gameObject().Get(), test.childName);
        const sr::Ref<KolviEngine::GameObject> given = NewObject("given");
        if (test.targetSet)
            lock->target = given;
        lock->Start();
        // The given object is expected only where it was set; in the second case the target stays
        // empty.
        const sr::Ref<KolviEngine::GameObject> expected = test.expectChild ? child : test.targetSet ? given : nullptr;
        EXPECT_EQ(lock->target, expected);
    }
}

TEST_F(OwnerLockTest, ATargetWithoutACanvasIsLoggedAndTheLockStillWorks)
{
    const sr::Ref<OwnerLock> lock = Add<OwnerLock>(NewObject("peel camera"));
    // The child is found by its name and becomes the target, but it has no canvas.
    NewChild(lock->get_gameObject().Get(), OwnerLock::kTargetChildName);
    lock->Start();
    const sr::Ref<PutBackProbe> owner = NewProbe("card");

    lock->SetCanvasEnabled(owner.Get(), true);
    // The requester owns the lock although nothing could be switched, which is why the release
    // below still reaches it.
    EXPECT_EQ(lock->owner, sr::Ref<KolviEngine::Object>(owner));
    EXPECT_EQ(NoCanvasErrors(), 1u);
    EXPECT_EQ(m_GameLog.CountAt(GamePlatform::LogLevel::Error), 1u);

    lock->set_Free(false);
    lock->Release();
    // Release tries the canvas first and logs the second error, then goes on to the message, the
    // owner and the flag.
    EXPECT_EQ(NoCanvasErrors(), 2u);
    EXPECT_EQ(owner->putBacks, 1);
    EXPECT_FALSE(lock->owner);
    EXPECT_TRUE(lock->get_Free());
    EXPECT_EQ(ReleasedLines(), 1u);

    // A lock whose start-up found no target at all behaves the same.
    const sr::Ref<OwnerLock> untargeted = Add<OwnerLock>(NewObject("bare"));
    untargeted->Start();
    untargeted->SetCanvasEnabled(owner.Get(), false);
    // A missing target logs the same text as a target without a canvas, so the count goes from 2
    // to 3.
    EXPECT_EQ(NoCanvasErrors(), 3u);
}
} // namespace
} // namespace GameCore

