/*
 * Drives the gem table's small panels by tying scene controls to methods that send requests, turn
 * pages, set volumes or leave the table. In the administration panel, typed text goes through
 * ParseTyped and, if it is a number in range, out through GameController. Answers come back as
 * events that rewrite the value or replace the pooled rows. Its controls are bound once, while its
 * event listeners are added on enable and removed on disable. The help pages keep one page number,
 * from which the sprite, the number shown and the button states are all derived.
 */
#include "Game/Games/GemBoard/GemPanels.h"

#include <algorithm>
#include <limits>

#include "Game/Core/Common/EnumDisplayTexts.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/GemBoard/GameController.h"
#include "Game/Games/GemBoard/GemAssets.h"
#include "Game/Games/GemBoard/GemEvents.h"
#include "Game/Games/GemBoard/GemGrid.h"
#include "Game/Games/GemBoard/GemViewUtil.h"
#include "Game/Games/GemBoard/PlayerListData.h"
#include "Game/Hall/Services/EnumTextCache.h"
#include "Game/Hall/Services/HallServices.h"

namespace GemBoard
{
namespace
{
constexpr const char* kPanelsTag = "GemPanels";
constexpr float kPanelTipSeconds = 3.0f;
constexpr const char* kPositionTip = "Type a position first";
constexpr const char* kValueTip = "Type a value first";
constexpr const char* kValueDigitsTip = "The value takes digits only";
constexpr const char* kIdTip = "Type an id first";
constexpr const char* kRecordValueTip = "Type the record's value first";
constexpr const char* kNumberTip = "Type a number first";
constexpr const char* kNumberDigitsTip = "Numbers take digits only";
constexpr const char* kFlagOnText = "On";
constexpr const char* kFlagOffText = "Off";

// The string is autoreleased, so the raw pointer is for immediate use; code that keeps the text
// must hold it in a Ref.
sr::String* Utf16(const std::string& text) { return sr::Autorelease(sr::String::FromUtf8(text)); }
void Tip(const char* text) { GameHall::TipPanel::ShowFor(Utf16(text), kPanelTipSeconds); }
// A missing input field reads as empty text, so the user gets the same tip as for a field left
// blank.
std::string Typed(KolviEngine::UI::InputField* input) { return input ? GameCore::Utf8(input->get_text().Get()) : std::string(); }
} // namespace

// Writes value only when it returns Number; for the other results the caller's variable keeps what
// it had. Spaces, a plus sign and a decimal point are all NotNumeric, while leading zeros and "-0"
// are accepted.
TypedNumber ParseTyped(const std::string& text, int64_t least, int64_t most, int64_t& value)
{
    if (text.empty())
        return TypedNumber::Empty;
    const bool negative = text[0] == '-';
    const size_t first = negative ? 1 : 0;
    // A lone minus has no digits after it and is refused here; without the size test all_of would
    // accept the empty rest and the result would be 0.
    if (first == text.size() || !std::all_of(text.begin() + ptrdiff_t(first), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return TypedNumber::NotNumeric;
    // Accumulated towards the negative end, which holds one more value.
    int64_t n = 0;
    for (size_t i = first; i < text.size(); ++i)
    {
        const int digit = text[i] - '0';
        // Tested before the multiplication, because signed overflow is undefined. With n at
        // -922337203685477580, a digit 8 gives a limit of the same number and passes, ending
        // exactly at the int64 minimum. A digit 9 gives a limit ending in 579, which n is below,
        // so it is refused.
        if (n < (std::numeric_limits<int64_t>::min() + digit) / 10)
            return TypedNumber::OutOfRange;
        n = n * 10 - digit;
    }
    // 9223372036854775808 typed without a minus gets this far, but it has no positive int64
    // counterpart, so negating it below would overflow.
    if (!negative && n == std::numeric_limits<int64_t>::min())
        return TypedNumber::OutOfRange;
    const int64_t parsed = negative ? n : -n;
    // The caller's own range comes last: "256" with limits 0 and 255 parses well and is still
    // OutOfRange.
    if (parsed < least || parsed > most)
        return TypedNumber::OutOfRange;
    value = parsed;
    return TypedNumber::Number;
}

KV_REFLECT(AdminPanel, "Kolvi.Game.GemBoard", "AdminPanel", GameCore::kGameAssembly)
{
    KV_F(closeButton);
    KV_F(valueText);
    KV_F(valueButton);
    KV_F(valueInput);
    KV_F(setupButton);
    KV_F(positionInput);
    KV_F(kindDropdown);
    KV_F(countDropdown);
    KV_F(idInput);
    KV_F(flagToggle);
    KV_F(valueInput2);
    KV_F(numberInput);
    KV_F(refreshButton);
    KV_F(playerRowParent);
    KV_F(playerRowPrefab);
    KV_F(recordRowParent);
    KV_F(recordRowPrefab);
    KV_F(kind);
    KV_F(count);
    KV_F(position);
    // The two row vectors hold references to pooled rows, so they are given to Trace for the
    // collector to reach those rows through the panel.
    b.Trace(&AdminPanel::playerRows);
    b.Trace(&AdminPanel::recordRows);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(SendSetup);
    KV_M(SendValue);
    KV_M(SendRecord);
    KV_M(SendNumber);
    KV_M(Close);
    KV_M(Refresh);
}

KV_REFLECT(HelpPages, "Kolvi.Game.GemBoard", "HelpPages", GameCore::kGameAssembly)
{
    KV_F(firstPage);
    KV_F(pageText);
    KV_F(pageImage);
    KV_F(nextButton);
    KV_F(previousButton);
    KV_F(pageSprites);
    KV_F(page);
    KV_M(Start);
    KV_M(OnEnable);
    KV_M(Next);
    KV_M(Previous);
    KV_M(Close);
}

KV_REFLECT(SettingsPanel, "Kolvi.Game.GemBoard", "SettingsPanel", GameCore::kGameAssembly)
{
    KV_F(musicToggle);
    KV_F(effectToggle);
    KV_F(closeButton);
    KV_M(Start);
    KV_M(Close);
}

KV_REFLECT(ExitButton, "Kolvi.Game.GemBoard", "ExitButton", GameCore::kGameAssembly)
{
    KV_M(Start);
    KV_M(Leave);
}

// The one list of events and handlers, used for both adding and removing. An event added here is
// registered and unregistered alike, so the two sides cannot drift apart.
template<class Visit>
void AdminPanel::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(GemEventId::AdminValue, EventCallback::Bind<&AdminPanel::OnAdminValue>(this));
    visit(GemEventId::PlayerListReady, EventCallback::Bind<&AdminPanel::OnPlayerList>(this));
    visit(GemEventId::AdminRecords, EventCallback::Bind<&AdminPanel::OnAdminRecords>(this));
}

// The listeners are in place before Refresh sends its queries, so that the answers find someone to
// receive them.
void AdminPanel::OnEnable()
{
    Bind();
    AddListeners();
    Refresh();
}

void AdminPanel::OnDisable() { RemoveListeners(); }

void AdminPanel::Bind()
{
    // OnEnable calls this each time, and a second pass would add every action again, so that one
    // press would send twice.
    if (m_Bound)
        return;
    m_Bound = true;
    if (kindDropdown)
    {
        const sr::Ref<sr::List<sr::Ref<sr::String>>> texts = sr::New<sr::List<sr::Ref<sr::String>>>();
        // The option at index 0 is kind 2, and OnKindSelected adds the same kFirstKind back. The
        // order and the first kind must stay the same in both places.
        for (int32_t gem = kFirstKind; gem <= kLastKind; ++gem)
            texts->Add(GameHall::EnumTextCache::GetText(sr::BoxValue(GameCore::GemKind(gem)).Get()));
        kindDropdown->ClearOptions();
        kindDropdown->AddOptions(texts);
        kindDropdown->get_onValueChanged()->AddListener(KolviEngine::EngineAction<int32_t>::Bind<&AdminPanel::OnKindSelected>(this));
    }
    if (countDropdown)
    {
        const sr::Ref<sr::List<sr::Ref<sr::String>>> texts = sr::New<sr::List<sr::Ref<sr::String>>>();
        // Five choices, 4 to 8, again with the index counted from zero and turned back into a
        // count in OnCountSelected.
        for (int32_t i = 0; i < kCountChoices; ++i)
            texts->Add(sr::Ref<sr::String>(Utf16(std::to_string(kFirstCount + i))));
        countDropdown->ClearOptions();
        countDropdown->AddOptions(texts);
        countDropdown->get_onValueChanged()->AddListener(KolviEngine::EngineAction<int32_t>::Bind<&AdminPanel::OnCountSelected>(this));
    }
    if (positionInput)
        positionInput->get_onEndEdit()->AddListener(KolviEngine::EngineAction<sr::Ref<sr::String>>::Bind<&AdminPanel::OnPositionEdited>(this));
    BindButton<&AdminPanel::Close>(closeButton.Get(), this);
    BindButton<&AdminPanel::SendValue>(valueButton.Get(), this);
    BindButton<&AdminPanel::SendSetup>(setupButton.Get(), this);
    BindButton<&AdminPanel::Refresh>(refreshButton.Get(), this);
}

void AdminPanel::AddListeners()
{
    // The flag keeps adding and removing in pairs: repeated calls to either one do nothing until
    // the other has run.
    if (m_Listening)
        return;
    m_Listening = true;
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void AdminPanel::RemoveListeners()
{
    if (!m_Listening)
        return;
    m_Listening = false;
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void AdminPanel::Refresh()
{
    GameController::get_Instance()->SendAdminValueQuery();
    GameController::get_Instance()->SendPlayerListRequest();
    // The button stays off until OnPlayerList turns it on again, so it cannot be pressed again
    // while the list is awaited.
    SetControlInteractable(refreshButton.Get(), false);
}

void AdminPanel::OnPositionEdited(sr::Ref<sr::String> text)
{
    int64_t value = 0;
    // The position travels as one byte.
    switch (ParseTyped(GameCore::Utf8(text.Get()), 0, 255, value))
    {
    // Only a number from 0 to 255 replaces the position. Empty text and bad text leave the last
    // accepted one, or the initial -1, in place.
    case TypedNumber::Empty: return;
    case TypedNumber::Number: position = int32_t(value); return;
    default: GameCore::Log("No position: " + GameCore::Utf8(text.Get()), kPanelsTag);
    }
}

void AdminPanel::OnKindSelected(int32_t index)
{
    // The last valid index is kLastKind - kFirstKind itself, hence the greater-than. Index 3, for
    // example, becomes kind 5.
    if (index < 0 || index > kLastKind - kFirstKind)
    {
        GameCore::Log("No gem at choice " + std::to_string(index), kPanelsTag);
        return;
    }
    kind = index + kFirstKind;
    GameCore::Log("Setup kind " + GameHall::EnumTextCache::GetText(sr::BoxValue(GameCore::GemKind(kind)).Get())->ToUtf8(), kPanelsTag);
}

void AdminPanel::OnCountSelected(int32_t index)
{
    if (index < 0 || index >= kCountChoices)
    {
        GameCore::Log("No count at choice " + std::to_string(index), kPanelsTag);
        return;
    }
    count = index + kFirstCount;
}

void AdminPanel::SendSetup()
{
    // A negative position is the initial -1, meaning none was accepted yet. Past this test it lies
    // within 0 to 255, so the cast to one byte loses nothing.
    if (position < 0)
    {
        Tip(kPositionTip);
        return;
    }
    GameController::get_Instance()->SendAdminSetup(uint8_t(position), uint8_t(kind), uint8_t(count));
}

void AdminPanel::SendValue()
{
    int64_t value = 0;
    const std::string text = Typed(valueInput.Get());
    // The limits are those of int64 itself, so OutOfRange here means more digits than the type can
    // hold. That case goes to the log, while the other two failures give a tip.
    switch (ParseTyped(text, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), value))
    {
    case TypedNumber::Empty: Tip(kValueTip); return;
    case TypedNumber::Number: GameController::get_Instance()->SendAdminValue(value); return;
    case TypedNumber::OutOfRange: GameCore::Log("The value does not parse: " + text, kPanelsTag); return;
    case TypedNumber::NotNumeric: Tip(kValueDigitsTip); return;
    }
}

void AdminPanel::SendRecord()
{
    const std::string id = Typed(idInput.Get());
    const std::string value = Typed(valueInput2.Get());
    const std::string number = Typed(numberInput.Get());
    // The fields are checked in the order id, value, number, and the first empty one decides the
    // tip, so the user is sent to one field at a time.
    for (const auto& [text, tip] : {std::pair{&id, kIdTip}, std::pair{&value, kRecordValueTip}, std::pair{&number, kNumberTip}})
        if (text->empty())
        {
            Tip(tip);
            return;
        }
    int64_t idValue = 0, recordValue = 0, numberValue = 0;
    // All three must parse before anything goes out, so a half-valid record is not sent. The id
    // and the number are limited to int32, which makes the casts below exact; a number too large
    // gets the same tip as letters.
    if (ParseTyped(id, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), idValue) != TypedNumber::Number ||
        ParseTyped(value, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), recordValue) != TypedNumber::Number ||
        ParseTyped(number, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), numberValue) != TypedNumber::Number)
    {
        Tip(kNumberDigitsTip);
        return;
    }
    // Without a toggle in the scene the flag counts as off.
    const bool flag = flagToggle && flagToggle->get_isOn();
    GameController::get_Instance()->SendAdminRecord(int32_t(idValue), uint8_t(flag ? 1 : 0), recordValue, int32_t(numberValue));
}

