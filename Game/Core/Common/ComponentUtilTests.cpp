// The component utilities in the running engine: scene objects made through the script API.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/SceneTestFixture.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "UI/Events/InputModules.h"

namespace GameCore
{
namespace
{
using ComponentUtilTest = SceneTest;

// Labels 1 to 4 trace which callbacks run: Click is assigned 1 and then 2, so only 2 is called,
// while Up combines 3 and 4 and calls both in that order. Enter stays unset, which leaves three
// recorded calls.
TEST_F(ComponentUtilTest, TheRelayIsAddedOnceAndItsSlotsCallBackWithItsObject)
{
    const sr::Ref<KolviEngine::GameObject> object = NewObject("relay");
    const sr::Ref<PointerEventRelay> relay = ComponentUtil::GetOrAddComponent(object.Get());
    ASSERT_TRUE(relay);
    // The second request must find the relay already there; a second component would give a
    // different pointer and split the callbacks between two relays.
    EXPECT_EQ(ComponentUtil::GetOrAddComponent(object.Get()).Get(), relay.Get());

    std::vector<std::pair<int, KolviEngine::GameObject*>> calls;
    // Each callback holds its label by value but shares the one call list by reference, so the
    // list shows both the order of calls and the object each one received.
    const auto callback = [&calls](int label) {
        return ObjectCallback::FromLambda([&calls, label](sr::Ref<KolviEngine::GameObject> from) { calls.emplace_back(label, from.Get()); });
    };
    relay->Callback(PointerEventRelay::Click) = callback(1);
    relay->Callback(PointerEventRelay::Click) = callback(2); // assigning replaces
    // Up is still empty here, so the first Combine also covers joining a callback to a null one.
    relay->Combine(PointerEventRelay::Up, callback(3).Get());
    relay->Combine(PointerEventRelay::Up, callback(4).Get());
    relay->OnPointerClick(nullptr);
    relay->OnPointerUp(nullptr);
    relay->OnPointerEnter(nullptr); // an unset slot does nothing
    const std::vector<std::pair<int, KolviEngine::GameObject*>> expected = {
        {2, object.Get()}, {3, object.Get()}, {4, object.Get()}};
    EXPECT_EQ(calls, expected);
    relay->ClearCallbacks();
    relay->OnPointerClick(nullptr);
    // The count stays at three because the click after ClearCallbacks finds an empty slot.
    EXPECT_EQ(calls.size(), 3u);
}

// The event system reaches a relay as it reaches any handler: from the object under the finger up
// through its parents, for each kind of event the relay has a slot for.
TEST_F(ComponentUtilTest, TheEventSystemsDispatchFindsTheRelayAboveTheHitObjectForEachOfItsSlots)
{
    using namespace KolviEngine::UI;
    const sr::Ref<KolviEngine::GameObject> object = NewObject("relay");
    const sr::Ref<KolviEngine::GameObject> hit = NewObject("hit");
    // The hit object carries no relay of its own, so every dispatch below has to climb one level
    // to find a handler.
    hit->get_transform()->SetParent(object->get_transform().Get(), false);
    const sr::Ref<PointerEventRelay> relay = ComponentUtil::GetOrAddComponent(object.Get());
    std::vector<int> raised;
    // Every slot records its own number, so an override that raised the wrong slot would show up
    // as a wrong number in the list.
    for (int slot = 0; slot < PointerEventRelay::kSlotCount; ++slot)
        relay->Callback(PointerEventRelay::Slot(slot)) =
            ObjectCallback::FromLambda([&raised, slot](sr::Ref<KolviEngine::GameObject>) { raised.push_back(slot); });
    // One event data object serves all nine dispatches, the selection ones included, because the
    // relay's overrides ignore their argument.
    const sr::Ref<PointerEventData> data = sr::New<PointerEventData>(nullptr);
    // ExecuteHierarchy returns the object that handled the event, so getting the parent back
    // proves the walk reached the relay from its child.
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy<IPointerClickHandler>(hit.Get(), data.Get(), ExecuteEvents::pointerClickHandler()).Get(), object.Get());
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(hit.Get(), data.Get(), ExecuteEvents::pointerDownHandler()).Get(), object.Get());
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy<IPointerUpHandler>(hit.Get(), data.Get(), ExecuteEvents::pointerUpHandler()).Get(), object.Get());
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy<IPointerEnterHandler>(hit.Get(), data.Get(), ExecuteEvents::pointerEnterHandler()).Get(), object.Get());
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy<IPointerExitHandler>(hit.Get(), data.Get(), ExecuteEvents::pointerExitHandler()).Get(), object.Get());
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy<ISelectHandler>(hit.Get(), data.Get(), ExecuteEvents::selectHandler()).Get(), object.Get());
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy<IDeselectHandler>(hit.Get(), data.Get(), ExecuteEvents::deselectHandler()).Get(), object.Get());
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy<IBeginDragHandler>(hit.Get(), data.Get(), ExecuteEvents::beginDragHandler()).Get(), object.Get());
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy<IEndDragHandler>(hit.Get(), data.Get(), ExecuteEvents::endDragHandler()).Get(), object.Get());
    // The dispatches above run in the order of the Slot enum, so the expected list is 0 through 8.
    // A new slot needs a dispatch of its own here as well as an entry in this list.
    const std::vector<int> expected = {PointerEventRelay::Click,  PointerEventRelay::Down,     PointerEventRelay::Up,
                                       PointerEventRelay::Enter,  PointerEventRelay::Exit,     PointerEventRelay::Select,
                                       PointerEventRelay::Deselect, PointerEventRelay::BeginDrag, PointerEventRelay::EndDrag};
    EXPECT_EQ(raised, expected);
}

