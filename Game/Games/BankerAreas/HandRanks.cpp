#include "Game/Games/BankerAreas/HandRanks.h"

#include <cstring>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/BankerAreas/SmallViews.h"
#include "Game/Games/BankerAreas/TableData.h"

namespace BankerAreas
{
KV_REFLECT(HandRankView, "Kolvi.Game.BankerAreas", "HandRankView", GameCore::kGameAssembly)
{
    KV_F(root);
    KV_M(Start);
    b.Trace(&HandRankView::images);
    b.Trace(&HandRankView::labels);
    b.Trace(&HandRankView::specials);
}
KV_REFLECT(AreaWinMarks, "Kolvi.Game.BankerAreas", "AreaWinMarks", GameCore::kGameAssembly)
{
    KV_M(Start);
    b.Trace(&AreaWinMarks::marks);
}

void RoundResult::Set(const SendCardsRecord& record)
{
    // The record is packed: its arrays are copied out byte for byte.
    std::memcpy(cards.data(), record.cards, sizeof(cards));
    std::memcpy(handRanks.data(), reinterpret_cast<const uint8_t*>(&record) + offsetof(SendCardsRecord, handValuesA), sizeof(handRanks));
    std::memcpy(areaResults.data(), reinterpret_cast<const uint8_t*>(&record) + offsetof(SendCardsRecord, areaNumbers), sizeof(areaResults));
}

void RoundResult::ShowRanks() const
{
    if (const sr::Ref<HandRankView> view = TableView<HandRankView>())
        view->SetRanks(handRanks);
}

std::optional<int32_t> HandRankView::RankIndex(int32_t code)
{
    if (code < kFirstCode)
        return std::nullopt;
    return code - kFirstCode >= kTopIndex ? kTopIndex : code - kFirstCode;
}

void HandRankView::Start()
{
    KolviEngine::Transform* own = get_transform().Get();
    root = GameCore::FindChildObjectLogged(own, "Root", "HandRankView");
    for (size_t hand = 0; hand < kHandCount; ++hand)
    {
        const std::string name = "Root/Hand" + std::to_string(hand);
        labels[hand] = GameCore::FindChildObjectLogged(own, name, "HandRankView");
        images[hand] = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(own, name + "Image", "HandRankView");
        specials[hand] = GameCore::FindChildObjectLogged(own, name + "Top", "HandRankView");
    }
}

void HandRankView::SetRanks(const std::array<int32_t, kHandCount>& value)
{
    codes = value;
    GameCore::SetActiveIfDifferent(root.Get(), true);
    const sr::Ref<TableResources> resources = TableView<TableResources>();
    for (size_t hand = 0; hand < kHandCount; ++hand)
    {
        const std::optional<int32_t> index = RankIndex(codes[hand]);
        if (!index)
        {
            GameCore::Log("Banker table: hand " + std::to_string(hand) + " has rank code " + std::to_string(codes[hand]) +
                              ", no label",
                          kBankerLogTag);
            continue;
        }
        if (images[hand] && resources && *index < resources->rankSprites->Count())
            images[hand]->set_sprite((*resources->rankSprites)[*index].Get());
    }
}

void HandRankView::ShowRank(int32_t hand)
{
    if (hand < 0 || hand >= int32_t(kHandCount))
        return;
    const std::optional<int32_t> index = RankIndex(codes[size_t(hand)]);
    if (!index)
        return;
    GameCore::SetActiveIfDifferent(labels[size_t(hand)].Get(), true);
    if (*index == kTopIndex)
        GameCore::SetActiveIfDifferent(specials[size_t(hand)].Get(), true);
}

void HandRankView::PlayRankVoice(int32_t hand)
{
    if (hand < 0 || hand >= int32_t(kHandCount))
        return;
    const std::optional<int32_t> index = RankIndex(codes[size_t(hand)]);
    const sr::Ref<TableResources> resources = TableView<TableResources>();
    if (index && resources && *index < resources->rankVoices->Count())
        PlayTableEffect((*resources->rankVoices)[*index].Get());
}

void HandRankView::HideAll()
{
    GameCore::SetActiveIfDifferent(root.Get(), false);
    for (size_t hand = 0; hand < kHandCount; ++hand)
    {
        GameCore::SetActiveIfDifferent(labels[hand].Get(), false);
        GameCore::SetActiveIfDifferent(specials[hand].Get(), false);
    }
    TableData::get_Instance().fifthCards.clear();
}

void AreaWinMarks::Start()
{
    for (size_t area = 0; area < kAreaCount; ++area)
        marks[area] = GameCore::FindChildObjectLogged(get_transform().Get(), "Mark" + std::to_string(area), "AreaWinMarks");
}

void AreaWinMarks::SetMark(int32_t area, bool won)
{
    if (area < 0 || area >= int32_t(kAreaCount) || !marks[size_t(area)])
        return;
    GameCore::SetActiveIfDifferent(marks[size_t(area)].Get(), false);
    if (won)
        marks[size_t(area)]->SetActive(true);
}
} // namespace BankerAreas
