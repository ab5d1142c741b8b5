// The lobby's notice panel in the running engine, fed through a private bus.
#include <gtest/gtest.h>

#include <cstring>

#include "Game/Core/Common/HallNoticePanel.h"
#include "Game/Core/Common/SceneTestFixture.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"

namespace GameCore
{
namespace
{
// Builds the hierarchy BindButtons expects: a parent, the panel, and four named buttons, each a
// direct child of the panel.
class HallNoticePanelTest : public SceneTest
{
protected:
    HallNoticePanelTest()
    {
        // The bus has to be installed before Start below, which subscribes through the scene's
        // dispatcher.
        GamePlatform::BehaviourSingleton<EventDispatcher>::Install(bus);
        const sr::Ref<KolviEngine::GameObject> lobby = NewObject("lobby");
        panelObject = NewChild(lobby.Get(), "notice panel");
        for (int i = 0; i < 4; ++i)
        {
            const sr::Ref<KolviEngine::GameObject> button = NewChild(panelObject.Get(), HallNoticePanel::kButtonNames[i]);
            button->AddComponent<KolviEngine::UI::Button>();
            // The fourth button follows no notice, so ShowNotice never looks for a marker under
            // it.
            if (i < 3)
                markers[i] = NewChild(button.Get(), HallNoticePanel::kMarkerName);
        }
        // The component is added after the children exist, because Start looks them up by name.
        panel = panelObject->AddComponent<HallNoticePanel>();
        panel->Start();
    }
    // Runs before the base fixture's destructor, so the private bus is no longer installed when
    // that cleanup begins.
    ~HallNoticePanelTest() override { GamePlatform::BehaviourSingleton<EventDispatcher>::Install(nullptr); }

    // Posts and then updates the bus at once, so a test can check the panel as soon as this
    // returns.
    void Deliver(const sr::Ref<GameEvent>& event)
    {
        bus->Post(event);
        bus->Update();
    }
    // Writes the two fields at the offsets OnFirstNotice reads, 8 and 20; the two places must
    // change together.
    void DeliverFirst(int32_t state, int64_t value)
    {
        const sr::Ref<FirstNoticeEvent> event = sr::New<FirstNoticeEvent>();
        std::memcpy(event->Record.data() + 8, &state, sizeof state);
        std::memcpy(event->Record.data() + 20, &value, sizeof value);
        Deliver(event);
    }
    // Serves the second and third notices, whose events share the same field names.
    template<class E>
    void DeliverFlag(uint8_t flag, int64_t value)
    {
        const sr::Ref<E> event = sr::New<E>();
        event->Number = 77; // not used by the panel
        event->Flag = flag;
        event->Value = value;
        Deliver(event);
    }
    // Reads the panel's fields at each call, so it checks what Start bound and not the objects the
    // fixture made.
    KolviEngine::UI::Button* ButtonAt(int index)
    {
        KolviEngine::UI::Button* const buttons[] = {panel->FirstButton.Get(), panel->SecondButton.Get(),
                                                     panel->ThirdButton.Get(), panel->FourthButton.Get()};
        return buttons[index];
    }
    int64_t ValueAt(int index)
    {
        const int64_t values[] = {panel->get_FirstValue(), panel->get_SecondValue(), panel->get_ThirdValue()};
        return values[index];
    }
    // Calls the button's click handler directly, with no pointer position or hit test involved.
    void Click(int index)
    {
        const sr::Ref<KolviEngine::UI::PointerEventData> click = sr::New<KolviEngine::UI::PointerEventData>(nullptr);
        ButtonAt(index)->OnPointerClick(click.Get());
    }

