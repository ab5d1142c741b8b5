/*
 * Turns a touch on an area into one bet of the selected chip, and a bet answer into changes on the
 * table's views. A press only sends its request; amounts and chips change when an answer passes
 * TakeAnswer, which hands it to OnPlaceBet for the texts and the own gold and then to AddChip for
 * the flying chip. The parts share TableData and find one another through TableView, so a view
 * that is not there is skipped. A view's Start has to run first, because it fills the child
 * references or binds the button that the rest relies on.
 */
#include "Game/Games/BankerAreas/BetViews.h"

#include <cstring>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/BankerAreas/GameController.h"
#include "Game/Games/BankerAreas/OwnInfo.h"
#include "Game/Games/BankerAreas/SmallViews.h"
#include "Game/Games/BankerAreas/TableData.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Services.h"
#include "UI/Controls/Button.h"

namespace BankerAreas
{
namespace
{
// Shows a positive value on the text and its parent; empties and hides them otherwise.
void ShowAmount(KolviEngine::UI::Text* text, int64_t value)
{
    // A text whose child was not found at start may be null here; its area then simply shows no
    // amount.
    if (!text)
        return;
    // The parent is switched rather than the text, so whatever else lies under "Area1/Own"
    // disappears together with its value.
    const sr::Ref<KolviEngine::Transform> parent = text->get_transform()->get_parent();
    GameCore::ShowText(text, value > 0 ? std::to_string(value) : std::string());
    if (parent)
        GameCore::SetActiveIfDifferent(parent->get_gameObject().Get(), value > 0);
}

std::string Indexed(const char* prefix, size_t index) { return prefix + std::to_string(index); }
} // namespace

KV_REFLECT(ChipHighlight, "Kolvi.Game.BankerAreas", "ChipHighlight", GameCore::kGameAssembly)
{
    KV_M(Start);
    b.Trace(&ChipHighlight::highlights);
}
KV_REFLECT(AreaBetButton, "Kolvi.Game.BankerAreas", "AreaBetButton", GameCore::kGameAssembly)
{
    KV_F(area);
    KV_F(marker);
    KV_M(Start);
    KV_M(OnTouch);
    KV_M(Press);
}
KV_REFLECT(ChipButton, "Kolvi.Game.BankerAreas", "ChipButton", GameCore::kGameAssembly)
{
    KV_F(index);
    KV_M(Start);
    KV_M(Press);
}
KV_REFLECT(AreaBetTexts, "Kolvi.Game.BankerAreas", "AreaBetTexts", GameCore::kGameAssembly)
{
    KV_M(Start);
    b.Trace(&AreaBetTexts::areaObject);
    b.Trace(&AreaBetTexts::ownText);
    b.Trace(&AreaBetTexts::totalText);
}
KV_REFLECT(ChipLayer, "Kolvi.Game.BankerAreas", "ChipLayer", GameCore::kGameAssembly)
{
    KV_F(chipParent);
    KV_M(Start);
    b.Trace(&ChipLayer::chipTemplates);
    b.Trace(&ChipLayer::areaSlots);
    b.Trace(&ChipLayer::flyTargets);
    b.Trace(&ChipLayer::otherStarts);
}

void ChipSelector::Select(int32_t index)
{
    // Checked before anything is stored, so a bad index leaves the earlier selection and its
    // highlight as they were.
    if (index < 0 || index >= int32_t(kChipCount))
    {
        GameCore::Log("Banker table: no chip " + std::to_string(index), kBankerLogTag);
        return;
    }
    // Stored before the view is looked up, so the selection counts even when no highlights are in
    // the scene.
    TableData::get_Instance().chipIndex = index;
    if (const sr::Ref<ChipHighlight> view = TableView<ChipHighlight>())
        view->ShowOnly(index);
}

void ChipHighlight::Start()
{
    for (size_t index = 0; index < kChipCount; ++index)
        highlights[index] = GameCore::FindChildObjectLogged(get_transform().Get(), Indexed("Highlight", index), "ChipHighlight");
}

void ChipHighlight::ShowOnly(int32_t index)
{
    // One pass lights the chosen highlight and puts out the others; an index that matches none,
    // such as -1, puts out all six.
    for (size_t j = 0; j < kChipCount; ++j)
        GameCore::SetActiveIfDifferent(highlights[j].Get(), int32_t(j) == index);
}

void ChipButton::Start() { GameCore::BindClick<&ChipButton::Press>(get_gameObject().Get(), this, "ChipButton"); }

void AreaBetButton::Start()
{
    marker = GameCore::FindChildObjectLogged(get_transform().Get(), "Marker", "AreaBetButton");
    if (const sr::Ref<KolviEngine::UI::Button> button = GetComponent<KolviEngine::UI::Button>())
        GameCore::BindButton<&AreaBetButton::Press>(button.Get(), this);
}

void AreaBetButton::OnTouch() { Bet(GameCore::IsPointerOverUi()); }

void AreaBetButton::Press() { Bet(false); }

void AreaBetButton::Bet(bool overUi)
{
    // Played before the checks, so a refused press clicks too.
    PlayTableEffect(ClipLoader::get_Instance().Load(kClickClip).Get());
    const TableData& data = TableData::get_Instance();
    // Bets go out only in phase 21. Outside it, or with the pointer over a panel, the press ends
    // without a message.
    if (data.phase != 21 || overUi)
        return;
    const int32_t own = OwnChair();
    if (own == data.bankerChair)
        return MessageView::Say(kBankerNoBet);
    // These checks guard the lines below: the chip values are optional and get dereferenced, the
    // chip index subscripts them, and the chair is narrowed to one byte, where 256 would turn into
    // 0 and -1 into 255.
    if (!data.chipValues || data.chipIndex < 0 || data.chipIndex >= int32_t(kChipCount) || own < 0 || own > 255)
    {
        GameCore::Log("Banker table: no chip values or no own chair, no bet sent", kBankerLogTag);
        return;
    }
    // Gold equal to the chip's value is enough: with a chip of 100000, 99999 is refused and 100000
    // bets.
    if (data.myGold < (*data.chipValues)[size_t(data.chipIndex)])
        return MessageView::Say(kNotEnoughGold);
    // The request carries the chip's index, not its amount, and the stored gold stays as it is
    // until an answer brings a new value.
    GameController::get_Instance()->SendBet(MakeBetRequest(uint8_t(own), area, data.chipIndex));
    GameCore::Replay(marker.Get());
}

int32_t BetDisplayModel::ChipKind(int64_t amount)
{
    // Only an exact amount matches: 1000 gives kind 1 and 250 gives -1. The fixed amounts are used
    // here, not the chip values held in the table data.
    for (size_t kind = 0; kind < kChipCount; ++kind)
        if (amount == kChipAmounts[kind])
            return int32_t(kind);
    return kNoChipKind;
}

bool BetDisplayModel::TakeAnswer(const PlaceBetRecord& record)
{
    const int32_t area = record.area;
    const int32_t chipIndex = record.chipIndex;
    const int32_t amount = record.chipAmount;
    // Everything is checked before the first write, so a dropped answer leaves no partial change.
    // The chip index is only held to its range and is not compared with the amount.
    if (area < 0 || area >= int32_t(kAreaCount) || chipIndex < 0 || chipIndex >= int32_t(kChipCount) || ChipKind(amount) == kNoChipKind)
    {
        GameCore::Log("Banker table: a bet answer for area " + std::to_string(area) + ", chip " + std::to_string(chipIndex) +
                          ", amount " + std::to_string(amount) + " is dropped",
                      kBankerLogTag);
        return false;
    }
    TableData& data = TableData::get_Instance();
    // Taken from any valid answer, whoever made the bet; the chair is first looked at in
    // OnPlaceBet.
    data.myGold = record.myGold;
    data.roundValue = record.roundValue;
    OnPlaceBet(record);
    return true;
}

void BetDisplayModel::OnPlaceBet(const PlaceBetRecord& record)
{
    // The record is not checked here. AddChip would refuse a bad area or amount, but the texts and
    // the gold would already have changed, so incoming answers should pass through TakeAnswer.
    lastRecord = record;
    TableData& data = TableData::get_Instance();
    // The record is packed: its arrays are copied out byte for byte.
    std::array<int64_t, kAreaCount + 1> sums{};
    // Five values of 8 bytes are copied, 40 in all: one sum per area, and at index 4 the sum over
    // the areas.
    std::memcpy(sums.data(), reinterpret_cast<const uint8_t*>(&record) + offsetof(PlaceBetRecord, areaSums), sizeof(sums));
    std::memcpy(shownRow.data(),
                reinterpret_cast<const uint8_t*>(&record) +
                    (data.areaRowToggle ? offsetof(PlaceBetRecord, areaValuesB) : offsetof(PlaceBetRecord, areaValuesA)),
                sizeof(shownRow));
    const bool isOwn = int32_t(record.chair) == OwnChair();
    if (const sr::Ref<AreaBetTexts> texts = TableView<AreaBetTexts>())
        texts->Update(sums, shownRow, isOwn);
    if (isOwn)
    {
        // The total comes from the record's last element and is not added up here: sums of 0, 500,
        // 0, 0, 500 give 500.
        data.ownBetSum = sums[kAreaCount];
        if (const sr::Ref<OwnInfoPanel> panel = TableView<OwnInfoPanel>())
            panel->ChangeGold(record.chipAmount, false);
    }
    AddChip(record.chipAmount, record.area, record.chair);
}

void BetDisplayModel::AddChip(int32_t amount, int32_t area, int32_t chair)
{
    // Checked again because AddChip can be called without TakeAnswer, and both values index the
    // layer's children.
    const int32_t kind = ChipKind(amount);
    if (kind == kNoChipKind || area < 0 || area >= int32_t(kAreaCount))
        return;
    lastKind = kind;
    lastArea = area;
    // Counted when the chip sets off, with or without a layer to show it. The maps create a
    // missing entry as 0, so the first chip gives 1.
    ++chipCounts[area][kind];
    if (const sr::Ref<ChipLayer> layer = TableView<ChipLayer>())
        layer->Fly(kind, area, chair);
}

void AreaBetTexts::Start()
{
    KolviEngine::Transform* own = get_transform().Get();
    for (size_t area = 0; area < kAreaCount; ++area)
    {
        const std::string name = Indexed("Area", area);
        areaObject[area] = GameCore::FindChildObjectLogged(own, name, "AreaBetTexts");
        ownText[area] = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, name + "/Own/Value", "AreaBetTexts");
        totalText[area] = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, name + "/Total/Value", "AreaBetTexts");
    }
}

