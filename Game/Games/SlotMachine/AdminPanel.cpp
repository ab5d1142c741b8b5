/*
 * Turns text fields and toggles into requests to the server and draws its answers as rows of text.
 * Each typed field is parsed into a member as it is edited, and a send method passes the members'
 * current values to GameController. Answers arrive as slot events while the panel is enabled: they
 * are stored in Records or Players first, and the rebuild methods then draw the rows from those
 * stores alone. Awake must have the row templates in place before the first rebuild.
 */
#include "Game/Games/SlotMachine/AdminPanel.h"

#include <charconv>
#include <iterator>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/SlotMachine/GameController.h"
#include "Game/Games/SlotMachine/SlotEvents.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Host/ScriptRuntime/Core/Exception.h"

namespace SlotMachine
{
namespace
{
constexpr const char* kAdminOwner = "AdminPanel";

// The whole text as a decimal number; anything else is the platform's format failure.
template<class Number>
Number ParseDecimal(sr::String* text)
{
    // from_chars takes a leading minus but no plus sign and no leading space. The end check
    // refuses trailing text, so "4x" parses 4, stops at the x and fails; a value outside Number's
    // range comes back as an error and fails the same way.
    const std::string digits = GameCore::Utf8(text);
    Number number{};
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size())
        sr::Throw<sr::FormatException>("Input string was not in a correct format.");
    return number;
}

std::string Utf8Of(const std::u16string& text)
{
    return sr::Autorelease(sr::String::New(text))->ToUtf8();
}
} // namespace

KV_REFLECT(AdminPanel, "Kolvi.Game.SlotMachine", "AdminPanel", GameCore::kGameAssembly)
{
    KV_F(IdInput);
    KV_F(RecordValueInput);
    KV_F(NumberInput);
    KV_F(FlagInput);
    KV_F(PlayerRows);
    KV_F(RecordRows);
    KV_F(PlayerRowTemplate);
    KV_F(RecordRowTemplate);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(OnIdEdited);
    KV_M(OnNumberEdited);
    KV_M(OnValueEdited);
    KV_M(FlagOn);
    KV_M(FlagOff);
    KV_M(SendAdminRecord);
    KV_M(SendAdminNumber);
    KV_M(RequestPlayerList);
    KV_M(ShowBody);
    KV_M(HideBody);
    KV_M(OnPlayerEntryUpdate);
    KV_M(OnAdminRecords);
    KV_M(OnPlayerListReady);
    KV_M(RebuildRecords);
    KV_M(RebuildPlayers);
}

// The one list of event keys and handlers, walked by both OnEnable and OnDisable, so what is added
// is also what is removed. A new event needs its line here only.
template<class Visit>
void AdminPanel::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(SlotEventId::PlayerEntryUpdate, EventCallback::Bind<&AdminPanel::OnPlayerEntryUpdate>(this));
    visit(SlotEventId::AdminRecords, EventCallback::Bind<&AdminPanel::OnAdminRecords>(this));
    visit(SlotEventId::PlayerListReady, EventCallback::Bind<&AdminPanel::OnPlayerListReady>(this));
}

void AdminPanel::Awake()
{
    s_Instance = this;
    // A template that is already assigned is kept; the search by name runs only for a missing one
    // whose row parent is set.
    if (PlayerRows && !PlayerRowTemplate)
        PlayerRowTemplate = GameCore::FindChildObjectLogged(PlayerRows.Get(), kPlayerRowName, kAdminOwner);
    if (RecordRows && !RecordRowTemplate)
        RecordRowTemplate = GameCore::FindChildObjectLogged(RecordRows.Get(), kRecordRowName, kAdminOwner);
}