void AdminPanel::SendNumber()
{
    // The number is what goes out, so it is the number that must be typed.
    int64_t value = 0;
    // Unlike SendValue, a number outside int32 is answered with the digits tip here, through the
    // default case.
    switch (ParseTyped(Typed(numberInput.Get()), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max(), value))
    {
    case TypedNumber::Empty: Tip(kNumberTip); return;
    case TypedNumber::Number: GameController::get_Instance()->SendAdminNumber(int32_t(value)); return;
    default: Tip(kNumberDigitsTip); return;
    }
}

void AdminPanel::Close() { get_gameObject()->SetActive(false); }

void AdminPanel::OnAdminValue(sr::Ref<GameCore::GameEvent> event)
{
    // The cast gives null for an event of another type, which is then ignored. A matching one also
    // overwrites the input field, so text typed there but not yet sent is replaced by the server's
    // value.
    const auto* value = sr::As<AdminValueEvent>(event.Get());
    if (!value)
        return;
    ShowNumber(valueText.Get(), value->Value.value);
    if (valueInput)
        valueInput->set_text(Utf16(std::to_string(value->Value.value)));
}

// Pairs names[i] with texts[i] to fill the row's child labels. The array references fix the size
// at four, so a list of another length does not compile. Returns null when the pool gives no row;
// a missing label is only logged and the row is still shown.
sr::Ref<KolviEngine::Transform> AdminPanel::SpawnRow(KolviEngine::GameObject* prefab, KolviEngine::Transform* parent,
                                                     const char* const (&names)[4], const std::string (&texts)[4])
{
    const sr::Ref<KolviEngine::Transform> row = SpawnFromPool(prefab, parent, kPanelsTag);
    if (!row)
        return nullptr;
    for (size_t i = 0; i < 4; ++i)
    {
        const sr::Ref<KolviEngine::Transform> child = row->Find(Utf16(names[i]));
        const sr::Ref<KolviEngine::UI::Text> label = child ? child->GetComponent<KolviEngine::UI::Text>() : nullptr;
        if (label)
            label->set_text(Utf16(texts[i]));
        else
            GameCore::Log(std::string("The row has no label ") + names[i], kPanelsTag);
    }
    // The row is shown only after its labels are written, so a reused row does not appear with the
    // texts of its last use.
    row->get_gameObject()->SetActive(true);
    row->set_localScale(KolviEngine::Vector3(1, 1, 1));
    return row;
}

