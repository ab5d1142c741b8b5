// The chat window in the running engine: against the scripted server through the real room
// client, the lines it sends (typed, phrase and face lines from the other chair and the own) and
// the chat the panel sends back; over a connection that keeps the requests, the face picker, the
// voice record button over the sound kit's tone device (or none, where the recorder refuses),
// the playback of a voice line, and the received chat that is refused.
#include "Game/Games/Landlord/ChatPanel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "Game/Core/Data/UserList.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/ChatControls.h"
#include "Game/Games/Landlord/SeatFiguresPanel.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/ChatScene.h"
#include "Game/Games/Landlord/Testing/SeatedRoom.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Platform/Bridge/VoiceMessages.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/VoicePlayer.h"
#include "Game/Platform/Sound/VoiceRecorder.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "ScriptAPI/Audio/AudioTestSupport.h"
#include "ScriptAPI/Audio/MicrophoneTestSupport.h"
#include "UI/Controls/Scrollbar.h"

namespace Landlord
{
namespace
{
using namespace GameTables::Testing;
using Chat = LandlordChatPanel;
using GamePlatform::BehaviourSingleton;

float g_Drawn = 0.25f;
// The range asked for is ignored, so a fill level drawn at random becomes a number the test has
// chosen.
float DrawnFloat(float, float) { return g_Drawn; }

class ChatPanelTest : public Testing::ChatSceneTest
{
protected:
    // The draw is replaced by its registered name, before a derived fixture adds the panel. The
    // probe listens for the expression notice, which is how a test learns which figure was asked
    // to act.
    ChatPanelTest()
    {
        sr::RegisterInternalCall("KolviEngine.Random::Range", &DrawnFloat);
        expressions = NewProbe("Expressions", "Expressions", {std::string(SeatFiguresPanel::kExpression)});
    }
    // The singletons and hooks outlive the fixture, and the playback test's fetch hook refers to a
    // local vector, so they are dropped here before another test can reach them.
    ~ChatPanelTest() override
    {
        BehaviourSingleton<GamePlatform::VoicePlayer>::Install(nullptr);
        BehaviourSingleton<GamePlatform::VoiceRecorder>::Install(nullptr);
        GamePlatform::VoicePlayer::SetHooks({});
    }