void AreaBetTexts::Update(const std::array<int64_t, kAreaCount + 1>& areaSums, const std::array<int64_t, kAreaCount>& row, bool isOwn)
{
    // Clear hides the area objects, so they are shown again before their texts are filled.
    for (size_t area = 0; area < kAreaCount; ++area)
        GameCore::SetActiveIfDifferent(areaObject[area].Get(), true);
    // The sums matter only for an own answer; on another player's answer the own texts keep what
    // they show.
    if (isOwn)
        for (size_t area = 0; area < kAreaCount; ++area)
            ShowAmount(ownText[area].Get(), areaSums[area]);
    for (size_t area = 0; area < kAreaCount; ++area)
        ShowAmount(totalText[area].Get(), row[area]);
}

void AreaBetTexts::Clear()
{
    for (size_t area = 0; area < kAreaCount; ++area)
    {
        // Zero takes the hiding branch of ShowAmount, which empties the text as well.
        ShowAmount(ownText[area].Get(), 0);
        ShowAmount(totalText[area].Get(), 0);
        GameCore::SetActiveIfDifferent(areaObject[area].Get(), false);
    }
}

void ChipLayer::Start()
{
    KolviEngine::Transform* own = get_transform().Get();
    for (size_t kind = 0; kind < kChipCount; ++kind)
        chipTemplates[kind] = GameCore::FindChildObjectLogged(own, Indexed("Chip", kind), "ChipLayer");
    for (size_t area = 0; area < kAreaCount; ++area)
    {
        // The slots lie in one flat list, area by area: area 2 with kind 3 is at 2 * 6 + 3 = 15.
        for (size_t kind = 0; kind < kChipCount; ++kind)
            areaSlots[area * kChipCount + kind] =
                GameCore::FindChildLogged(own, Indexed("Area", area) + "/" + Indexed("Slot", kind), "ChipLayer");
        flyTargets[area] = GameCore::FindChildLogged(own, Indexed("Fly", area), "ChipLayer");
        otherStarts[area] = GameCore::FindChildLogged(own, Indexed("Start", area), "ChipLayer");
    }
    chipParent = GameCore::FindChildLogged(own, "Chips", "ChipLayer");
}