void AdminPanel::OnPlayerList(sr::Ref<GameCore::GameEvent> event)
{
    // The event serves only as a signal; the entries themselves are read from PlayerListData.
    if (!sr::As<PlayerListReadyEvent>(event.Get()))
        return;
    // The old rows go back to the pool and the vector is emptied before new rows are taken.
    // Keeping them in the vector would return the same rows again at the next list.
    for (const sr::Ref<KolviEngine::Transform>& row : playerRows)
        DespawnToPool(row.Get(), kPanelsTag);
    playerRows.clear();
    for (const PlayerEntry& entry : PlayerListData::get_Instance().Entries)
    {
        // The order must match kLabelNames: id, name, flag, amount.
        const std::string texts[4] = {std::to_string(entry.id), sr::String::New(entry.name)->ToUtf8(), std::to_string(entry.entryFlag),
                                      std::to_string(entry.amount)};
        if (const sr::Ref<KolviEngine::Transform> row = SpawnRow(playerRowPrefab.Get(), playerRowParent.Get(), kLabelNames, texts))
            playerRows.push_back(row);
    }
    // Reached for an empty list as well, so the button that Refresh turned off comes back either
    // way.
    SetControlInteractable(refreshButton.Get(), true);
}

void AdminPanel::OnAdminRecords(sr::Ref<GameCore::GameEvent> event)
{
    const auto* records = sr::As<AdminRecordsEvent>(event.Get());
    if (!records)
        return;
    for (const sr::Ref<KolviEngine::Transform>& row : recordRows)
        DespawnToPool(row.Get(), kPanelsTag);
    recordRows.clear();
    // Here the records travel in the event itself, so each event replaces all the rows shown
    // before.
    for (const AdminRecord& record : records->records)
    {
        // The order follows kRecordLabelNames, where the flag comes second. Only a flag of exactly
        // 1 reads as on; any other value shows as off.
        const std::string texts[4] = {std::to_string(record.id), record.flag == 1 ? kFlagOnText : kFlagOffText,
                                      std::to_string(record.value), std::to_string(record.number)};
        if (const sr::Ref<KolviEngine::Transform> row = SpawnRow(recordRowPrefab.Get(), recordRowParent.Get(), kRecordLabelNames, texts))
            recordRows.push_back(row);
    }
}

