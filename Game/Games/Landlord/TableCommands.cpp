#include "Game/Games/Landlord/TableCommands.h"

#include <algorithm>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/PlayerStatusPanel.h"
#include "Game/Games/Landlord/RoomInfoBar.h"
#include "Game/Games/Landlord/TableAssetLoader.h"
#include "Game/Games/Landlord/TableInfoBar.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "ScriptAPI/Core/Logging.h"

namespace Landlord
{
namespace
{
constexpr const char* kCommandTag = "Landlord commands";
constexpr size_t kDealtBytes = sizeof(DealInfo::Cards);

template<class Record>
std::optional<Record> Argument(sr::Object* argument, const char* command)
{
    std::optional<Record> record = RecordNotice::Read<Record>(argument);
    if (!record)
        GameCore::Log(std::string(command) + ": an argument of another kind changes nothing", kCommandTag);
    return record;
}

// The root object a set-up command loaded, found again by its path as the scene knows it.
sr::Ref<KolviEngine::GameObject> LoadRoot(const char* path, const char* owner)
{
    if (!TableAssetLoader::get_Instance().LoadPanel(path, nullptr))
        return nullptr;
    sr::Ref<KolviEngine::GameObject> root =
        KolviEngine::GameObject::Find(sr::Autorelease(sr::String::FromUtf8(GameCore::AssetNameOf(path))));
    if (!root)
        KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(std::string(owner) + ": no root " + path)));
    return root;
}
} // namespace

KV_REFLECT(ChairFlagsHolder, "Kolvi.Game.Landlord", "ChairFlagsHolder", GameCore::kGameAssembly) {}
KV_REFLECT(LandlordValueObject, "Kolvi.Game.Landlord", "LandlordValueObject", GameCore::kGameAssembly) { KV_F(Value); }
KV_REFLECT(LandlordStartupCommand, "Kolvi.Game.Landlord", "LandlordStartupCommand", GameCore::kGameAssembly) {}
KV_REFLECT(HandStartCommand, "Kolvi.Game.Landlord", "HandStartCommand", GameCore::kGameAssembly) {}
KV_REFLECT(DealCommand, "Kolvi.Game.Landlord", "DealCommand", GameCore::kGameAssembly) {}
KV_REFLECT(AllHandsCommand, "Kolvi.Game.Landlord", "AllHandsCommand", GameCore::kGameAssembly) {}
KV_REFLECT(IdleSceneCommand, "Kolvi.Game.Landlord", "IdleSceneCommand", GameCore::kGameAssembly) {}
KV_REFLECT(TableStartCommand, "Kolvi.Game.Landlord", "TableStartCommand", GameCore::kGameAssembly) {}
KV_REFLECT(TableSetupCommand, "Kolvi.Game.Landlord", "TableSetupCommand", GameCore::kGameAssembly) {}
KV_REFLECT(SideSetupCommand, "Kolvi.Game.Landlord", "SideSetupCommand", GameCore::kGameAssembly) {}

bool RegisterChildPanel(KolviEngine::GameObject* root, const char* child, std::string_view owner)
{
    const sr::Ref<KolviEngine::Transform> found =
        GameCore::FindChildLogged(root ? root->get_transform().Get() : nullptr, child, owner);
    if (!found)
        return false;
    const sr::Ref<PanelBase> panel = found->get_gameObject()->GetComponent<PanelBase>();
    if (panel)
        TableCommand::RegisterPanel(panel.Get());
    // The info bar, the status pop-up and the room bar are behaviours of their own that listen to
    // the core events, not to the table's notices: nothing to register.
    else if (!found->get_gameObject()->GetComponent<TableInfoBar>() && !found->get_gameObject()->GetComponent<PlayerStatusPanel>() &&
             !found->get_gameObject()->GetComponent<RoomInfoBar>())
        GameCore::Log(std::string(owner) + ": " + child + " has no panel yet", kCommandTag);
    return true;
}

void LandlordStartupCommand::Execute(sr::Object*)
{
    // An ordinary line: the start-up is no failure.
    GameCore::Log("Landlord start-up", kCommandTag);
    const sr::Ref<LandlordValueObject> value = sr::New<LandlordValueObject>();
    value->Value = LandlordValueObject::kStartupValue;
    RegisterObject(value.Get(), value->GetName());
}

void HandStartCommand::Execute(sr::Object* argument)
{
    const std::optional<HandStartInfo> record = Argument<HandStartInfo>(argument, "Hand start");
    if (!record)
        return;
    CardLogic& logic = CardLogic::get_Instance();
    logic.ResetMultiplier(logic.RuleWord);
    std::copy_n(record->ChairChoices, kChairs, logic.Multiplier.ShowOnPlayFlags);
    NotifyCenter::Post(Notice::HandStartRelay, argument);
    for (const std::string_view name : {Notice::ClearHands, Notice::HandStartNotice, Notice::HideBottomCards,
                                        Notice::HideLandlordBadges, Notice::MultiplierRefresh0, Notice::HandStartTableNotice,
                                        Notice::HideCardCounters})
        NotifyCenter::Post(name);
}

