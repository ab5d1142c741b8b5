// The event system's selection with its deselect and select events, and the one order of the
// raycast hits under a pointer, in the running engine.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "UI/Events/EventInterfaces.h"
#include "UI/Events/Raycasters.h"
#include "UI/Testing/UITestFixture.h"

namespace KolviEngine::UI {

constexpr const char* kEventSystemTestAssembly = "EventSystemTests.dll";

// Writes "select <name>" and "deselect <name>"; selects `reselect` from inside its select event.
class SelectionRecorder : public UserBehaviour, public ISelectHandler, public IDeselectHandler
{
    // Both handler interfaces are listed twice, as C++ bases here and as Implements calls in the
    // KV_REFLECT block below, and the two lists must agree.
    KV_CLASS(SelectionRecorder, UserBehaviour)
public:
    void OnSelect(BaseEventData*) override
    {
        // The entry is written before the nested selection, so if that request went through, the
        // log would show the second object's events after this one.
        Write("select ");
        if (reselect)
            EventSystem::get_current()->SetSelectedGameObject(reselect);
    }
    void OnDeselect(BaseEventData*) override { Write("deselect "); }
    // Not owned: it points at the fixture's m_Events. Write uses it without a check, so it must be
    // set before the object can be selected, which Selectable does right after adding the
    // component.
    std::vector<std::string>* log = nullptr;
    sr::Ref<GameObject> reselect;

private:
    void Write(const char* what) { log->push_back(what + get_gameObject()->get_name()->ToUtf8()); }
};
KV_REFLECT(SelectionRecorder, "Tests", "SelectionRecorder", kEventSystemTestAssembly)
{
    b.Implements<ISelectHandler>();
    b.Implements<IDeselectHandler>();
}

// Appends the hits it is given, stamped as the raycasters stamp theirs.
class ScriptedRaycaster : public BaseRaycaster
{
    KV_CLASS(ScriptedRaycaster, BaseRaycaster)
public:
    void Raycast(PointerEventData*, ResultList* results) override
    {
        // Each hit is copied, so the stamping below leaves the scripted hits as the test wrote
        // them and the same caster can be cast again.
        for (RaycastResult hit : hits)
        {
            hit.module = sr::Ref<BaseRaycaster>(this);
            // The index is the length of the shared list before the hit goes in, so it runs on
            // across casters: with one hit each, the first caster stamps 0 and the second 1. It is
            // the last key of the sort and keeps equal hits in their order of appending.
            hit.index = float(results->Count());
            results->Add(hit);
        }
    }
    sr::Ref<Camera> get_eventCamera() override { return camera; }
    int32_t get_sortOrderPriority() override { return sortOrder; }
    sr::Vector<RaycastResult> hits;
    sr::Ref<Camera> camera;
    // Casters left at this default tie on priority, so the comparison moves on to the later keys
    // such as distance.
    int32_t sortOrder = std::numeric_limits<int32_t>::min();
};
KV_REFLECT(ScriptedRaycaster, "Tests", "ScriptedRaycaster", kEventSystemTestAssembly)
{
    b.Trace(&ScriptedRaycaster::hits);
}

namespace {

// Given to the fixture as its registration function. The camera classes are added to the sprite
// classes because CameraOfDepth puts Camera components on objects.
void RegisterClassesWithCameras(ClassRegistry& registry)
{
    Testing::RegisterSpriteClasses(registry);
    RegisterCameraClasses(registry);
}

class EventSystemTest : public Testing::UITest
{
protected:
    EventSystemTest() : UITest(kEventSystemTestAssembly, &RegisterClassesWithCameras)
    {
        // Made in the constructor, so it is the first enabled system and becomes the current one.
        // SelectionRecorder depends on that, since it reaches the system through get_current().
        m_System = NewComponent<EventSystem>("events");
    }
    sr::Ref<SelectionRecorder> Selectable(const char* name)
    {
        sr::Ref<SelectionRecorder> recorder = NewObject(name)->AddComponent<SelectionRecorder>();
        recorder->log = &m_Events;
        return recorder;
    }
    sr::Ref<Camera> CameraOfDepth(float depth)
    {
        const sr::Ref<Camera> camera = NewObject("camera")->AddComponent<Camera>();
        // The depth is set on the engine's camera behind the script component, not on the script
        // object itself.
        RequireEngineObject<::Camera>(camera.Get()).SetDepth(depth);
        return camera;
    }
    // Only the object and the distance are filled in. The other sort keys keep their defaults, so
    // two such hits from one caster differ by distance alone, then by index; the caster stamps
    // module and index.
    RaycastResult Hit(const char* name, float distance)
    {
        RaycastResult hit;
        hit.m_GameObject = NewObject(name);
        hit.distance = distance;
        return hit;
    }
    // The names of the sorted hits of every enabled raycaster.
    std::vector<std::string> SortedHits()
    {
        const sr::Ref<sr::List<RaycastResult>> results = sr::New<sr::List<RaycastResult>>();
        // The scripted casters ignore the pointer record, so it needs no position. The list comes
        // back sorted, and the names are read off in that order.
        m_System->RaycastAll(sr::New<PointerEventData>(m_System).Get(), results.Get());
        std::vector<std::string> names;
        for (int32_t i = 0; i < results->Count(); ++i)
            names.push_back((*results)[i].m_GameObject->get_name()->ToUtf8());
        return names;
    }