void HelpPages::Start()
{
    BindButton<&HelpPages::Next>(nextButton.Get(), this);
    BindButton<&HelpPages::Previous>(previousButton.Get(), this);
}

// Run on every enable, so the help opens at page 1 whatever page it was closed on. Page 1 is a
// scene object of its own, which is why the image is hidden here.
void HelpPages::Reset()
{
    page = 1;
    ShowNumber(pageText.Get(), page);
    if (firstPage)
        firstPage->SetActive(true);
    if (pageImage)
        pageImage->get_gameObject()->SetActive(false);
    UpdateButtons();
}

void HelpPages::ShowPageSprite()
{
    // Page 1 has no sprite, so page 2 uses index 0 and page 5 index 3; the list needs four
    // sprites.
    const int32_t index = page - 2;
    if (!pageImage)
        return;
    // A list that is too short or an empty entry is logged, and the image is left as it was.
    if (index < 0 || index >= pageSprites->Count() || !(*pageSprites)[index])
    {
        GameCore::Log("No help sprite for page " + std::to_string(page), kPanelsTag);
        return;
    }
    pageImage->set_sprite((*pageSprites)[index].Get());
    // The native size is taken from the current sprite, so this has to follow set_sprite.
    pageImage->SetNativeSize();
    pageImage->get_gameObject()->SetActive(true);
}

