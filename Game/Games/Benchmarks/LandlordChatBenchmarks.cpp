// The landlord chat window: 1,000 received typed texts, each a line (the template's clone named
// and placed, the sender's name, portrait and text written, the container moved past the fourth
// line), against instantiating and filling the same template in a plain loop with the children
// looked up once. Both clear their lines after each round.
#include <benchmark/benchmark.h>

#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/ChatScene.h"
#include "Game/Games/Testing/GameTableFixture.h"
#include "Game/Games/Testing/RoomWithoutLink.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"

namespace Landlord
{
namespace
{
// Lines per round, for the panel and for the plain loop alike.
constexpr int kLines = 1'000;
// One id in three places: the seated player, the first value of the chat message, and the lookup
// in PlainLines.
constexpr int32_t kSender = 300;

// A test fixture used as a plain object: the constructor builds the scene, each benchmark calls
// one of the two line methods per round, and the destructor undoes the shared state.
class ChatScene final : public Testing::ChatSceneTest
{
public:
    // The sender is the signed-in player, alone at table 1 of a room without a link.
    ChatScene()
    {
        GameTables::Testing::SeatInRoomWithoutLink(kSender, 1);
        // The message names its sender only by id, so the player's data has to be in place before
        // any line is posted.
        GameCore::UserList::get_Instance()->AddOrUpdate(GameCore::CurrentUser::get_Instance()->get_UserData());
        GameController::Instance()->Enter();
        GameController::Instance()->SetMyTable(1, 1);
        AddPanel();
        chat->Values = {kSender, -1, 0};
        chat->Text = sr::String::FromUtf8("A line of chat as long as most");
    }
    // The user list, the session and the room client are shared instances that outlive this
    // object. A benchmark function can run several times while the iteration count is settled, and
    // each run builds a new scene, so nothing may be left over.
    ~ChatScene() override
    {
        GameCore::UserList::get_Instance()->Clear();
        GameHall::GameSession::get_Instance()->set_Connection(nullptr);
        GameHall::RoomClient::DisposeInstance();
    }
    // The test base class leaves this pure virtual; the empty body lets the scene be created
    // without a test runner.
    void TestBody() override {}