TEST_F(ComponentUtilTest, APersistentObjectKeepsOnlyItsOwnObjectAcrossSceneLoads)
{
    // The manager has to exist before the component is added, since Awake marks the object during
    // AddComponent and the list checked below belongs to the manager.
    CreateRuntimeSceneManager();
    const sr::Ref<KolviEngine::GameObject> kept = NewObject("kept"), other = NewObject("other");
    const sr::Ref<sr::Object> added = kept->AddComponent(sr::TypeOf<PersistentObject>());
    ASSERT_TRUE(sr::Cast<PersistentObject>(added));
    // The comparison is with the whole list, so it also proves that the second object, which has
    // no such component, was not kept.
    EXPECT_EQ(GetRuntimeSceneManager()->GetDontDestroyOnLoadList(), std::vector<int32_t>{kept->GetInstanceID()})
        << "adding the component wakes it";
    DestroyRuntimeSceneManager();
}

TEST_F(ComponentUtilTest, AChildUnderAScaledAndRotatedParentSitsAtItsOriginWithAResetTransform)
{
    const sr::Ref<KolviEngine::GameObject> parent = NewObject("parent");
    const sr::Ref<KolviEngine::Transform> parentTransform = parent->get_transform();
    // None of these parent values is neutral, so a missing reset would be visible: attaching a
    // fresh child while keeping its world transform would leave it, for example, a local scale of
    // 0.5 under a parent scaled by 2.
    parentTransform->set_localPosition(KolviEngine::Vector3(3, 4, 5));
    parentTransform->set_localScale(KolviEngine::Vector3(2, 2, 2));
    parentTransform->set_localEulerAngles(KolviEngine::Vector3(0, 90, 0));
    const sr::Ref<sr::String> name = sr::String::FromUtf8("child");
    const sr::Ref<PointerEventRelay> relay = ComponentUtil::CreateChild<PointerEventRelay>(parentTransform.Get(), name.Get());
    ASSERT_TRUE(relay);
    const sr::Ref<KolviEngine::Transform> child = relay->get_transform();
    EXPECT_EQ(child->get_parent().Get(), parentTransform.Get());
    const KolviEngine::Vector3 position = child->get_position(), local = child->get_localPosition(),
                               scale = child->get_localScale(), angles = child->get_localEulerAngles();
    // With a local position of zero the child's world position equals the parent's, (3, 4, 5),
    // whatever the parent's scale and rotation.
    EXPECT_NEAR(position.x, 3, 1e-4);
    EXPECT_NEAR(position.y, 4, 1e-4);
    EXPECT_NEAR(position.z, 5, 1e-4);
    // This is a squared length, so the tolerance of 1e-8 allows an offset of about 1e-4; the angle
    // check below likewise allows about 1e-3 degrees.
    EXPECT_NEAR(local.x * local.x + local.y * local.y + local.z * local.z, 0, 1e-8);
    EXPECT_NEAR(scale.x, 1, 1e-5);
    EXPECT_NEAR(scale.y, 1, 1e-5);
    EXPECT_NEAR(scale.z, 1, 1e-5);
    EXPECT_NEAR(angles.x * angles.x + angles.y * angles.y + angles.z * angles.z, 0, 1e-6);
    EXPECT_EQ(ComponentUtil::EmptyText()->Length(), 0);
}
TEST_F(ComponentUtilTest, ATextButtonHandsItsTextToItsCallbackOnEveryClick)
{
    const sr::Ref<KolviEngine::GameObject> object = NewObject("text button");
    const sr::Ref<KolviEngine::UI::Button> button = object->AddComponent<KolviEngine::UI::Button>();
    const sr::Ref<TextButton> textButton = object->AddComponent<TextButton>();
    ASSERT_TRUE(button && textButton);
    EXPECT_EQ(textButton->Text->Length(), 0);
    // Calling Start directly puts the listener in place before the first click, without running a
    // frame.
    textButton->Start();
    const sr::Ref<KolviEngine::UI::PointerEventData> click = sr::New<KolviEngine::UI::PointerEventData>(nullptr);
    button->OnPointerClick(click.Get()); // no callback yet: nothing to call

    std::vector<std::string> texts;
    textButton->Text = sr::String::FromUtf8("seat 3");
    textButton->Clicked = TextCallback::FromLambda([&texts](sr::Ref<sr::Object> text) {
        texts.push_back(sr::Cast<sr::String>(text)->ToUtf8());
    });
    button->OnPointerClick(click.Get());
    // Changing the text between two clicks, with the callback left alone, shows that the text is
    // fetched at each click and not captured when the callback is set.
    textButton->Text = sr::String::FromUtf8("seat 4");
    button->OnPointerClick(click.Get());
    EXPECT_EQ(texts, (std::vector<std::string>{"seat 3", "seat 4"}));
}