void AdminPanel::OnDestroy()
{
    // Another panel may have taken the slot in its own Awake; only the panel that still holds it
    // may empty it.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void AdminPanel::OnEnable()
{
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void AdminPanel::OnDisable()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

// The parse throws before the assignment, so a refused text leaves the last good value in place.
// The two methods below work the same way.
void AdminPanel::OnIdEdited(sr::String* text) { IdInput = ParseDecimal<int32_t>(text); }

void AdminPanel::OnNumberEdited(sr::String* text) { NumberInput = ParseDecimal<int32_t>(text); }

void AdminPanel::OnValueEdited(sr::String* text) { RecordValueInput = ParseDecimal<int64_t>(text); }

// Only a toggle reporting on counts. A toggle going off changes nothing, so FlagInput stays 255
// until FlagOn or FlagOff is first called with true.
void AdminPanel::FlagOn(bool on)
{
    if (on)
        FlagInput = 1;
}

void AdminPanel::FlagOff(bool on)
{
    if (on)
        FlagInput = 0;
}

void AdminPanel::SendAdminRecord()
{
    // The braces fill the record in its field order: flag, number, value, id. The rows show
    // another order, so the two must not be mixed up.
    GameController::get_Instance()->SendAdminRecord(AdminRecord{FlagInput, NumberInput, RecordValueInput, IdInput});
}

// What goes out is the typed id; NumberInput travels only inside a record.
void AdminPanel::SendAdminNumber() { GameController::get_Instance()->SendAdminNumber(IdInput); }

void AdminPanel::RequestPlayerList() { GameController::get_Instance()->SendPlayerListRequest(); }

void AdminPanel::ShowBody()
{
    GameCore::SetActiveIfDifferent(GameCore::FindChildObjectLogged(get_transform().Get(), kBodyName, kAdminOwner).Get(), true);
}

void AdminPanel::HideBody()
{
    GameCore::SetActiveIfDifferent(GameCore::FindChildObjectLogged(get_transform().Get(), kBodyName, kAdminOwner).Get(), false);
}

void AdminPanel::OnPlayerEntryUpdate(sr::Ref<GameCore::GameEvent> event)
{
    const PlayerEntryUpdateRecord& update = GameCore::ExpectEvent<PlayerEntryUpdateEvent>(event).Value;
    // The clearing comes before the push, so the marked entry becomes the first of the new list.
    // Nothing is drawn here; the rows wait for OnPlayerListReady.
    if (update.reset == 1)
        Players.clear();
    Players.push_back(update.entry);
}

void AdminPanel::OnAdminRecords(sr::Ref<GameCore::GameEvent> event)
{
    const AdminRecordListRecord& list = GameCore::ExpectEvent<AdminRecordsEvent>(event).Value;
    GameCore::LogWithStack("Slot administration records received", kAdminOwner);
    // The whole array is copied, empty records included, so a shorter list leaves no older record
    // behind it.
    std::copy(std::begin(list.records), std::end(list.records), std::begin(Records));
    RebuildRecords();
}

void AdminPanel::OnPlayerListReady(sr::Ref<GameCore::GameEvent> event)
{
    GameCore::ExpectEvent<PlayerListReadyEvent>(event);
    RebuildRecords();
    RebuildPlayers();
}

void AdminPanel::RebuildRecords()
{
    GameCore::ClearRows(RecordRows.Get(), RecordRowTemplate.Get());
    for (const AdminRecord& record : Records)
    {
        // This ends the list and does not skip a gap: with ids 11, 12, 0, 14 two rows are drawn
        // and 14 is not.
        if (record.id == 0)
            break;
        // The texts must follow the order of kRecordTexts: Id, Flag, Value, Number. Any flag other
        // than 0 reads as on.
        const std::string texts[] = {std::to_string(record.id), record.flag != 0 ? kFlagOnText : kFlagOffText,
                                     std::to_string(record.value), std::to_string(record.number)};
        GameCore::AddTextRow(RecordRowTemplate.Get(), RecordRows.Get(), kRecordTexts, texts, kAdminOwner);
    }
}

void AdminPanel::RebuildPlayers()
{
    // Only the rows are cleared, not Players, so a later entry without the reset mark still joins
    // the entries drawn here.
    GameCore::ClearRows(PlayerRows.Get(), PlayerRowTemplate.Get());
    for (const PlayerEntryRecord& entry : Players)
    {
        const std::string texts[] = {std::to_string(entry.id), Utf8Of(GamePlatform::MessageSerializer::BytesToString(entry.name)),
                                     std::to_string(entry.amount)};
        GameCore::AddTextRow(PlayerRowTemplate.Get(), PlayerRows.Get(), kPlayerTexts, texts, kAdminOwner);
    }
}
} // namespace SlotMachine
