// The event trigger in the running engine: every kind of event reaches the entries of its own
// kind, in list order; a trigger without entries still takes events up a hierarchy; the stored
// list and an absent one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/Scripting/Serialize/ScriptFieldTransfer.h"
#include "Runtime/Serialize/Json/JsonTestSupport.h"
#include "UI/Events/EventTrigger.h"
#include "UI/Testing/UITestFixture.h"

namespace KolviEngine::UI {

constexpr const char* kTriggerTestAssembly = "EventTriggerTests.dll";

// A parent's own down handler, which a trigger below must shadow.
class DownCounter : public UserBehaviour, public IPointerDownHandler
{
    KV_CLASS(DownCounter, UserBehaviour)
public:
    void OnPointerDown(PointerEventData*) override { ++downs; }
    int downs = 0;
};
KV_REFLECT(DownCounter, "Tests", "DownCounter", kTriggerTestAssembly)
{
    b.Implements<IPointerDownHandler>();
}

namespace {

using Dispatch = std::function<bool(GameObject*)>;

// Each kind sent through the dispatch with the record its interface takes, in the order of the
// stored values.
std::vector<Dispatch> EveryKind()
{
    using E = ExecuteEvents;
    // Each handler function has its own type, so a generic lambda takes it and std::function hides
    // the difference, which lets all the kinds share one vector. Every send gets a new record,
    // bound to no event system.
    auto pointer = [](auto function) {
        return Dispatch([function](GameObject* target) {
            return E::Execute(target, sr::New<PointerEventData>(nullptr).Get(), function);
        });
    };
    // The same wrapper for the kinds whose handlers take the base record.
    auto plain = [](auto function) {
        return Dispatch([function](GameObject* target) {
            return E::Execute(target, sr::New<BaseEventData>(nullptr).Get(), function);
        });
    };
    // The position in this list is the stored value of the kind: pointer enter is 0, update
    // selected 11, move 14, cancel 16. The test over all the kinds compares the two, so an item
    // out of place fails there.
    return {pointer(E::pointerEnterHandler()),
            pointer(E::pointerExitHandler()),
            pointer(E::pointerDownHandler()),
            pointer(E::pointerUpHandler()),
            pointer(E::pointerClickHandler()),
            pointer(E::initializePotentialDrag()),
            pointer(E::beginDragHandler()),
            pointer(E::dragHandler()),
            pointer(E::endDragHandler()),
            pointer(E::dropHandler()),
            pointer(E::scrollHandler()),
            plain(E::updateSelectedHandler()),
            plain(E::selectHandler()),
            plain(E::deselectHandler()),
            Dispatch([](GameObject* target) {
                // Move is the one kind that takes an axis record, so it is wrapped by hand.
                return E::Execute(target, sr::New<AxisEventData>(nullptr).Get(), E::moveHandler());
            }),
            plain(E::submitHandler()),
            plain(E::cancelHandler())};
}

class EventTriggerTest : public Testing::UITest
{
protected:
    EventTriggerTest() : UITest(kTriggerTestAssembly) {}

    // An entry of the kind whose listener notes `label`.
    sr::Ref<EventTriggerEntry> AddEntry(EventTrigger& trigger, EventTriggerType kind, std::string label)
    {
        const sr::Ref<EventTriggerEntry> entry = sr::New<EventTriggerEntry>();
        entry->eventID = kind;
        // The label is copied into the listener, but the fixture is captured by pointer, so an
        // entry must not be invoked after its test has ended.
        entry->callback->AddListener(EngineAction<sr::Ref<BaseEventData>>::FromLambda(
            [this, label](sr::Ref<BaseEventData> data) {
                m_Calls.push_back(label);
                m_LastData = data;
            }));
        // The read makes the list on a new trigger, so the first entry needs no setup.
        trigger.get_triggers()->Add(entry);
        return entry;
    }

