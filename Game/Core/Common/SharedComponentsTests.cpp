// The small shared components in the running engine: press offsets, tab groups and the group
// activator, driven through their pointer notifications.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Core/Common/SharedComponents.h"

namespace GameCore
{
namespace
{
using KolviEngine::Vector3;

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
        toggle->Start();
        return toggle;
    }
};

TEST_F(SharedComponentsTest, APressOffsetsOnceAndTheReleaseRestoresExactly)
{
    const sr::Ref<KolviEngine::GameObject> object = NewObject("button");
    const sr::Ref<KolviEngine::Transform> transform = object->get_transform();
    transform->set_localPosition(Vector3(0.1f, 0.2f, 0.3f));
    transform->set_localScale(Vector3(1.1f, 1.2f, 1.3f));
    const sr::Ref<PressOffset> press = Add<PressOffset>(object);
    press->positionOffset = Vector3(0.7f, -0.3f, 0);
    press->scaleOffset = Vector3(-0.05f, -0.05f, 0);
    press->Start();

    press->OnPointerDown(nullptr);
    press->OnPointerEnter(nullptr);
    ExpectVector(transform->get_localPosition(), Vector3(0.1f, 0.2f, 0.3f) + Vector3(0.7f, -0.3f, 0));
    ExpectVector(transform->get_localScale(), Vector3(1.1f, 1.2f, 1.3f) + Vector3(-0.05f, -0.05f, 0));
    press->OnPointerUp(nullptr);
    ExpectVector(transform->get_localPosition(), Vector3(0.1f, 0.2f, 0.3f));
    ExpectVector(transform->get_localScale(), Vector3(1.1f, 1.2f, 1.3f));
    press->PressInverse();
    ExpectVector(transform->get_localPosition(), Vector3(0.1f, 0.2f, 0.3f) - Vector3(0.7f, -0.3f, 0));
    press->OnPointerClick(nullptr);
    ExpectVector(transform->get_localPosition(), Vector3(0.1f, 0.2f, 0.3f) - Vector3(0.7f, -0.3f, 0));
    press->OnPointerExit(nullptr);
    ExpectVector(transform->get_localScale(), Vector3(1.1f, 1.2f, 1.3f));
}

TEST_F(SharedComponentsTest, TabsOfAGroupTurnEachOtherOffByTrimmedIdAndADuplicateIdIsNotDriven)
{
    const sr::Ref<TabGroup> group = Add<TabGroup>(NewObject("tabs"));
    group->initialId = sr::String::FromUtf8("b");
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
    EXPECT_FALSE(duplicate->on) << "the duplicate is not in the group";
    group->Select("c");
    EXPECT_TRUE(a->on);

    std::vector<bool> changes;
    b->changed->AddListener(KolviEngine::EngineAction<bool>::FromLambda([&](bool on) { changes.push_back(on); }));
    const sr::Ref<PointerEventRelay> relay = ComponentUtil::GetOrAddComponent(b->get_gameObject().Get());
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
    EXPECT_ANY_THROW(activator->SetAll(true));
}
} // namespace
} // namespace GameCore