void ChipLayer::Fly(int32_t kind, int32_t area, int32_t chair)
{
    if (kind < 0 || kind >= int32_t(kChipCount) || area < 0 || area >= int32_t(kAreaCount))
        return;
    const sr::Ref<KolviEngine::Transform> target = areaSlots[size_t(area) * kChipCount + size_t(kind)];
    const sr::Ref<KolviEngine::GameObject> chipTemplate = chipTemplates[size_t(kind)];
    const sr::Ref<KolviEngine::Transform> first = flyTargets[size_t(area)];
    // Without any one of these the flight could not be finished, so no chip is created at all.
    if (!target || !chipTemplate || !first || !chipParent)
        return;
    const sr::Ref<KolviEngine::GameObject> chip = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(chipTemplate.Get());
    // The template may be inactive, and its copy would then stay invisible.
    chip->SetActive(true);
    const sr::Ref<KolviEngine::Transform> flown = chip->get_transform();
    flown->SetParent(chipParent.Get(), false);
    flown->set_localEulerAngles({0, 0, 0});
    if (chair != OwnChair())
    {
        // The upper bound is exclusive, so this picks one of starts 0 to 3 at random; it does not
        // depend on the chair.
        const sr::Ref<KolviEngine::Transform> start = otherStarts[size_t(KolviEngine::Random::Range(0, int32_t(kAreaCount)))];
        if (start)
            flown->set_localPosition(start->get_localPosition());
    }
    else
    {
        flown->set_localPosition(chipParent->get_localPosition());
        if (const sr::Ref<KolviEngine::Transform> mark = flown->Find(sr::Autorelease(sr::String::FromUtf8(kOwnMarkChild))))
            mark->get_gameObject()->SetActive(true);
    }
    // The flight has two legs, 0.5 seconds to the area's first stop and 0.3 more to the slot, each
    // started by the end of the one before.
    Tweening::DOLocalMove(flown.Get(), first->get_localPosition(), kFlySeconds)
        ->OnComplete(Tweening::TweenCallback::FromLambda([flown, target] {
            // Either object may have been destroyed during the flight; the captured reference
            // alone does not keep it alive in the scene.
            if (!KolviEngine::Object::IsTruthy(flown.Get()) || !KolviEngine::Object::IsTruthy(target.Get()))
                return;
            // The chip now shares the slot's parent, so the slot's local position is a valid goal
            // for it and ClearAreas can find it there.
            flown->SetParent(target->get_parent().Get());
            Tweening::DOLocalMove(flown.Get(), target->get_localPosition(), kLandSeconds)
                ->OnComplete(Tweening::TweenCallback::FromLambda([flown, target] {
                    if (!KolviEngine::Object::IsTruthy(flown.Get()) || !KolviEngine::Object::IsTruthy(target.Get()))
                        return;
                    // Chips of one kind lie scattered about their spot.
                    const KolviEngine::Vector3 spot = target->get_localPosition();
                    // The upper bounds are exclusive: x moves by -0.3 to 0.3 and z by -0.2 to 0.1,
                    // in steps of a tenth.
                    const float x = float(KolviEngine::Random::Range(-3, 4)) / 10.0f;
                    const float z = float(KolviEngine::Random::Range(-2, 2)) / 10.0f;
                    flown->set_localPosition({spot.x + x, spot.y, spot.z + z});
                }));
        }));
}

void ChipLayer::ClearAreas()
{
    for (size_t area = 0; area < kAreaCount; ++area)
    {
        // The area's holder is not stored; it is reached as the parent of the area's first slot,
        // and an area without that slot is skipped.
        const sr::Ref<KolviEngine::Transform> slot = areaSlots[area * kChipCount];
        const sr::Ref<KolviEngine::Transform> holder = slot ? slot->get_parent() : nullptr;
        if (!holder)
            continue;
        // Going from the last child down keeps the remaining indices right if a child is taken out
        // on the way.
        for (int32_t child = holder->get_childCount() - 1; child >= 0; --child)
        {
            const sr::Ref<KolviEngine::Transform> item = holder->GetChild(child);
            const std::string name = item->get_name()->ToUtf8();
            bool kept = false;
            // A part may stand anywhere in the name: "Slot3" stays, while a name starting with
            // "Chip2" holds none of them and goes. A new fixed child needs one of these parts to
            // survive.
            for (const char* part : kKeptNames)
                kept = kept || name.find(part) != std::string::npos;
            if (!kept)
                KolviEngine::Object::Destroy(item->get_gameObject().Get());
        }
    }
}
} // namespace BankerAreas