    // False when a line is missing (the sender was not found).
    bool PanelLines()
    {
        // The same event object is posted each time, so building the message is not part of the
        // measurement.
        for (int i = 0; i < kLines; ++i)
            NotifyCenter::Post(Notice::ChatText, chat.Get());
        // The template itself stays under the same parent, hence 1,001 children for 1,000 lines.
        // The count must be taken before ClearLines removes them.
        const bool all = panel->LineTemplate->get_parent()->get_childCount() == kLines + 1;
        ClearLines();
        return all;
    }
    // The same line by hand: the template and its parts found once, each clone filled by index.
    void PlainLines()
    {
        KolviEngine::Transform* line = panel->LineTemplate.Get();
        KolviEngine::Transform* parent = line->get_parent().Get();
        const sr::Ref<GameCore::IUserInfo> sender = GameController::Instance()->GetPlayerByUserId(kSender);
        // Name, text and portrait key are converted once per round, while the String objects made
        // from them are still created for each line.
        const std::string name = GameCore::Utf8(sender->get_NickName().Get());
        const std::string text = GameCore::Utf8(chat->Text.Get());
        const std::string portrait = std::string(CardLogic::kVoicePrefixes[1]) + LandlordChatPanel::kPortraitSuffix;
        // A clone has its children in the template's order, so an index found once on the template
        // fits every copy. The four parts must be direct children, as ChildIndex does not search
        // deeper.
        const int32_t nameIndex = ChildIndex(line, LandlordChatPanel::kLineName);
        const int32_t portraitIndex = ChildIndex(line, LandlordChatPanel::kLinePortrait);
        const int32_t textIndex = ChildIndex(line, LandlordChatPanel::kLineText);
        const int32_t voiceIndex = ChildIndex(line, LandlordChatPanel::kLineVoice);
        for (int i = 0; i < kLines; ++i)
        {
            const sr::Ref<KolviEngine::GameObject> copy = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(line->get_gameObject().Get());
            copy->set_name(sr::String::FromUtf8(LandlordChatPanel::kLinePrefix + std::to_string(i)).Get());
            KolviEngine::Transform* placed = copy->get_transform().Get();
            placed->SetParent(parent, false);
            placed->set_localScale(KolviEngine::Vector3(1.0f, 1.0f, 1.0f));
            placed->GetChild(nameIndex)->GetComponent<KolviEngine::UI::Text>()->set_text(sr::Autorelease(sr::String::FromUtf8(name)));
            // The sprite is requested again for each line, which keeps the loader's cost in this
            // loop.
            placed->GetChild(portraitIndex)->GetComponent<KolviEngine::UI::Image>()->set_sprite(
                GameCore::ResourceLoader::get_Instance().LoadSprite(portrait, 0).Get());
            copy->SetActive(true);
            placed->GetChild(voiceIndex)->get_gameObject()->SetActive(false);
            placed->GetChild(textIndex)->GetComponent<KolviEngine::UI::Text>()->set_text(sr::Autorelease(sr::String::FromUtf8(text)));
            // i starts at 0, so i + 1 is the number of lines so far; the container stays put until
            // they exceed the visible ones.
            if (i + 1 > LandlordChatPanel::kVisibleLines)
            {
                KolviEngine::Vector3 at = panel->LineContainer->get_localPosition();
                // The offset is worked out from the line number, not added to the last one. With
                // four visible lines, the fifth gives one line height and the 1,000th gives 996.
                at.y = float(i + 1 - LandlordChatPanel::kVisibleLines) * LandlordChatPanel::kLineHeight;
                panel->LineContainer->set_localPosition(at);
            }
        }
        // Clearing falls within the timed round, just as it does in PanelLines.
        ClearLines();
    }
    // Returns the first direct child with that name, or -1 when there is none.
    static int32_t ChildIndex(KolviEngine::Transform* parent, const char* name)
    {
        for (int32_t i = 0; i < parent->get_childCount(); ++i)
            if (GameCore::Utf8(parent->GetChild(i)->get_name().Get()) == name)
                return i;
        return -1;
    }
    void ClearLines()
    {
        // The template is passed along with its parent because it must survive: both line methods
        // need it in the next round.
        GameCore::ClearRows(panel->LineTemplate->get_parent().Get(), panel->LineTemplate->get_gameObject().Get());
        // LineCount is the panel's own field and ClearRows is given only the row objects, so it is
        // reset by hand.
        panel->LineCount = 0;
    }

    // Created before the constructor body runs, which then fills it in. PanelLines posts it and
    // PlainLines reads its text.
    sr::Ref<GameHall::RoomChatEvent> chat = sr::New<GameHall::RoomChatEvent>();
};

// Its peer is BM_LandlordChatLinesInAPlainLoop.
void BM_LandlordChatLinesThroughThePanel(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    // Declared before the scene and so destroyed after it, which keeps the log quiet during the
    // scene's teardown too.
    const GameTables::Testing::QuietLog quiet;
    ChatScene scene;
    // A failed round ends the benchmark with an error and skips the item count, so a run with
    // missing lines reports no rate.
    for (auto _ : state)
        if (!scene.PanelLines())
            return state.SkipWithError("the panel added fewer lines");
    state.SetItemsProcessed(state.iterations() * kLines);
}

void BM_LandlordChatLinesInAPlainLoop(benchmark::State& state)
{
    GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
    const GameTables::Testing::QuietLog quiet;
    ChatScene scene;
    for (auto _ : state)
        scene.PlainLines();
    state.SetItemsProcessed(state.iterations() * kLines);
}
} // namespace
} // namespace Landlord

// Registered outside the namespace, so the reported names, which are also what a filter matches,
// begin with Landlord::.
BENCHMARK(Landlord::BM_LandlordChatLinesThroughThePanel)->Unit(benchmark::kMillisecond);
BENCHMARK(Landlord::BM_LandlordChatLinesInAPlainLoop)->Unit(benchmark::kMillisecond);