    KolviEngine::GameObject* Part(const std::string& path) const { return Find(panel->get_gameObject().Get(), path); }
    // The part is dereferenced unchecked, so the path has to name a child that exists. This reads
    // the object's own switch.
    bool Shown(const std::string& path) const { return Part(path)->get_activeSelf(); }
    // The order is chat root, list, faces, voice; the expected vectors in the tests follow it.
    std::vector<bool> WindowParts() const
    {
        return {Shown(Chat::kChatRoot), Shown(Chat::kList), Shown(Chat::kFaces), Shown(Chat::kVoice)};
    }
    float ContainerY() const { return panel->LineContainer->get_localPosition().y; }
    // Null when no line has that number. Tests that go on to dereference the part assert it first
    // or have already checked the line count.
    KolviEngine::GameObject* LinePart(int32_t line, const char* part) const
    {
        const sr::Ref<KolviEngine::Transform> found = panel->FindLine(line);
        return found ? Find(found->get_gameObject().Get(), part) : nullptr;
    }
    // A missing object or text component gives "(none)", so a comparison fails with a readable
    // value and does not crash on a null.
    static std::string TextOf(KolviEngine::GameObject* object)
    {
        const sr::Ref<KolviEngine::UI::Text> text = object ? object->GetComponent<KolviEngine::UI::Text>() : nullptr;
        return text ? GameCore::Utf8(text->get_text().Get()) : "(none)";
    }
    // The expressions posted since the last look, as (chair, phrase).
    std::vector<std::pair<int32_t, int32_t>> Expressions()
    {
        std::vector<std::pair<int32_t, int32_t>> heard;
        // The notice packs both numbers into one 64-bit value, the chair in the low half and the
        // phrase in the high half. Chair 2 with phrase 3 arrives as 3 * 2^32 + 2 = 12884901890 and
        // is unpacked to {2, 3}. An argument of another type is skipped.
        for (const sr::Ref<sr::Object>& argument : expressions->Arguments)
            if (const std::optional<int64_t> packed = UnboxArgument<int64_t>(argument.Get()))
                heard.push_back({int32_t(uint32_t(uint64_t(*packed))), int32_t(*packed >> 32)});
        // Emptying the probe makes the next call report later posts alone, so a test can check one
        // step at a time.
        expressions->Arguments.clear();
        return heard;
    }
    // Invokes the button's click event directly, with no pointer event; the path has to name an
    // object with a button.
    void Click(const std::string& path) { Part(path)->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke(); }
    // The handler gets the text read back from the field, not the argument, so whatever the field
    // did to it on assignment is part of the test.
    void EndEdit(const std::u16string& text)
    {
        panel->Input->set_text(sr::Autorelease(sr::String::New(text)));
        panel->Input->get_onEndEdit()->Invoke(panel->Input->get_text());
    }
    // Posts the chat notice itself, with no connection involved. The mark tells the two kinds
    // apart: -1 for a typed text or a face, the sender's own id for a quick phrase, and then the
    // third value is the phrase number.
    static void Receive(int64_t sender, int64_t mark, int64_t phrase, const std::string& text)
    {
        const sr::Ref<GameHall::RoomChatEvent> chat = sr::New<GameHall::RoomChatEvent>();
        chat->Values = {sender, mark, phrase};
        chat->Text = sr::String::FromUtf8(text);
        NotifyCenter::Post(Notice::ChatText, chat.Get());
    }
    static void ReceiveVoice(int64_t sender, int64_t voiceId)
    {
        const sr::Ref<GameHall::VoiceMessageEvent> voice = sr::New<GameHall::VoiceMessageEvent>();
        voice->Values = {sender, voiceId};
        NotifyCenter::Post(Notice::ChatVoice, voice.Get());
    }

    // The chat panel's own lines so far (a test without the game's bundle adds the loader's).
    size_t ChatLines() const
    {
        // Counting by tag keeps other components' log lines out, so a test can demand exactly one
        // new line from the panel.
        const std::vector<GamePlatform::LogRecorder::Line> all = lines.Lines();
        return size_t(std::count_if(all.begin(), all.end(), [](const auto& line) { return line.tag == "Landlord chat"; }));
    }

    sr::Ref<Testing::ProbePanel> expressions;
    GamePlatform::LogRecorder lines;
};

// The empty TestBody lets this fixture be created as a plain member. gtest does not run SetUp or
// TearDown on such a member, so what it gives the test comes from its constructor and destructor.
struct ChatHallScope final : GameTables::Testing::HallFixture
{
    void TestBody() override {}
};

// The whole chat round against the scripted server: it waits for what the panel sends between
// its lines, so each look below sees the lines up to there.
class ChatPanelTableTest : public ChatPanelTest
{
protected:
    // The script, the seating and the expected expressions have to agree on this chair.
    static constexpr int32_t kOwnChair = 1;
    using Session = GameTables::Testing::TableSession;