    // Initialised before the constructor body runs, which is where it gets installed.
    sr::Ref<EventDispatcher> bus = sr::New<EventDispatcher>();
    sr::Ref<KolviEngine::GameObject> panelObject;
    sr::Ref<KolviEngine::GameObject> markers[3];
    sr::Ref<HallNoticePanel> panel;
};

TEST_F(HallNoticePanelTest, StartBindsTheFourNamedButtons)
{
    for (int i = 0; i < 4; ++i)
    {
        ASSERT_TRUE(ButtonAt(i)) << i;
        EXPECT_EQ(ButtonAt(i)->get_gameObject()->get_name()->ToUtf8(), HallNoticePanel::kButtonNames[i]);
    }
    EXPECT_FALSE(panel->Owner) << "the lobby object carries no rectangle here";
}

// The rows run in order on one panel, and an off row expects the value an earlier on row stored.
// Reordering them changes the expected results.
TEST_F(HallNoticePanelTest, EachNoticeSwitchesItsButtonAndMarkerAndStoresOnlyAnOnValue)
{
    struct Case
    {
        const char* what;
        int notice; // 0 first, 1 second, 2 third
        int32_t flag;
        int64_t value;
        bool on;
        int64_t stored;
    };
    // The first value has eight different bytes, so reading it from a wrong offset or at a smaller
    // width would show up.
    const Case cases[] = {
        {"first on", 0, 1, 0x0102030405060708, true, 0x0102030405060708},
        {"first off keeps the value", 0, 0, 9, false, 0x0102030405060708},
        {"first: 2 counts as off", 0, 2, 10, false, 0x0102030405060708},
        {"first on again", 0, 1, -5, true, -5},
        {"second on", 1, 1, 300, true, 300},
        {"second off", 1, 0, 400, false, 300},
        {"second: 2 counts as off", 1, 2, 401, false, 300},
        {"third on", 2, 1, -1, true, -1},
        {"third off", 2, 0, 7, false, -1},
    };
    for (const Case& c : cases)
    {
        if (c.notice == 0)
            DeliverFirst(c.flag, c.value);
        else if (c.notice == 1)
            DeliverFlag<SecondNoticeEvent>(uint8_t(c.flag), c.value);
        else
            DeliverFlag<ThirdNoticeEvent>(uint8_t(c.flag), c.value);
        // Checks the marker's own flag, which does not depend on whether its parents are active.
        EXPECT_EQ(markers[c.notice]->get_activeSelf(), c.on) << c.what;
        EXPECT_EQ(ButtonAt(c.notice)->get_enabled(), c.on) << c.what;
        EXPECT_EQ(ValueAt(c.notice), c.stored) << c.what;
        if (c.notice == 0)
        {
            EXPECT_EQ(panel->get_FirstEnabled(), c.on) << c.what;
        }
    }
    // The last first notice was on, and five of the six rows after it would have changed the flag
    // if the handlers shared it.
    EXPECT_TRUE(panel->get_FirstEnabled()) << "the second and third notices leave the last first one's";
}

TEST_F(HallNoticePanelTest, AnyButtonHidesThePanelWhoseListenersStillUpdateIt)
{
    for (int i = 0; i < 4; ++i)
    {
        // Each click hides the panel, so it is shown again before the next button is tried.
        panelObject->SetActive(true);
        Click(i);
        EXPECT_FALSE(panelObject->get_activeSelf()) << "button " << i;
    }
    // The panel is still hidden here by the last click. The notice must reach it all the same, and
    // the marker's own flag turns on under an inactive parent.
    DeliverFlag<SecondNoticeEvent>(1, 55);
    EXPECT_EQ(panel->get_SecondValue(), 55);
    EXPECT_TRUE(markers[1]->get_activeSelf());
    panelObject->SetActive(true);
    panel->Close();
    EXPECT_FALSE(panelObject->get_activeSelf());
}

TEST_F(HallNoticePanelTest, DestroyRemovesTheListenersAndDoesNothingOnceTheBusIsGone)
{
    panel->OnDestroy();
    DeliverFlag<ThirdNoticeEvent>(1, 12);
    EXPECT_EQ(panel->get_ThirdValue(), 0);
    // A fresh binding of the same target and method is accepted only if the earlier one is gone.
    EXPECT_TRUE(bus->AddListener(EventKey(EventId::ThirdNotice).Get(),
                                 EventCallback::Bind<&HallNoticePanel::OnThirdNotice>(panel.Get()).Get()))
        << "the panel's callback was removed";

    // With no bus installed, a second OnDestroy must simply return.
    GamePlatform::BehaviourSingleton<EventDispatcher>::Install(nullptr);
    panel->OnDestroy();
}

} // namespace
} // namespace GameCore