    std::vector<std::string> m_Calls;
    // Keeps the last record alive, so a test can compare it by identity with the one it sent.
    sr::Ref<BaseEventData> m_LastData;
};

TEST_F(EventTriggerTest, ANewEntryIsAPointerClickWithACallback)
{
    const sr::Ref<EventTriggerEntry> entry = sr::New<EventTriggerEntry>();
    // The number is checked as well as the name because scene data stores the number; moving the
    // enumerator would change the meaning of saved entries.
    EXPECT_EQ(int32_t(entry->eventID), 4);
    EXPECT_EQ(entry->eventID, EventTriggerType::PointerClick);
    EXPECT_TRUE(entry->callback);
}

TEST_F(EventTriggerTest, EachOfTheSeventeenKindsReachesOnlyTheEntriesOfItsStoredValue)
{
    GameObject* target = NewObject("target");
    const sr::Ref<EventTrigger> trigger = target->AddComponent<EventTrigger>();
    // One entry for each kind, labelled with its number. A handler that passed on the wrong kind
    // would leave another label: sending kind 9 must note "9" and nothing else.
    for (int32_t kind = 0; kind < 17; ++kind)
        AddEntry(*trigger, EventTriggerType(kind), std::to_string(kind));
    const std::vector<Dispatch> kinds = EveryKind();
    ASSERT_EQ(kinds.size(), 17u);
    for (size_t kind = 0; kind < kinds.size(); ++kind)
    {
        // Cleared for each kind, so the comparison also catches a second entry that ran by
        // mistake.
        m_Calls.clear();
        EXPECT_TRUE(kinds[kind](target)) << "the trigger handles kind " << kind;
        EXPECT_EQ(m_Calls, std::vector<std::string>{std::to_string(kind)});
    }
}

TEST_F(EventTriggerTest, TwoEntriesOfOneKindRunInListOrderWithTheEventsRecord)
{
    GameObject* target = NewObject("target");
    const sr::Ref<EventTrigger> trigger = target->AddComponent<EventTrigger>();
    AddEntry(*trigger, EventTriggerType::Submit, "first");
    AddEntry(*trigger, EventTriggerType::Cancel, "other kind");
    AddEntry(*trigger, EventTriggerType::Submit, "second");
    trigger->get_triggers()->Add(nullptr);
    const sr::Ref<EventTriggerEntry> silent = sr::New<EventTriggerEntry>();
    silent->eventID = EventTriggerType::Submit;
    // A new entry comes with a callback, so it has to be taken away to reach the case of a
    // matching kind with nothing to invoke.
    silent->callback = nullptr;
    trigger->get_triggers()->Add(silent);

    const sr::Ref<BaseEventData> data = sr::New<BaseEventData>(nullptr);
    trigger->OnSubmit(data.Get());
    EXPECT_EQ(m_Calls, (std::vector<std::string>{"first", "second"})) << "no entry and no callback are passed over";
    // The listener gets the very record that was sent and not a copy, so what it changes there is
    // seen by the sender.
    EXPECT_EQ(m_LastData.Get(), data.Get());
}

TEST_F(EventTriggerTest, ATriggerWithoutEntriesStillStopsTheWalkUpTheHierarchy)
{
    GameObject* parent = NewObject("parent");
    const sr::Ref<DownCounter> parentHandler = parent->AddComponent<DownCounter>();
    GameObject* child = NewObject("child", parent);
    // The trigger has no entries, but it implements the down handler, and that alone makes its
    // object the one that handles the event.
    child->AddComponent<EventTrigger>();
    const sr::Ref<PointerEventData> data = sr::New<PointerEventData>(nullptr);

    const sr::Ref<GameObject> handledBy =
        ExecuteEvents::ExecuteHierarchy(child, data.Get(), ExecuteEvents::pointerDownHandler());
    // The walk starts at the child, finds the trigger there and ends, so the parent's count stays
    // 0. Adding a trigger for one kind therefore also keeps the other kinds from handlers higher
    // up.
    EXPECT_EQ(handledBy.Get(), child);
    EXPECT_EQ(parentHandler->downs, 0);
}

TEST_F(EventTriggerTest, AnAbsentStoredListReadsEmptyAndStaysTheSameList)
{
    GameObject* target = NewObject("target");
    const sr::Ref<EventTrigger> trigger = target->AddComponent<EventTrigger>();
    // An object without members stands for data in which the list was never stored.
    JsonValue stored = JsonObject();
    JsonReadTransfer reader(stored, "EventTrigger");
    ReadScriptObjectFromJson(*trigger, reader, nullptr);

    const sr::Ref<EventTrigger::EntryList> first = trigger->get_triggers();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Count(), 0);
    // The same list must come back, or entries added through one read would be lost to the next.
    EXPECT_EQ(trigger->get_triggers().Get(), first.Get()) << "kept once made";
    trigger->OnPointerClick(sr::New<PointerEventData>(nullptr).Get());
    EXPECT_TRUE(m_Calls.empty());
}

TEST_F(EventTriggerTest, StoredEntriesLoadWithTheirKindsAndCallbacks)
{
    GameObject* source = NewObject("source");
    const sr::Ref<EventTrigger> written = source->AddComponent<EventTrigger>();
    AddEntry(*written, EventTriggerType::Drop, "drop");
    AddEntry(*written, EventTriggerType::Scroll, "scroll");
    JsonValue stored = JsonObject();
    {
        // The inner scope ends the writer before the stored value is read.
        JsonWriteTransfer writer(stored);
        WriteScriptObjectToJson(*written, writer, nullptr);
    }
    // The key is the field's registered name, which saved scenes depend on.
    ASSERT_TRUE(stored.HasMember("m_Delegates"));

    GameObject* target = NewObject("target");
    // A second component on another object, so the entries checked below can only have come from
    // the stored data.
    const sr::Ref<EventTrigger> loaded = target->AddComponent<EventTrigger>();
    JsonReadTransfer reader(stored, "EventTrigger");
    ReadScriptObjectFromJson(*loaded, reader, nullptr);
    const sr::Ref<EventTrigger::EntryList> entries = loaded->get_triggers();
    ASSERT_EQ(entries->Count(), 2);
    // Neither kind is the default PointerClick, so a kind lost on the way would show here; the two
    // checks also hold the stored order.
    EXPECT_EQ((*entries)[0]->eventID, EventTriggerType::Drop);
    EXPECT_EQ((*entries)[1]->eventID, EventTriggerType::Scroll);
    ASSERT_TRUE((*entries)[1]->callback);
    m_Calls.clear();
    loaded->OnScroll(sr::New<PointerEventData>(nullptr).Get());
    // The scroll entry matches and its callback exists, so Execute does invoke it. The lambda
    // added to the source trigger did not travel with the data, so nothing is noted.
    EXPECT_TRUE(m_Calls.empty()) << "run-time listeners are not stored";
}

} // namespace
} // namespace KolviEngine::UI
