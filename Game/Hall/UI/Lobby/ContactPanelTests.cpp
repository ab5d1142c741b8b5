// The contact panel on a real canvas: its three entries reach the native bridge with the remote
// settings' contact texts (the glue's recording double answers), a tap beside them hides the
// panel, and the lobby's popup flag follows the content with its 0.1 s delay.
#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Hall/Protocol/RemoteSettings.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/ContactPanel.h"
#include "Game/Platform/Bridge/NativeGlueDouble.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GameHall::UI
{
namespace
{
using GamePlatform::NativeGlueDouble;

// Builds the settings reply with its three values in a fixed order: phone, message number, mail
// address. The texts are joined in without escaping, so a quote or a backslash in one of them
// would break the JSON.
std::u16string TextsReply(const char16_t* phone, const char16_t* message, const char16_t* mail)
{
    return std::u16string(u"{\"items\":[{\"name\":\"notice\",\"value\":\"") + phone +
           u"\"},{\"name\":\"service\",\"value\":\"" + message + u"\"},{\"name\":\"rules\",\"value\":\"" + mail + u"\"}]}";
}

// The entries follow kEntryNames, so index 0 is mail, 1 is phone and 2 is the text message. That
// differs from the bridge's kinds, where the phone is 0, and the tests have to map one to the
// other.
class ContactPanelTest : public HallUiTest
{
protected:
    ContactPanelTest()
    {
        // The settings' first use reads the product name, an engine side these tests do not link.
        sr::RegisterInternalCall("KolviEngine.Application::get_productName",
                                 +[]() -> sr::String* { return sr::Autorelease(sr::String::FromUtf8("Kolvi")); });
        // Calls recorded by an earlier test would otherwise count in this one.
        NativeGlueDouble::Clear();
        RemoteSettings::get_Instance().ParseTexts(TextsReply(u"400-800-1234", u"10690001", u"help@kolvi.invalid"));
        // The panel finds its anchor among the children of its grandparent, so the holder has to
        // stand between the layer and the panel.
        KolviEngine::GameObject* layer = NewRectObject("Layer", canvas);
        NewRectObject(ContactPanel::kAnchor, layer);
        KolviEngine::GameObject* holder = NewRectObject("Holder", layer);
        panelObject = NewRectObject("Contact", holder);
        KolviEngine::GameObject* content = NewRectObject(ContactPanel::kContent, panelObject);
        for (int i = 0; i < 3; ++i)
            entries[i] = NewRectObject(ContactPanel::kEntryNames[i], content);
        // Added last: the component looks for its content, entries and anchor as it wakes, and an
        // object made later would not be found.
        panel = panelObject->AddComponent<ContactPanel>();
    }
    ~ContactPanelTest() override
    {
        // The settings are one shared instance that outlives the test, so the default texts are
        // put back for the tests that follow.
        RemoteSettings::get_Instance().ParseTexts(
            TextsReply(RemoteSettings::kDefaultTextA, RemoteSettings::kDefaultTextB, RemoteSettings::kDefaultTextC));
        NativeGlueDouble::Clear();
    }
    static void Tap(KolviEngine::GameObject* object)
    {
        // A failed assertion here leaves just this helper, and the calling test goes on. The
        // object's name in the message tells which tap had no relay.
        const sr::Ref<GameCore::PointerEventRelay> relay = object->GetComponent<GameCore::PointerEventRelay>();
        ASSERT_TRUE(relay) << "a click relay on " << object->get_name()->ToUtf8();
        relay->OnPointerClick(nullptr);
    }
    // Reached through the first entry's parent, which the constructor made the content object.
    KolviEngine::GameObject* Content() { return entries[0]->get_transform()->get_parent()->get_gameObject().Get(); }

    GamePlatform::LogRecorder log;
    KolviEngine::GameObject* panelObject = nullptr;
    KolviEngine::GameObject* entries[3] = {};
    sr::Ref<ContactPanel> panel;
};

// The taps go phone, message, mail, so the recorded kinds come out as 0, 1, 2. The mail address is
// expected as the second text, the two numbers as the first.
TEST_F(ContactPanelTest, EachEntryReachesTheNativeBridgeWithItsKindAndText)
{
    // Mail, phone, message entries in the panel's order.
    Tap(entries[1]);
    Tap(entries[2]);
    Tap(entries[0]);
    const std::vector<NativeGlueDouble::Call> calls = NativeGlueDouble::Calls();
    ASSERT_EQ(calls.size(), 3u);
    const struct
    {
        int64_t kind;
        std::vector<std::string> texts;
    } expected[] = {
        {0, {"400-800-1234", "", ""}},
        {1, {"10690001", "", ""}},
        {2, {"", "help@kolvi.invalid", ""}},
    };
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(calls[i].name, "_dealContact");
        EXPECT_EQ(calls[i].numbers, (std::vector<int64_t>{expected[i].kind}));
        EXPECT_EQ(calls[i].texts, expected[i].texts);
    }
    EXPECT_TRUE(panelObject->get_activeSelf()) << "an entry's tap does not hide the panel";
}

// 3 and -1 lie just outside the known kinds 0 to 2. The call still reaches the bridge, but without
// a contact text.
TEST_F(ContactPanelTest, OtherKindsPassTwoEmptyTexts)
{
    ContactPanel::Contact(3);
    ContactPanel::Contact(-1);
    const std::vector<NativeGlueDouble::Call> calls = NativeGlueDouble::Calls();
    ASSERT_EQ(calls.size(), 2u);
    for (const NativeGlueDouble::Call& call : calls)
        EXPECT_EQ(call.texts, (std::vector<std::string>{"", "", ""}));
}

// The tap goes to the relay on the panel object itself, and the empty call list shows that it does
// not count as an entry's tap.
TEST_F(ContactPanelTest, ABackgroundTapHidesThePanelAndTheOffsetIsSetAtWakeUp)
{
    EXPECT_EQ(panel->get_PopupOffset(), KolviEngine::Vector3(300, 252, 0));
    ASSERT_TRUE(panel->get_Anchor());
    EXPECT_EQ(panel->get_Anchor()->get_name()->ToUtf8(), ContactPanel::kAnchor);
    Tap(panelObject);
    EXPECT_FALSE(panelObject->get_activeSelf());
    EXPECT_TRUE(NativeGlueDouble::Calls().empty());
}

// A frame lasts 0.05 s here. The first four frames make 0.2 s, longer than the 0.1 s delay, so a
// clear left over from the first Hide would show. After the second Hide the flag is still set at
// 0.05 s and is gone by 0.15 s.
TEST_F(ContactPanelTest, ThePopupFlagStaysSetForATenthOfASecondAfterHide)
{
    panel->Hide();
    panel->Show();
    EXPECT_TRUE(Content()->get_activeSelf());
    RunFrames(4);
    EXPECT_TRUE(GameHall::HallView::PopupOpen) << "showing again drops the clear still pending";
    panel->Hide();
    EXPECT_FALSE(Content()->get_activeSelf());
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    RunFrames(1);
    EXPECT_TRUE(GameHall::HallView::PopupOpen) << "0.05 s later";
    RunFrames(2);
    EXPECT_FALSE(GameHall::HallView::PopupOpen) << "0.15 s later";
}

// The content here has the right name but is a plain object without a rectangle. Set-up has to
// stop with one log line before it binds a relay, not go on half done.
TEST_F(ContactPanelTest, AContentThatIsNoRectangleStopsTheSetUp)
{
    KolviEngine::GameObject* other = NewGameObject("Other");
    NewGameObject(ContactPanel::kContent)->get_transform()->SetParent(other->get_transform().Get(), false);
    other->AddComponent<ContactPanel>();
    EXPECT_EQ(log.CountContaining("is no rectangle"), 1u);
    EXPECT_FALSE(other->GetComponent<GameCore::PointerEventRelay>()) << "nothing was bound";
    KolviEngine::Object::DestroyImmediate(other);
}
} // namespace
} // namespace GameHall::UI