void DealCommand::Execute(sr::Object* argument)
{
    const std::optional<DealInfo> record = Argument<DealInfo>(argument, "Deal");
    if (!record)
        return;
    CardLogic& logic = CardLogic::get_Instance();
    const sr::Ref<GameController> controller = GameController::Instance();
    const std::span<const uint8_t> dealt(record->Cards);
    for (size_t chair = 0; chair < kChairs; ++chair)
    {
        const sr::Ref<GameCore::IUserInfo> player = controller->GetPlayer(int32_t(chair));
        logic.PlayerNames[chair] = player ? GameCore::Utf8(controller->GetNameByUserId(player->get_UserId()).Get()) : std::string();
        // Chair i's cards start at i times its own count; what would pass the dealt bytes is cut.
        const size_t from = std::min(chair * record->ChairCounts[chair], kDealtBytes);
        int32_t count = record->ChairCounts[chair];
        if (from + size_t(count) > kDealtBytes)
        {
            GameCore::LogWithStack("Deal: chair " + std::to_string(chair) + "'s " + std::to_string(count) +
                                       " cards pass the dealt bytes",
                                   kCommandTag);
            count = int32_t(kDealtBytes - from);
        }
        logic.FillHand(chair, dealt.subspan(from), count, "Deal");
    }
}

void AllHandsCommand::Execute(sr::Object* argument)
{
    const std::optional<AllHandsInfo> record = Argument<AllHandsInfo>(argument, "All hands");
    if (!record)
        return;
    RegisterChildPanel(CardLogic::get_Instance().TableRoot.Get(), kAllHandsChild, "All hands");
    NotifyCenter::Post(Notice::AllHandsNotice);
    NotifyCenter::Post(Notice::RevealAllHands, RecordNotice::Of(*record).Get());
}

void IdleSceneCommand::Execute(sr::Object* argument)
{
    const std::optional<LandlordScene0> record = Argument<LandlordScene0>(argument, "Idle scene");
    if (!record)
        return;
    CardLogic& logic = CardLogic::get_Instance();
    logic.RuleByte1 = record->ReadySeconds;
    logic.RuleByte2 = record->CallSeconds;
    logic.DecisionSeconds = record->RuleB;
    logic.RuleWord = record->RuleC;
    logic.TurnSeconds = record->RuleA;
    logic.ResetMultiplier(logic.RuleWord);
    logic.CardTypeMask = uint64_t(record->CardTypeMask);
    const sr::Ref<ChairFlagsHolder> flags = sr::New<ChairFlagsHolder>();
    std::copy_n(record->ChairRules, kChairs, flags->Flags.begin());
    RegisterObject(flags.Get(), flags->GetName());
    NotifyCenter::Post(Notice::IdleSceneRelay, flags.Get());
}

void TableStartCommand::Execute(sr::Object*)
{
    CardLogic& logic = CardLogic::get_Instance();
    logic.RegisterDirectHandlers();
    logic.RoomOptionFlag = int32_t(GameController::Instance()->GetRoomOptionWord() & kRoomOptionBit);
    NotifyCenter::Post(Notice::RoomOptionsDirect);
    NotifyCenter::Post(Notice::SecondSetupDirect);
    GameController::Instance()->OnTableReady();
    NotifyCenter::Post(Notice::TableStarted);
}

const std::array<const char*, 10>& TableSetupCommand::FirstPanels()
{
    static const std::array<const char*, 10> names = {"CardAreaPanel",    "PlayControlPanel", "TurnClockPanel",
                                                      "SeatInfoPanel",    "ResultPanel",      "LandlordBadgePanel",
                                                      "BottomCardsPanel", "CardCounterPanel", "MultiplierPanel",
                                                      "ShowHandPanel"};
    return names;
}

const std::array<const char*, 13>& TableSetupCommand::FurtherPanels()
{
    static const std::array<const char*, 13> names = {"TableInfoBar",      "PlayerStatusPanel", "TableClockPanel",  "LandlordTablePanel",
                                                       "LandlordCallPanel", "AutoPlayPanel",     "LeaveConfirmPanel", "SeatFiguresPanel",
                                                       "HandEffectPanel",   "ReadyChoicePanel",  "MusicBackgroundPanel", "RoomInfoBar",
                                                       "RoomSummaryPanel"};
    return names;
}

void TableSetupCommand::Execute(sr::Object*)
{
    sr::New<LandlordStartupCommand>()->Execute(nullptr);
    CardLogic& logic = CardLogic::get_Instance();
    logic.SetUpFlag = 0;
    logic.TableRoot = LoadRoot(kTablePrefab, "Table set-up");
    if (!logic.TableRoot)
        return;
    for (const char* child : FirstPanels())
        if (!RegisterChildPanel(logic.TableRoot.Get(), child, "Table set-up"))
            return;
    for (const char* child : FurtherPanels())
        if (!RegisterChildPanel(logic.TableRoot.Get(), child, "Table set-up"))
            return;
    NotifyCenter::Post(Notice::RefreshSeats);
    NotifyCenter::Post(Notice::TableBuilt);
}

const std::array<const char*, 3>& SideSetupCommand::Panels()
{
    static const std::array<const char*, 3> names = {"SideMenuPanel", "ChatPanel", "SettingsPanel"};
    return names;
}

void SideSetupCommand::Execute(sr::Object*)
{
    CardLogic& logic = CardLogic::get_Instance();
    logic.SideRoot = LoadRoot(kSidePrefab, "Side set-up");
    if (!logic.SideRoot)
        return;
    for (const char* child : Panels())
        if (!RegisterChildPanel(logic.SideRoot.Get(), child, "Side set-up"))
            return;
}
} // namespace Landlord