void HelpPages::Next()
{
    // The click sounds even when the page cannot change; the limit is tested after it, so page
    // stays within 1 to 5 whatever state the button is in.
    GemAssets::PlayClick();
    if (page >= kPageCount)
        return;
    ++page;
    if (firstPage)
        firstPage->SetActive(false);
    // Reads the page number, so it must come after the increment.
    ShowPageSprite();
    UpdateButtons();
    ShowNumber(pageText.Get(), page);
}

void HelpPages::Previous()
{
    GemAssets::PlayClick();
    if (page <= 1)
        return;
    --page;
    // Going back from page 3 only swaps the sprite. Going back from page 2 hides the image and
    // brings the first page's own object back.
    if (page >= 2)
        ShowPageSprite();
    else
    {
        if (pageImage)
            pageImage->get_gameObject()->SetActive(false);
        if (firstPage)
            firstPage->SetActive(true);
    }
    UpdateButtons();
    ShowNumber(pageText.Get(), page);
}

void HelpPages::UpdateButtons()
{
    // Previous is off on page 1 and next is off on page 5; between them both are on.
    SetControlInteractable(previousButton.Get(), page != 1);
    SetControlInteractable(nextButton.Get(), page != kPageCount);
}

void HelpPages::Close() { get_gameObject()->SetActive(false); }

void SettingsPanel::Start()
{
    if (musicToggle)
        musicToggle->m_OnValueChanged->AddListener(KolviEngine::EngineAction<bool>::Bind<&SettingsPanel::SetMusic>(this));
    if (effectToggle)
        effectToggle->m_OnValueChanged->AddListener(KolviEngine::EngineAction<bool>::Bind<&SettingsPanel::SetEffects>(this));
    BindButton<&SettingsPanel::Close>(closeButton.Get(), this);
}

// Off is volume 0 and on is full volume; a level set in between elsewhere is not remembered.
void SettingsPanel::SetMusic(bool on) { GameCore::GameSoundManager::SetInstanceMusicVolume(on ? 1.0f : 0.0f); }

void SettingsPanel::SetEffects(bool on) { GameCore::GameSoundManager::SetInstanceEffectVolume(on ? 1.0f : 0.0f); }

void SettingsPanel::Close() { get_gameObject()->SetActive(false); }

void ExitButton::Start()
{
    // The button is looked up on this component's own object, so there is no field to set in the
    // scene. Without one the object does nothing when pressed, and a line is logged.
    if (const sr::Ref<KolviEngine::UI::Button> button = GetComponent<KolviEngine::UI::Button>())
        BindButton<&ExitButton::Leave>(button.Get(), this);
    else
        GameCore::Log("The exit button has no button", kPanelsTag);
}

void ExitButton::Leave() { LeaveTable(); }
} // namespace GemBoard