TEST_F(ComponentUtilTest, ATextButtonWithoutAButtonFailsToStart)
{
    const sr::Ref<TextButton> textButton = NewObject("bare")->AddComponent<TextButton>();
    ASSERT_TRUE(textButton);
    // The required-component marker may lead the engine to add a button by itself. The
    // missing-button case cannot arise then, so the test is skipped and not failed.
    if (textButton->GetComponent<KolviEngine::UI::Button>())
        GTEST_SKIP() << "the engine added the required button";
    // The null reference raised by Start reaches C++ callers as a ManagedException.
    EXPECT_THROW(textButton->Start(), sr::ManagedException);
}

TEST_F(ComponentUtilTest, EnsureEventSystemMakesOneSystemWithAForcedStandaloneAndATouchModule)
{
    using namespace KolviEngine::UI;
    ComponentUtil::EnsureEventSystem();
    const sr::Ref<EventSystem> system = KolviEngine::Object::FindObjectOfType<EventSystem>();
    ASSERT_TRUE(system);
    EXPECT_EQ(system->get_gameObject()->get_name()->ToUtf8(), "EventSystem");
    EXPECT_EQ(EventSystem::get_current().Get(), system.Get());
    sr::List<sr::Ref<BaseInputModule>>& modules = system->SystemInputModules();
    // The modules appear in the order EnsureEventSystem adds them, standalone first and touch
    // second, and the casts below depend on those positions.
    ASSERT_EQ(modules.Count(), 2);
    const sr::Ref<StandaloneInputModule> standalone = sr::Cast<StandaloneInputModule>(modules[0]);
    ASSERT_TRUE(standalone);
    EXPECT_TRUE(standalone->get_forceModuleActive());
    const sr::Ref<TouchInputModule> touch = sr::Cast<TouchInputModule>(modules[1]);
    ASSERT_TRUE(touch);
    // Only the standalone module is forced active; the touch module keeps its default.
    EXPECT_FALSE(touch->get_forceModuleActive());

    ComponentUtil::EnsureEventSystem();
    EXPECT_EQ(KolviEngine::Object::FindObjectsOfType(sr::TypeOf<EventSystem>())->Count(), 1) << "a scene with one makes none";
    // The immediate destroy lets the next line check at once that no current event system remains,
    // and it leaves none behind for later tests.
    KolviEngine::Object::DestroyImmediate(system->get_gameObject().Get());
    EXPECT_FALSE(EventSystem::get_current());
}

} // namespace
} // namespace GameCore