    // This body runs before the members are destroyed, so the listeners go and the controller
    // exits while the session and the hall still exist.
    ~ChatPanelTableTest() override
    {
        CardLogic::get_Instance().RemoveListeners();
        GameController::Instance()->Exit();
    }
    // Drives the client by hand until the condition holds. The condition is looked at after a full
    // pass, so at least one pass runs even if it was true already. After 30 seconds it gives up
    // with false, which the callers assert on.
    bool RunUntil(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < end)
        {
            // One pass takes the hall clients first, then the work queued for the main thread,
            // then the session's bus and one frame, so that what a step hands on can be picked up
            // by the next in the same pass.
            GameHall::PumpHallClients();
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            Session::Bus()->Update();
            RunFrames(1);
            if (done())
                return true;
            // The short sleep leaves processor time for the scripted server, which is a process of
            // its own.
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static std::string ChatFrom(int32_t sender, int32_t first, int32_t second, const std::string& text)
    {
        using GameTables::Testing::JsonObject;
        // Kind carries the text's length in bytes, so "hello" goes with 5. The text is a quoted
        // string here, while the expected record below lists its bytes.
        return "{\"send_record\":{\"main\":150,\"sub\":4,\"record\":\"RoomTalkRecord\",\"values\":" +
               JsonObject({{"Kind", std::to_string(text.size())},
                           {"Values", GameTables::Testing::JsonNumbers({sender, first, second})},
                           {"Text", GameTables::Testing::Quote(text)}}) +
               "}}";
    }
    // The chat the panel sends: the sender, the connection's two values and the text's bytes.
    static std::string ExpectChat(int32_t first, int32_t second, const std::string& text)
    {
        // The text is expected with a closing zero that Kind does not count: the longest text
        // gives Kind 200 and 201 numbers, 200 times 97 and then 0.
        std::vector<int32_t> bytes(text.begin(), text.end());
        bytes.push_back(0);
        return GameTables::Testing::ExpectRecord(
            4, "RoomTalkRecord",
            GameTables::Testing::JsonObject({{"Kind", std::to_string(text.size())},
                                             {"Values", GameTables::Testing::JsonNumbers({Session::kUserId, first, second})},
                                             {"Text", GameTables::Testing::JsonNumbers(bytes)}}),
            "", 150);
    }

    // Declared ahead of the session, the hall is built first and destroyed last.
    ChatHallScope hall;
    Session session;
};

TEST_F(ChatPanelTableTest, LinesPhrasesAndFacesComeAndGoThroughTheScriptedServer)
{
    using GameTables::Testing::TableSession;
    constexpr int32_t other = TableSession::kOtherUserId, own = TableSession::kUserId;
    const std::string longest(Chat::kInputLimit, 'a');
    // The script runs in order, and an expected chat holds back the lines after it. That is why
    // exactly four lines can be there before the test types anything.
    const std::string steps = GameTables::Testing::Steps({
        // Four lines: a typed text, phrase 3 from the plain voice, the same from the own flagged
        // voice, a face.
        ChatFrom(other, -1, 0, "hello"), ChatFrom(other, other, 3, Chat::Phrases()[3]), ChatFrom(own, own, 3, Chat::Phrases()[3]),
        ChatFrom(other, -1, 0, ChatFace::TextOf(12)),
        // Nothing for the empty text: the next thing sent is the longest one.
        ExpectChat(-1, 0, longest), ChatFrom(own, -1, 0, longest),
        ExpectChat(own, 5, Chat::Phrases()[5]), ChatFrom(own, own, 5, Chat::Phrases()[5])});
    // The first and last characters of the step list are cut off, since the steps are placed
    // inside the table script's own list.
    GameTables::Testing::PeerProcess peer(
        TableSession::TableScript(steps.substr(1, steps.size() - 2), kOwnChair, KOLVI_LANDLORD_RECORDS));
    ASSERT_TRUE(session.SeatAndEnter(peer, *GameController::Instance(), 3, kOwnChair));
    CardLogic::get_Instance().AddListeners();
    const sr::Ref<GameCore::IUserInfo> me = GameController::Instance()->GetPlayerByUserId(own);
    ASSERT_TRUE(me);
    // The flag is set before the panel exists and before the chat is pumped, so the own phrase is
    // already spoken in the flagged voice.
    me->set_PortraitFlag(1);
    AddPanel();
    ASSERT_TRUE(RunUntil([&] { return panel->LineCount >= 4; }));
    EXPECT_EQ(panel->LineCount, 4);
    EXPECT_EQ(ContainerY(), 0.0f);
    EXPECT_EQ(bar->get_value(), 0.0f) << "the newest line is in view";

    // The typed text: no voice, no expression.
    EXPECT_EQ(TextOf(LinePart(0, Chat::kLineText)), "hello");
    EXPECT_FALSE(LinePart(0, Chat::kLineVoice)->get_activeSelf());
    // The phrases: in the sender's voice, on his seat's figure.
    EXPECT_EQ(TextOf(LinePart(1, Chat::kLineText)), Chat::Phrases()[3]);
    // The other player sits at chair 0. Two entries for four lines: the typed text and the face
    // move no figure.
    EXPECT_EQ(Expressions(), (std::vector<std::pair<int32_t, int32_t>>{{0, 3}, {kOwnChair, 3}}));
    // 1000 + 3. The other player's phrase came earlier, and its clip name has been overwritten by
    // this one.
    EXPECT_EQ(panel->LastVoice, "1003") << "the own voice flag is set";
    // The face: its image, no text.
    EXPECT_TRUE(LinePart(3, Chat::kLineFace)->get_activeSelf());
    EXPECT_FALSE(LinePart(3, Chat::kLineText)->get_activeSelf());

    // If the empty text were sent, it would meet the script's expectation of the longest text and
    // show up as a mismatch at the end. The next call types 201 characters and 200 are kept.
    EndEdit(u"");
    EndEdit(std::u16string(Chat::kInputLimit + 1, u'a'));
    EXPECT_EQ(panel->Input->get_text()->Length(), Chat::kInputLimit);
    ASSERT_TRUE(RunUntil([&] { return panel->LineCount >= 5; }));
    // Five lines are one past the fourth: 1 * 120.
    EXPECT_EQ(ContainerY(), 120.0f);
    EXPECT_EQ(TextOf(LinePart(4, Chat::kLineText)), longest);
    EXPECT_TRUE(Expressions().empty());

    Click(Chat::kWindowButton);
    Click(Chat::kPhraseButton);
    ASSERT_TRUE(Shown(Chat::kPhraseList));
    RunFrames(1);
    // The items are the template's clones after it, in phrase order.
    KolviEngine::Transform* items = Part(Chat::kPhraseList)->get_transform().Get();
    // Eleven clones and the template itself make twelve children, so phrase n is child n + 1.
    ASSERT_EQ(items->get_childCount(), int32_t(Chat::kPhrases) + 1);
    KolviEngine::GameObject* fifth = items->GetChild(1 + 5)->get_gameObject().Get();
    EXPECT_EQ(TextOf(Find(fifth, Chat::kPhraseText)), Chat::Phrases()[5]);
    fifth->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_FALSE(Shown(Chat::kPhraseList));
    // Nothing is pumped between the click and this look, so the expression comes from the click
    // itself and does not wait for the server's line.
    EXPECT_EQ(Expressions(), (std::vector<std::pair<int32_t, int32_t>>{{kOwnChair, 5}}));
    ASSERT_TRUE(RunUntil([&] { return panel->LineCount >= 6; }));
    // (6 - 4) * 120.
    EXPECT_EQ(ContainerY(), 240.0f);
    EXPECT_EQ(panel->LastVoice, "1005");

    // The peer is finished first, so that the mismatches read next cover the whole script.
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << ::testing::PrintToString(peer.Mismatches());
}

// Over a connection that keeps what is sent: three players, the own one at chair 1.
class ChatPanelRoomTest : public ChatPanelTest
{
protected:
    // Ids run upward from here with the chairs: 300 at chair 0, 302 at chair 2.
    static constexpr int32_t kFirstUser = 300;
    // The room member is built before this body runs, so the players are seated by the time the
    // panel is added.
    ChatPanelRoomTest()
    {
        GameController::Instance()->SetMyTable(3, 1);
        AddPanel();
    }
    Testing::SeatedRoom room{kFirstUser, 3, 1};
};

TEST_F(ChatPanelRoomTest, TheWindowButtonTwiceGivesThePartsBackAndAFaceTextShowsTheFaceAtItsSize)
{
    const std::vector<bool> first = WindowParts();
    EXPECT_EQ(first, (std::vector<bool>{false, false, false, false}));
    Click(Chat::kWindowButton);
    EXPECT_EQ(WindowParts(), (std::vector<bool>{true, true, true, true}));
    Click(Chat::kWindowButton);
    EXPECT_EQ(WindowParts(), first);

    Receive(kFirstUser + 2, -1, 0, ChatFace::TextOf(4));
    KolviEngine::GameObject* face = LinePart(0, Chat::kLineFace);
    ASSERT_TRUE(face);
    EXPECT_TRUE(face->get_activeSelf());
    EXPECT_FALSE(LinePart(0, Chat::kLineText)->get_activeSelf());
    EXPECT_EQ(lines.CountContaining("Chat face 4"), 1u);
}

// Refused chat: one line each, no line shown for a stranger, no voice or expression for a phrase
// number outside the eleven.
TEST_F(ChatPanelRoomTest, AReceivedPhraseOutsideTheElevenOrAStrangersChatIsOneLine)
{
    // A bad phrase number costs the voice and the expression but still shows the text as a line; a
    // stranger's chat adds no line. linesShown holds that difference.
    struct Case
    {
        int64_t sender, mark, phrase;
        const char* line;
        int32_t linesShown;
    };
    // 11 is the first number past the valid 0 to 10, and -2 lies below them. User 0 is nobody's id
    // at this table.
    const Case cases[] = {
        {kFirstUser, kFirstUser, 11, "A quick phrase numbered 11 is none of the 11", 1},
        {kFirstUser, kFirstUser, -2, "A quick phrase numbered -2 is none of the 11", 1},
        {0, -1, 0, "A chat line from user 0, who is not at the table", 0},
    };
    for (const Case& c : cases)
    {
        // Panel and log are shared by the cases, so each is judged by what it adds to these
        // counts.
        const int32_t before = panel->LineCount;
        const size_t logged = ChatLines();
        Receive(c.sender, c.mark, c.phrase, "text");
        EXPECT_EQ(panel->LineCount - before, c.linesShown) << c.line;
        EXPECT_EQ(lines.CountContaining(c.line), 1u) << c.line;
        EXPECT_EQ(ChatLines() - logged, 1u) << c.line;
        EXPECT_TRUE(Expressions().empty()) << c.line;
        EXPECT_TRUE(panel->LastVoice.empty()) << c.line;
    }
    ReceiveVoice(0, 9);
    EXPECT_EQ(lines.CountContaining("A voice message from user 0, who is not at the table"), 1u);
    // A text longer than the field's limit is cut to it for the line.
    Receive(kFirstUser, -1, 0, std::string(Chat::kInputLimit + 50, 'b'));
    EXPECT_EQ(TextOf(LinePart(2, Chat::kLineText)), std::string(Chat::kInputLimit, 'b'));
}

// A phrase is spoken in the sender's voice set: chair 0's flag is set, chair 2's is not.
TEST_F(ChatPanelRoomTest, APhraseIsSpokenInTheSendersVoiceAndATypedTextIsNot)
{
    struct Case
    {
        int64_t sender, mark, phrase;
        std::string voice;
        std::vector<std::pair<int32_t, int32_t>> expressions;
    };
    // The clip is the base plus the number: 2000 + 3 for chair 2, 1000 + 3 for chair 0. In the
    // last case the mark is -1, so the phrase number 3 and the phrase's own wording count for
    // nothing.
    const Case cases[] = {
        {kFirstUser + 2, kFirstUser + 2, 3, "2003", {{2, 3}}},
        {kFirstUser, kFirstUser, 3, "1003", {{0, 3}}},
        {kFirstUser + 2, -1, 3, "", {}},
    };
    for (const Case& c : cases)
    {
        // Without this the last case would find the "1003" left by the one before it.
        panel->LastVoice.clear();
        Receive(c.sender, c.mark, c.phrase, Chat::Phrases()[3]);
        EXPECT_EQ(panel->LastVoice, c.voice);
        EXPECT_EQ(Expressions(), c.expressions) << c.voice;
    }
    EXPECT_EQ(panel->LineCount, 3);
}

// Past 255 lines a line still has a name of its own and the container keeps moving up.
TEST_F(ChatPanelRoomTest, ALongSessionsLinesKeepTheirNamesAndPlace)
{
    // No frame runs between the posts, so the lines have to be added while the notice is handled.
    for (int i = 0; i < 300; ++i)
        Receive(kFirstUser, -1, 0, "line " + std::to_string(i));
    EXPECT_EQ(panel->LineCount, 300);
    EXPECT_EQ(TextOf(LinePart(299, Chat::kLineText)), "line 299");
    EXPECT_EQ(TextOf(LinePart(3, Chat::kLineText)), "line 3");
    // 296 lines past the fourth, 120 each: 35520.
    EXPECT_EQ(ContainerY(), float(300 - Chat::kVisibleLines) * Chat::kLineHeight);
}

TEST_F(ChatPanelRoomTest, FaceTwentySixSendsItsTextAndClosesTheGrid)
{
    Click(Chat::kWindowButton);
    RunFrames(1);
    const sr::Ref<FacePicker> picker = Part(Chat::kFaces)->GetComponent<FacePicker>();
    ASSERT_TRUE(picker);
    EXPECT_FALSE(Shown(std::string(Chat::kFaces) + "/" + FacePicker::kPanelChild));
    Click(std::string(Chat::kFaces) + "/" + FacePicker::kToggleChild);
    EXPECT_TRUE(picker->Open);
    EXPECT_TRUE(Shown(std::string(Chat::kFaces) + "/" + FacePicker::kPanelChild));
    RunFrames(1);
    Click(std::string(Chat::kFaces) + "/" + FacePicker::kGridChild + "/" + FacePicker::kFacePrefix + "26");
    EXPECT_FALSE(picker->Open);
    EXPECT_FALSE(Shown(std::string(Chat::kFaces) + "/" + FacePicker::kPanelChild));
    using Sent = Testing::SentRequests::Chat;
    // A face travels as ordinary text, with the same -1 and 0 as a typed line; the receiver knows
    // it by the markers in the text.
    EXPECT_EQ(room.connection->Chats, (std::vector<Sent>{{ChatFace::TextOf(26), -1, 0, true}}));
}

// The voice button over the sound kit's capture devices: the tone device, or none (the recorder
// refuses); what the recorder uploads is kept, the clock is the test's.
class VoiceButtonTest : public ChatPanelRoomTest
{
protected:
    VoiceButtonTest()
    {
        sr::RegisterInternalCall("KolviEngine.Application::RequestUserAuthorization",
                                 +[](KolviEngine::UserAuthorization) -> KolviEngine::AsyncOperation* { return nullptr; });
        AudioTesting::InstallRecordingMicrophone();
        AudioTesting::g_Recordings.clear();
        AudioTesting::g_Seconds = 0;
        // The device list is shared, so it is emptied first; a test then has a microphone only if
        // it asks for one.
        soundkit::CaptureDevices::Shared().Clear();
        // The hooks capture this fixture, to count tips and uploads, so the destructor has to
        // remove them. The upload hook returns the encoded and compressed samples and sends
        // nothing.
        GamePlatform::VoiceRecorder::SetHooks({
            .pauseSounds = [] {},
            .resumeSounds = [] {},
            .showTip = [this](const std::u16string&, bool, bool, bool, float) { ++tips; },
            .upload =
                [this](std::span<const float> samples) {
                    ++uploads;
                    return std::optional(GamePlatform::VoiceZip::Compress(GamePlatform::VoicePayload::Encode(samples)));
                },
            .realtimeSinceStartup = [] { return float(AudioTesting::g_Seconds); },
        });
        Click(Chat::kWindowButton);
        RunFrames(1);
        button = Part(Chat::kVoice)->GetComponent<VoiceRecordButton>();
    }
    ~VoiceButtonTest() override
    {
        GamePlatform::VoiceRecorder::SetHooks({});
        soundkit::CaptureDevices::Shared().Clear();
        AudioTesting::g_Recordings.clear();
    }
    // Without a microphone the device list stays empty and the recorder refuses to start. Call
    // this before the first press.
    void Recorder(bool withMicrophone)
    {
        if (withMicrophone)
            soundkit::CaptureDevices::Shared().Add(
                std::make_shared<soundkit::ToneSource>("tone", 440.0, GamePlatform::VoiceConfig::SampleRate));
        recorder = NewObject("Recorder")->AddComponent<GamePlatform::VoiceRecorder>();
        BehaviourSingleton<GamePlatform::VoiceRecorder>::Install(recorder);
    }
    // Calls the button's handler for that pointer event directly; a slot with no handler is passed
    // over.
    void Pointer(GameCore::PointerEventRelay::Slot slot)
    {
        if (const sr::Ref<GameCore::ObjectCallback>& callback = button->Relay->Callback(slot))
            callback->Invoke(button->Relay->get_gameObject());
    }
    // The order is indicator, recording view, cancel view.
    std::vector<bool> Views() const
    {
        return {button->Indicator->get_gameObject()->get_activeSelf(), button->RecordingView->get_gameObject()->get_activeSelf(),
                button->CancelView->get_gameObject()->get_activeSelf()};
    }
    // Seconds on the recorder's clock and the frames' alike.
    void After(double seconds)
    {
        const int frames = int(seconds / 0.05 + 0.5);
        for (int i = 0; i < frames; ++i)
        {
            AudioTesting::g_Seconds += 0.05;
            recorder->Update();
            RunFrames(1, 0.05);
        }
    }

