// Events, contents, the clip stack and the skin settings in real OnGUI passes of the engine's GUI
// module: a script behaviour's OnGUI reads the master event the pass made current.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Heap.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/Services/GUIEventManager.h"
#include "Runtime/IMGUI/IMGUIModule.h"
#include "Runtime/IMGUI/OnGUIDispatcher.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/IMGUI/GUIProbeTestSupport.h"
#include "ScriptAPI/IMGUI/EventTypes.h"
#include "ScriptAPI/IMGUI/GUIClip.h"

namespace EventTestTypes {

using GUIProbeTesting::g_OnGUI;
using GUIProbeTesting::GUIProbe;
constexpr const char* kEventTestAssembly = GUIProbeTesting::kGUIProbeAssembly;

namespace {

using KolviEngine::Event;
using KolviEngine::GUIClip;
using KolviEngine::GUIContent;
using KolviEngine::GUISettings;
using KolviEngine::Rect;
using KolviEngine::Vector2;

// Each test starts with the GUI module up and an empty event queue, and leaves no callback, queued
// event or live object behind for the next one.
class EventTest : public ScriptApiTesting::EngineTest
{
protected:
    EventTest() : EngineTest(&RegisterClasses, {kEventTestAssembly})
    {
        InitializeIMGUIModule();
        GetGUIEventManager().Clear();
    }
    ~EventTest() override
    {
        // The callback goes first: the tests' lambdas capture their own locals by reference, and
        // those are already gone when this destructor runs.
        g_OnGUI = nullptr;
        GetGUIEventManager().Clear();
        DestroyAllLiveObjects();
        // Finalizing a script event calls Event_Cleanup in the engine, so the pending finalizers
        // run before the module is cleaned up.
        sr::RunPendingFinalizers();
        CleanupIMGUIModule();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    void AddProbe() { sr::Autorelease(NewGameObject("probe")->AddComponent<GUIProbe>()); }
    // The type defaults to a key press, but tests also pass other types here, such as a repaint or
    // the unnamed 15, with the key code and modifiers left at zero.
    static InputEvent Key(int32_t keyCode, int32_t modifiers, int64_t type = KolviEngine::kEventKeyDown)
    {
        InputEvent event(0);
        event.type = type;
        event.keyCode = keyCode;
        event.modifiers = modifiers;
        return event;
    }
    // A new script event holding the next queued event.
    static sr::Ref<Event> Popped(const InputEvent& queued)
    {
        // The event is popped straight after it is queued, so with a queue that was empty before,
        // the popped event is the one given. A test that left events queued would get those first.
        GetGUIEventManager().QueueEvent(queued);
        sr::Ref<Event> event = sr::New<Event>();
        EXPECT_TRUE(Event::PopEvent(event.Get()));
        return event;
    }
};

TEST_F(EventTest, BeforeAnyPassThereIsNoCurrentEventAndReadingItRaisesNullReference)
{
    // The current event is a static of the script domain, so only a fresh process shows the state
    // before any pass: the threadsafe style runs this test alone in a newly started executable,
    // whatever ran before it here.
    const std::string savedStyle = GTEST_FLAG_GET(death_test_style);
    // The style is a flag of the whole test process, so the saved value is put back afterwards and
    // later death tests run as they were set to.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child can report only through its exit code and its standard error, so both facts go
    // into one printed line that the pattern matches. Leaving through _Exit skips static
    // destruction and the fixture's teardown in the child.
    EXPECT_EXIT(
        {
            const bool noCurrent = Event::current().Get() == nullptr;
            const std::string raised = sr::RaisedClassName([] { Event::current()->get_type(); });
            std::fprintf(stderr, "current %s, reading raises %s\n", noCurrent ? "none" : "set", raised.c_str());
            std::fflush(stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "current none, reading raises System.NullReferenceException");
    GTEST_FLAG_SET(death_test_style, savedStyle);
}

TEST_F(EventTest, APassSeesItsQueuedEventThroughTheMasterEventAndUseConsumesIt)
{
    AddProbe();
    struct Seen
    {
        int32_t type, keyCode, modifiers;
        char16_t character;
        int32_t rawTypeAfterUse;
    };
    std::vector<Seen> seen;
    // These pointers are only compared by address, which shows whether the passes shared one
    // object.
    std::vector<Event*> currents;
    g_OnGUI = [&] {
        sr::Ref<Event> current = Event::current();
        currents.push_back(current.Get());
        // The -1 marks a pass that did not use its event; no type in the enumeration has that
        // value.
        Seen s{current->get_type(), current->get_keyCode(), current->get_modifiers(), current->get_character(), -1};
        if (s.type == KolviEngine::kEventKeyDown)
        {
            // Only the key press is used. The key release is left alone on purpose, so that the
            // queue check at the end can tell a consumed event from one merely processed.
            current->Use();
            s.rawTypeAfterUse = current->get_rawType();
        }
        seen.push_back(s);
    };
    InputEvent key = Key(97, 2);
    key.character = u'a';
    GetGUIEventManager().QueueEvent(key);
    GetGUIEventManager().QueueEvent(Key(98, 0, KolviEngine::kEventKeyUp));
    GetOnGUIDispatcher().ProcessQueuedEvents(GetGUIEventManager());

    // Each event: the layout pass, then the event itself.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].type, KolviEngine::kEventLayout);
    EXPECT_EQ(seen[1].type, KolviEngine::kEventKeyDown);
    EXPECT_EQ(seen[1].keyCode, 97);
    EXPECT_EQ(seen[1].modifiers, 2);
    EXPECT_EQ(seen[1].character, u'a');
    EXPECT_EQ(seen[1].rawTypeAfterUse, KolviEngine::kEventUsed);
    EXPECT_EQ(seen[3].type, KolviEngine::kEventKeyUp);
    EXPECT_EQ(seen[3].keyCode, 98);
    for (Event* current : currents)
        EXPECT_EQ(current, currents[0]) << "one master event for every pass";
    ASSERT_EQ(GetGUIEventManager().GetCount(), 1u) << "the used key-down left the queue";
    EXPECT_EQ(GetGUIEventManager().GetEvent(0).type, KolviEngine::kEventKeyUp);
}

TEST_F(EventTest, EqualityIgnoresModifierBitFiveAndHashesFollowIt)
{
    const sr::Ref<Event> plain = Popped(Key(97, 1));
    // The modifiers are 1 and 33, whose exclusive or is 32. Equals masks that bit away and goes on
    // to compare the key codes, 97 and 97.
    const sr::Ref<Event> withBit5 = Popped(Key(97, 1 | 32));
    EXPECT_TRUE(plain->Equals(withBit5.Get()));
    // The hash does keep the ignored bit: 97 * 37 is 3589, which gives 3589 with modifiers 1 and
    // 3621 with modifiers 33. They agree only once bit 5 is masked out, which is why the test
    // masks it.
    EXPECT_EQ(uint32_t(plain->GetHashCode()) & ~32u, uint32_t(withBit5->GetHashCode()) & ~32u);

    EXPECT_FALSE(plain->Equals(Popped(Key(97, 1 | 4)).Get())) << "another modifier bit";
    EXPECT_FALSE(plain->Equals(Popped(Key(98, 1)).Get())) << "another key";
    // GetHashCode keeps the low 16 bits of the key code, so 65633 becomes 97 and both events hash
    // to 3589.
    EXPECT_EQ(Popped(Key(65536 + 97, 0))->GetHashCode(), Popped(Key(97, 0))->GetHashCode());

    const sr::Ref<Event> repaint = Popped(Key(0, 0, KolviEngine::kEventRepaint));
    // A repaint is neither a key nor a mouse type, so Equals has no field to compare and answers
    // false for two separate objects. Only the identity check at its start can make such an event
    // equal to something.
    EXPECT_FALSE(repaint->Equals(Popped(Key(0, 0, KolviEngine::kEventRepaint)).Get()));
    EXPECT_TRUE(repaint->Equals(repaint.Get())) << "the same object";

    // A drag: presses outside a pass read as ignored, since no visible clip holds the mouse.
    InputEvent mouse(0);
    // Type 3 is the last one that counts as a mouse type, so this also covers the upper end of
    // that range.
    mouse.type = 3;
    mouse.mousePosition[0] = 10;
    mouse.mousePosition[1] = 20;
    const sr::Ref<Event> press = Popped(mouse);
    EXPECT_FALSE(press->Equals(plain.Get())) << "a mouse and a key event";
    EXPECT_TRUE(press->Equals(Popped(mouse).Get()));
    EXPECT_EQ(press->get_mousePosition(), Vector2(10, 20));
    EXPECT_TRUE(press->get_isMouse());
    EXPECT_TRUE(plain->get_isKey());
    EXPECT_FALSE(press->Equals(nullptr));

    // Every Popped call above took out the event it had queued, so nothing is left and PopEvent
    // reports false.
    EXPECT_FALSE(Event::PopEvent(sr::New<Event>().Get())) << "the queue is empty";
}

TEST_F(EventTest, TextFormsShowTheTypeAndTheFieldsOfItsKind)
{
    InputEvent typed = Key(97, 0);
    typed.character = u'a';
    InputEvent command(0);
    command.type = KolviEngine::kEventExecuteCommand;
    command.SetCommandName("Copy");
    const struct
    {
        InputEvent event;
        std::string expected;
    } cases[] = {
        {typed, "Event:KeyDown   Character:a   Modifiers:0   KeyCode:97"},
        {Key(98, 2), "Event:KeyDown   Modifiers:2   KeyCode:98"},
        {command, "Event:ExecuteCommand  \"Copy\""},
        {Key(0, 0, KolviEngine::kEventRepaint), "Repaint"},
        {Key(0, 0, 15), "15"},
    };
    // A nonzero character adds the Character part, as the first two cases show. Repaint has no
    // fields to show and gives its bare name, while 15 is not in the name table and falls back to
    // its number.
    for (const auto& c : cases)
        EXPECT_EQ(Popped(c.event)->ToString()->ToUtf8(), c.expected);
}

TEST_F(EventTest, ARecordGoneRaisesNullReferenceAndADisplayOutsideTheEightIsRefused)
{
    sr::Ref<Event> event = sr::New<Event>();
    // The record is cleaned up directly while the script object is still held, which is the state
    // a script would otherwise reach only after finalization.
    KolviEngine::InternalCalls::Event_Cleanup(event.Get());
    EXPECT_EQ(sr::RaisedClassName([&] { event->get_type(); }), "System.NullReferenceException");
    // The values 8 and -1 lie just outside the accepted range of 0 to 7, one on each side.
    EXPECT_EQ(sr::RaisedClassName([] { sr::New<Event>(8); }), "System.ArgumentException");
    EXPECT_EQ(sr::RaisedClassName([] { sr::New<Event>(-1); }), "System.ArgumentException");
}

TEST_F(EventTest, TempContentsAreSharedScratchObjectsAndCopiesKeepTheirFields)
{
    sr::Ref<GUIContent> first = GUIContent::Temp(Text("first"));
    // The second call writes into the object the first call returned, so from here on first reads
    // "second" as well. A caller that needs the content for longer must copy it.
    sr::Ref<GUIContent> second = GUIContent::Temp(Text("second"));
    EXPECT_EQ(first.Get(), second.Get());
    EXPECT_EQ(second->m_Text->ToUtf8(), "second");
    EXPECT_EQ(second->m_Tooltip->ToUtf8(), "");

    sr::Ref<GUIContent> copy = sr::New<GUIContent>(second.Get());
    // Temp replaces the scratch object's text reference and leaves the old string alone, so the
    // copy still holds "second".
    GUIContent::Temp(Text("third"));
    EXPECT_EQ(copy->m_Text->ToUtf8(), "second") << "a copy is not the scratch object";

    GUIContent* textImage = GUIContent::textImageScratch();
    textImage->m_Text = Text("label");
    textImage->m_Tooltip = Text("tip");
    GUIContent::ClearStaticCache();
    EXPECT_EQ(textImage->m_Text.Get(), nullptr);
    EXPECT_EQ(textImage->m_Image.Get(), nullptr);
    EXPECT_EQ(textImage->m_Tooltip->ToUtf8(), "tip") << "the tooltip stays";
    EXPECT_EQ(GUIContent::textScratch()->m_Text.Get(), nullptr);

    const sr::Ref<GUIContent> fresh = sr::New<GUIContent>();
    EXPECT_EQ(fresh->m_Text->ToUtf8(), "");
    EXPECT_EQ(fresh->m_Image.Get(), nullptr);
    EXPECT_EQ(GUIContent::none()->m_Text->ToUtf8(), "");
}

TEST_F(EventTest, ANegativeFlashSpeedAsksTheEngine)
{
    const sr::Ref<GUISettings> settings = sr::New<GUISettings>();
    // The 2 is what the engine answers here for the two speeds that are handed over to it. Zero is
    // a valid speed of its own and comes back unchanged.
    const struct
    {
        float set, expected;
    } cases[] = {
        {-1, 2},
        {std::numeric_limits<float>::quiet_NaN(), 2},
        {0, 0},
        {0.5f, 0.5f},
    };
    for (const auto& c : cases)
    {
        settings->set_cursorFlashSpeed(c.set);
        EXPECT_EQ(settings->get_cursorFlashSpeed(), c.expected) << c.set;
    }
    EXPECT_EQ(settings->get_cursorColor(), KolviEngine::Color(1, 1, 1, 1));
    EXPECT_EQ(settings->get_selectionColor(), KolviEngine::Color(0.5f, 0.5f, 1, 1));
}

TEST_F(EventTest, TheClipStackMovesTheMouseIntoTheRectAndRefusesAnEmptyPop)
{
    AddProbe();
    std::vector<Vector2> positions;
    g_OnGUI = [&] {
        // The layout pass before the press is skipped, so the three positions come from a single
        // pass.
        if (Event::current()->get_type() != KolviEngine::kEventMouseDown)
            return;
        positions.push_back(Event::current()->get_mousePosition());
        // The pushed rectangle starts at (10, 20), so the mouse at (30, 50) reads as (20, 30)
        // until the matching pop.
        GUIClip::Push(Rect(10, 20, 100, 100), Vector2(0, 0), Vector2(0, 0), false);
        positions.push_back(Event::current()->get_mousePosition());
        GUIClip::Pop();
        positions.push_back(Event::current()->get_mousePosition());
        // This pop has no push of its own in the callback, so it is the one the engine must refuse
        // and log.
        GUIClip::Pop();
    };
    InputEvent press(0);
    press.type = KolviEngine::kEventMouseDown;
    press.mousePosition[0] = 30;
    press.mousePosition[1] = 50;
    GetGUIEventManager().QueueEvent(press);
    // The log is emptied just before the pass, so the counts below belong to this pass alone.
    m_Log.Clear();
    GetOnGUIDispatcher().ProcessQueuedEvents(GetGUIEventManager());

    ASSERT_EQ(positions.size(), 3u);
    EXPECT_EQ(positions[0], Vector2(30, 50));
    EXPECT_EQ(positions[1], Vector2(20, 30)) << "local to the pushed rect";
    EXPECT_EQ(positions[2], Vector2(30, 50));
    EXPECT_EQ(m_Log.CountMessage("Invalid GUIClip stack popping"), 1u);
    EXPECT_EQ(m_Log.CountMessage("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are "
                                 "balanced)"),
              0u)
        << "the refused pop kept the stack";
}

} // namespace
} // namespace EventTestTypes
