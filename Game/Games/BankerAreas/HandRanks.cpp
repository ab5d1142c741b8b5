/*
 * Keeps one round's cards, rank codes and area results and brings them to the table's views.
 * RoundResult::Set has to run first, because DealAll and ShowRanks read what it stored. ShowRanks
 * hands the codes to HandRankView::SetRanks, which prepares the pictures without turning any label
 * on; ShowRank and PlayRankVoice later reveal one hand at a time from the codes kept there.
 * DealAll and HideAll both empty the fifth cards held in TableData. AreaWinMarks stands apart and
 * is told the outcome area by area.
 */
#include "Game/Games/BankerAreas/HandRanks.h"

#include <cstring>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/BankerAreas/CardTable.h"
#include "Game/Games/BankerAreas/SmallViews.h"
#include "Game/Games/BankerAreas/TableData.h"

namespace BankerAreas
{
// The vectors of references are traced one by one and root is listed as a field; codes holds plain
// numbers and is in neither group.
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

// The cards lie hand by hand, five to a hand, while the plan runs slot by slot. With start hand 3,
// orders 0 to 4 go to hands 3, 4, 0, 1, 2; order 7 is slot 1 of hand 0 and takes cards[0 * 5 + 1].
// HandOf has to give 0 to 4 here, since its result indexes the cards.
std::array<DealtCardPlan, kHandCount * 5> RoundResult::DealPlan(const std::array<uint8_t, kHandCount * 5>& cards, int32_t startHand)
{
    std::array<DealtCardPlan, kHandCount * 5> plan{};
    int32_t hand = DealStartArrow::HandOf(startHand);
    int32_t order = 0;
    for (int32_t slot = 0; slot < 5; ++slot)
        for (size_t turn = 0; turn < kHandCount; ++turn, ++order)
        {
            plan[size_t(order)] = {slot, hand, cards[size_t(hand) * 5 + size_t(slot)], order, DelayOf(order, slot)};
            // Five turns bring the hand back to the start hand, so each slot begins at the same
            // hand without a reset.
            hand = hand + 1 > 4 ? 0 : hand + 1;
        }
    return plan;
}

std::array<int32_t, kHandCount> RoundResult::RevealOrder(int32_t startHand)
{
    std::array<int32_t, kHandCount> order{};
    for (size_t i = 0; i < kHandCount; ++i)
        order[i] = int32_t((size_t(DealStartArrow::HandOf(startHand)) + i) % kHandCount);
    return order;
}

// Order 19, the last of the first four slots, starts at 19 * 0.15 = 2.85 s, and order 20, the
// first fifth card, at (20 - 13) * 0.5 = 3.5 s. The shift relies on slot 4 coming last: in the
// plan it only meets orders 20 to 24, so the delay stays positive.
float RoundResult::DelayOf(int32_t order, int32_t slot)
{
    return slot == 4 ? float(order - kFifthOrderShift) * kFifthStep : float(order) * kCardStep;
}

void RoundResult::DealAll()
{
    TableData& data = TableData::get_Instance();
    dealCounter = 0;
    data.fifthCards.clear();
    const sr::Ref<CardTable> table = TableView<CardTable>();
    for (const DealtCardPlan& card : DealPlan(cards, data.dealStartHand))
    {
        if (table)
            table->DealCard(card.slot, card.hand, card.card, card.order);
        // Counts planned cards, so it reaches 25 even when no card table was found.
        ++dealCounter;
    }
}

void RoundResult::Set(const SendCardsRecord& record)
{
    // The record is packed: its arrays are copied out byte for byte.
    std::memcpy(cards.data(), record.cards, sizeof(cards));
    // Copies as many bytes as handRanks holds, starting at handValuesA, and the next line does the
    // same from areaNumbers. Both depend on the record's layout: a field inserted within either
    // run would shift the values without a compile error.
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
    // Code 1003 gives 3, while 1010 and 1012 both give 10, the index that also earns the special
    // mark in ShowRank.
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
        // The picture lies in its label, so it shows with the label, hand by hand.
        images[hand] = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(own, name + "/Image", "HandRankView");
        // The special mark is a sibling of the label, not its child: hand 2 has Root/Hand2 and
        // Root/Hand2Top. Hiding the label therefore leaves the mark on, and HideAll has to switch
        // off both.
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
            // The image keeps the sprite it had. ShowRank gets no index for the same code either,
            // so it won't turn this label on.
            continue;
        }
        if (images[hand] && resources && *index < resources->rankSprites->Count())
            images[hand]->set_sprite((*resources->rankSprites)[*index].Get());
    }
}

void HandRankView::ShowRank(int32_t hand)
{
    // The range is checked before the hand is used as an index into codes; a hand outside 0 to 4
    // is ignored.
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
    // Works from the codes SetRanks stored, so it has to come after it. With no index, no
    // resources or too few voices the hand stays silent.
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
    // Switched off even for a won area, so a mark that is already showing goes through inactive to
    // active again instead of staying as it is.
    GameCore::SetActiveIfDifferent(marks[size_t(area)].Get(), false);
    if (won)
        marks[size_t(area)]->SetActive(true);
}
} // namespace BankerAreas