    sr::Ref<VoiceRecordButton> button;
    sr::Ref<GamePlatform::VoiceRecorder> recorder;
    int tips = 0;
    int uploads = 0;
};

TEST_F(VoiceButtonTest, APressTheRecorderRefusesShowsNothingAndItsReleaseDoesNothing)
{
    Recorder(false);
    Click(Chat::kPhraseButton);
    ASSERT_TRUE(Shown(Chat::kPhraseList));
    // The list was opened above so that its closing can be seen here even though the recording is
    // refused.
    Pointer(GameCore::PointerEventRelay::Down);
    EXPECT_FALSE(Shown(Chat::kPhraseList)) << "the press closes the phrase list";
    EXPECT_EQ(tips, 1) << "the recorder's own message";
    EXPECT_FALSE(button->Recording);
    EXPECT_EQ(Views(), (std::vector<bool>{false, false, false}));
    Pointer(GameCore::PointerEventRelay::Up);
    EXPECT_EQ(Views(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(uploads, 0);
    EXPECT_EQ(lines.CountContaining("not recording"), 0u) << "the release asks the recorder nothing";
}

TEST_F(VoiceButtonTest, LeavingCancelsComingBackSendsAndTheLevelFollowsTheRecorder)
{
    Recorder(true);
    // Press, leave, release: cancelled.
    Pointer(GameCore::PointerEventRelay::Down);
    EXPECT_EQ(Views(), (std::vector<bool>{true, true, false}));
    Pointer(GameCore::PointerEventRelay::Exit);
    EXPECT_EQ(Views(), (std::vector<bool>{true, false, true}));
    Pointer(GameCore::PointerEventRelay::Up);
    EXPECT_EQ(Views(), (std::vector<bool>{false, false, false}));
    // Released outside, the recording is stopped and its samples are dropped, so the upload count
    // stays at 0.
    EXPECT_FALSE(recorder->IsRecording());
    EXPECT_EQ(uploads, 0);

    // Press, leave, enter, release: sent; the level is the recorder's every tenth of a second.
    Pointer(GameCore::PointerEventRelay::Down);
    // Leaving changes just the view; the recording goes on, and coming back before the release
    // makes it count again.
    Pointer(GameCore::PointerEventRelay::Exit);
    Pointer(GameCore::PointerEventRelay::Enter);
    EXPECT_EQ(Views(), (std::vector<bool>{true, true, false}));
    After(0.5);
    EXPECT_EQ(button->LevelImage->get_fillAmount(), 0.0f) << "no level in the first second";
    // 1.5 s after the press, well past the first second in which the level stays at 0.
    After(1.0);
    EXPECT_GT(recorder->GetLevel(), 0.9f);
    EXPECT_EQ(button->LevelImage->get_fillAmount(), recorder->GetLevel());
    Pointer(GameCore::PointerEventRelay::Up);
    EXPECT_EQ(uploads, 1);
    EXPECT_FALSE(button->Recording);
}

TEST_F(VoiceButtonTest, TheRecordersTimeLimitReturnsTheButtonToIdle)
{
    Recorder(true);
    Pointer(GameCore::PointerEventRelay::Down);
    // Half a second over the limit gives ten more frames for the recorder to stop and the button
    // to notice.
    After(GamePlatform::VoiceConfig::MaxRecordSeconds + 0.5);
    EXPECT_FALSE(button->Recording);
    EXPECT_EQ(Views(), (std::vector<bool>{false, false, false}));
    EXPECT_EQ(uploads, 1) << "the recorder sent it itself";
    // The finger is still down when the limit strikes, so the late release must not send the
    // recording twice.
    Pointer(GameCore::PointerEventRelay::Up);
    EXPECT_EQ(uploads, 1);
}

TEST_F(ChatPanelRoomTest, AVoiceLinePlaysThroughTheVoicePlayerWithItsFillMoving)
{
    std::vector<int32_t> fetched;
    GamePlatform::VoicePlayer::SetHooks({.pauseSounds = [] {}, .resumeSounds = [] {}, .fetch = [&](int32_t number) { fetched.push_back(number); }});
    const sr::Ref<GamePlatform::VoicePlayer> player = NewObject("Voices")->AddComponent<GamePlatform::VoicePlayer>();
    // Installed before the click, because the line's button plays through the shared player.
    BehaviourSingleton<GamePlatform::VoicePlayer>::Install(player);
    Click(Chat::kWindowButton);
    ReceiveVoice(kFirstUser + 2, 77);
    KolviEngine::GameObject* voice = LinePart(0, Chat::kLineVoice);
    ASSERT_TRUE(voice);
    EXPECT_TRUE(voice->get_activeSelf());
    EXPECT_FALSE(LinePart(0, Chat::kLineText)->get_activeSelf());
    const sr::Ref<KolviEngine::UI::Image> fill = Find(voice, "Fill")->GetComponent<KolviEngine::UI::Image>();
    RunFrames(1);

    voice->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_EQ(fetched, (std::vector<int32_t>{77}));
    EXPECT_TRUE(panel->VoicePlaying);
    // The first level is drawn at once when playback starts, not after the first interval.
    EXPECT_EQ(fill->get_fillAmount(), 0.25f);
    g_Drawn = 0.75f;
    // Two frames make 0.1 s and the three after them 0.25 s in all, either side of the 0.2 s
    // between draws.
    RunFrames(2, 0.05);
    EXPECT_EQ(fill->get_fillAmount(), 0.25f) << "not before 0.2 s";
    RunFrames(3, 0.05);
    EXPECT_EQ(fill->get_fillAmount(), 0.75f);
    // The end of playback is reported by hand. It stops the movement and leaves the fill full.
    player->OnPlayFinished();
    EXPECT_FALSE(panel->VoicePlaying);
    EXPECT_EQ(fill->get_fillAmount(), 1.0f);
    g_Drawn = 0.5f;
    // Half a second spans more than two intervals, so a fill routine still running would have set
    // 0.5.
    RunFrames(10, 0.05);
    EXPECT_EQ(fill->get_fillAmount(), 1.0f);
    g_Drawn = 0.25f;
}
} // namespace
} // namespace Landlord