    sr::Ref<EventSystem> m_System;
    std::vector<std::string> m_Events;
};

TEST_F(EventSystemTest, ChangingTheSelectionDeselectsTheOldAndSelectsTheNewOnce)
{
    const sr::Ref<SelectionRecorder> first = Selectable("first");
    const sr::Ref<SelectionRecorder> second = Selectable("second");

    m_System->SetSelectedGameObject(first->get_gameObject());
    m_System->SetSelectedGameObject(first->get_gameObject());
    // The second request names the object already selected, so it sends neither a deselect nor
    // another select.
    EXPECT_EQ(m_Events, (std::vector<std::string>{"select first"})) << "reselecting sends nothing";

    m_System->SetSelectedGameObject(second->get_gameObject());
    m_System->SetSelectedGameObject(nullptr);
    EXPECT_EQ(m_Events, (std::vector<std::string>{"select first", "deselect first", "select second", "deselect second"}))
        << "selecting none sends only the deselect";
    EXPECT_FALSE(m_System->get_currentSelectedGameObject());

    const sr::Ref<BaseEventData> data = m_System->get_baseEventDataCache();
    EXPECT_EQ(m_System->get_baseEventDataCache().Get(), data.Get()) << "one record, made once";
    // Nothing is selected at this point, so reading the first object back shows that the record's
    // setter reached the system.
    data->set_selectedObject(first->get_gameObject());
    EXPECT_EQ(data->get_selectedObject(), first->get_gameObject()) << "the record selects through its system";
}

TEST_F(EventSystemTest, SelectingFromInsideASelectEventOnlyLogsAnError)
{
    const sr::Ref<SelectionRecorder> first = Selectable("first");
    const sr::Ref<SelectionRecorder> intruder = Selectable("intruder");
    first->reselect = intruder->get_gameObject();
    // Drops whatever was logged during setup, so the count of one below covers only the refused
    // request.
    m_Log.Clear();

    m_System->SetSelectedGameObject(first->get_gameObject());
    EXPECT_EQ(m_System->get_currentSelectedGameObject(), first->get_gameObject());
    // The first object's select event asks for the intruder while the guard is up. The request
    // ends in one log message: no "deselect first" and no "select intruder" follow, and the first
    // object stays selected.
    EXPECT_EQ(m_Events, (std::vector<std::string>{"select first"}));
    const auto messages = m_Log.GetMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].message.find("intruder"), std::string::npos) << messages[0].message;
    EXPECT_FALSE(m_System->get_alreadySelecting()) << "the guard is cleared after the change";
}

TEST_F(EventSystemTest, HitsSortByCameraThenPriorityThenDistanceThenOrderOfAppending)
{
    struct Case
    {
        const char* what;
        float nearDepth, farDepth;     // the event cameras of two raycasters (NaN: no camera)
        std::vector<std::string> expected;
    };
    // Not a number marks a case without cameras. It never equals itself, so the loop has to test
    // for it with isnan and not with ==.
    const float none = std::nanf("");
    // In the first case the camera depths 0 and 1 decide, so the hit at distance 10 beats the one
    // at 1. In the second there is no camera and the priorities tie, so distance decides and 1
    // comes before 10.
    const Case cases[] = {
        {"the camera drawn last first, though farther", 0, 1, {"far", "near"}},
        {"without cameras the nearer first", none, none, {"near", "far"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const sr::Ref<ScriptedRaycaster> nearCaster = NewObject("near caster")->AddComponent<ScriptedRaycaster>();
        const sr::Ref<ScriptedRaycaster> farCaster = NewObject("far caster")->AddComponent<ScriptedRaycaster>();
        if (!std::isnan(c.nearDepth))
        {
            nearCaster->camera = CameraOfDepth(c.nearDepth);
            farCaster->camera = CameraOfDepth(c.farDepth);
        }
        nearCaster->hits = {Hit("near", 1)};
        farCaster->hits = {Hit("far", 10)};
        EXPECT_EQ(SortedHits(), c.expected);
        // Every enabled raycaster takes part in a cast, so casters left on would add their hits to
        // the next case and to the empty check after the loop.
        nearCaster->set_enabled(false);
        farCaster->set_enabled(false);
    }
    EXPECT_TRUE(SortedHits().empty()) << "no enabled raycaster, no hits";
}

TEST_F(EventSystemTest, OneRaycastersHitsSortNearerFirstThenEarlierAndNotANumberFirst)
{
    const sr::Ref<ScriptedRaycaster> caster = NewObject("caster")->AddComponent<ScriptedRaycaster>();
    caster->sortOrder = 5; // a raycaster's own priority does not order its own hits
    RaycastResult deeper = Hit("deeper", 50);
    deeper.depth = 3;
    RaycastResult ordered = Hit("ordered", 60);
    ordered.sortingOrder = 1;
    // The sorting order 1 puts "ordered" first although it is farthest at 60, then the depth 3
    // puts "deeper" second at 50. The other four tie on both keys and sort by distance: not a
    // number, 2, 2, 9. The two at 2 keep their appended order, by index 1 and 2.
    caster->hits = {Hit("far", 9), Hit("tie first", 2), Hit("tie second", 2), Hit("unknown", std::nanf("")),
                    deeper, ordered};
    EXPECT_EQ(SortedHits(),
              (std::vector<std::string>{"ordered", "deeper", "unknown", "tie first", "tie second", "far"}));

    RaycastResult nan = Hit("a", std::nanf(""));
    RaycastResult otherNan = Hit("b", std::nanf(""));
    // Equal indices take the last key out of play, so the distances alone decide the result.
    nan.index = otherNan.index = 0;
    EXPECT_EQ(EventSystem::RaycastComparer(nan, otherNan), 0) << "not a number equals not a number";
    RaycastResult number = Hit("c", 1);
    number.index = 0;
    // Both directions are checked because a plain < is false either way for not a number. It would
    // then seem equal to 1 and to 2 while 1 is less than 2, and a sort cannot work with such an
    // order.
    EXPECT_LT(EventSystem::RaycastComparer(nan, number), 0);
    EXPECT_GT(EventSystem::RaycastComparer(number, nan), 0);
}

TEST_F(EventSystemTest, DifferentRaycastersOrderByTheirPriorityBeforeDistance)
{
    const sr::Ref<ScriptedRaycaster> low = NewObject("low")->AddComponent<ScriptedRaycaster>();
    const sr::Ref<ScriptedRaycaster> high = NewObject("high")->AddComponent<ScriptedRaycaster>();
    low->sortOrder = 0;
    high->sortOrder = 1;
    low->hits = {Hit("low hit", 1)};
    high->hits = {Hit("high hit", 100)};
    // Priority 1 beats priority 0 although its hit lies at 100 and the other at 1.
    EXPECT_EQ(SortedHits(), (std::vector<std::string>{"high hit", "low hit"}));
    // False although both casters still have hits to give: without a current module the question
    // is not answered from the raycast.
    EXPECT_FALSE(m_System->IsPointerOverGameObject()) << "no current module";
}

TEST_F(EventSystemTest, TheDiagnosticTextNamesTheSelectionAndSaysWhenThereIsNoModule)
{
    EXPECT_EQ(m_System->ToString()->ToUtf8(), "Selected: none\n\n\nNo input module is current.");
    m_System->SetSelectedGameObject(Selectable("chosen")->get_gameObject());
    // Searching backwards from position 0 can match only at the start, so this checks the prefix
    // and leaves the module's text after it open.
    EXPECT_EQ(m_System->ToString()->ToUtf8().rfind("Selected: chosen\n\n\n", 0), 0u);
}

} // namespace
} // namespace KolviEngine::UI
