/*
 * Turns table notifications into drawn cards: OnNotification looks the name up in the table that
 * also feeds GetNotificationNames, then reads the payload and passes it on. Hands, counts and
 * flags live in the shared CardLogic; methods that receive cards in a notice update it first and
 * draw from it afterwards. Drawing clones a row's template, and clearing drops the clones beside
 * it. HandViews lists the own hand's clones in hand order and has to change together with that
 * row. BindChildren must run first to find the templates. The deal and a play are coroutines, so
 * other notifications can arrive between their steps.
 */
#include "Game/Games/Landlord/CardAreaPanel.h"

#include <algorithm>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/TableAssetLoader.h"
#include "Game/Games/Landlord/TableNotices.h"

namespace Landlord
{
namespace
{
constexpr const char* kCardAreaOwner = "Card area";

enum CardAreaCase
{
    DealHandCase,
    RevealAllHandsCase,
    ClearHandsCase,
    BottomCardsTakenCase,
    SelectCardsCase,
    ShowPlayedCardsCase,
    ClearPlayedCardsCase,
    ClearAllPlayedCardsCase,
    ClearCardAreaCase,
    HandShownCase,
    RestoreCardAreaCase,
    RedrawHandCase,
};

// One table serves both subscription and dispatch, so a name added here is heard and handled under
// the same key. A new entry also needs its case in the switch of OnNotification.
const std::vector<std::pair<std::string_view, CardAreaCase>>& CardAreaCases()
{
    static const std::vector<std::pair<std::string_view, CardAreaCase>> cases = {
        {CardAreaPanel::kDealHand, DealHandCase},
        {Notice::RevealAllHands, RevealAllHandsCase},
        {Notice::ClearHands, ClearHandsCase},
        {CardAreaPanel::kBottomCardsTaken, BottomCardsTakenCase},
        {CardAreaPanel::kSelectCards, SelectCardsCase},
        {Notice::ShowPlayedCards, ShowPlayedCardsCase},
        {Notice::ClearPlayedCards, ClearPlayedCardsCase},
        {Notice::ClearAllPlayedCards, ClearAllPlayedCardsCase},
        {Notice::ClearCardArea, ClearCardAreaCase},
        {Notice::HandShown, HandShownCase},
        {Notice::RestoreCardArea, RestoreCardAreaCase},
        {Notice::RedrawHand, RedrawHandCase},
    };
    return cases;
}

// Guards the per-chair arrays: -1 and kChairs are both refused. Own() is put through it too before
// its result is used as an index.
bool IsChair(int32_t chair)
{
    return chair >= 0 && chair < int32_t(kChairs);
}

} // namespace

KV_REFLECT(CardAreaPanel, "Kolvi.Game.Landlord", "CardAreaPanel", GameCore::kGameAssembly)
{
    KV_F(HandTemplate);
    KV_F(DealEffect);
    KV_F(HandViews);
    KV_F(PlayedOwn);
    KV_F(PlayedNext);
    KV_F(PlayedPrevious);
    KV_F(OpenNext);
    KV_F(OpenPrevious);
    KV_M(Start);
}

// Called from Start. Until it has run the template references are null, and AddHandCard then draws
// nothing. The indexes follow the order of the name arrays: own, next, previous for plays; next,
// previous for open hands.
void CardAreaPanel::BindChildren()
{
    KolviEngine::Transform* root = get_transform().Get();
    HandTemplate = GameCore::FindChildLogged(root, kHandTemplate, kCardAreaOwner);
    PlayedOwn = GameCore::FindChildLogged(root, kPlayedTemplates[0], kCardAreaOwner);
    PlayedNext = GameCore::FindChildLogged(root, kPlayedTemplates[1], kCardAreaOwner);
    PlayedPrevious = GameCore::FindChildLogged(root, kPlayedTemplates[2], kCardAreaOwner);
    OpenNext = GameCore::FindChildLogged(root, kOpenTemplates[0], kCardAreaOwner);
    OpenPrevious = GameCore::FindChildLogged(root, kOpenTemplates[1], kCardAreaOwner);
    DealEffect = GameCore::FindChildLogged(root, kDealEffect, kCardAreaOwner);
}

void CardAreaPanel::GetNotificationNames()
{
    for (const auto& [name, _] : CardAreaCases())
        NameList.emplace_back(name);
}

int32_t CardAreaPanel::Own()
{
    return CardLogic::get_Instance().OwnChair();
}

// Rows belong to view seats, not chairs: with the local player on chair 1, chair 2 is view seat 0
// and uses PlayedNext. Any seat other than 2 or 0 falls to PlayedPrevious, so callers test IsChair
// first.
KolviEngine::Transform* CardAreaPanel::PlayedTemplateOf(int32_t chair) const
{
    switch (CardLogic::get_Instance().ViewSeat(chair))
    {
    case 2: return PlayedOwn.Get();
    case 0: return PlayedNext.Get();
    default: return PlayedPrevious.Get();
    }
}

// Null for the own chair (view seat 2), which has no open row. ShowOpenCard takes null as nothing
// to draw, which lets loops over all chairs include the own one.
KolviEngine::Transform* CardAreaPanel::OpenTemplateOf(int32_t chair) const
{
    const int32_t seat = CardLogic::get_Instance().ViewSeat(chair);
    return seat == 2 ? nullptr : seat == 0 ? OpenNext.Get() : OpenPrevious.Get();
}

// Judges the whole list before the caller draws or changes anything, so a hand or play is never
// half drawn. The card byte is the index into SmallFaces: with 80 faces 0x4F passes and 0x5F (95)
// fails. An empty list passes.
bool CardAreaPanel::FacesKnown(std::span<const uint8_t> cards)
{
    CardSpriteTable* sprites = CardSpriteTable::Current();
    // Without a sprite table the count is 0, so the first card of any list fails. After a
    // non-empty list has passed, a current table therefore exists.
    const int32_t known = sprites ? CardSpriteTable::Count(sprites->SmallFaces.Get()) : 0;
    for (const uint8_t card : cards)
        if (card >= known)
        {
            GameCore::LogWithStack("Card " + std::to_string(card) + " has no face; the cards are not drawn", kCardAreaOwner);
            return false;
        }
    return true;
}

// Names outside the table are ignored. A payload that cannot be read as the expected record leaves
// its case without effect.
void CardAreaPanel::OnNotification(std::string_view name, sr::Object* argument)
{
    const auto found = std::find_if(CardAreaCases().begin(), CardAreaCases().end(), [name](const auto& entry) { return entry.first == name; });
    if (found == CardAreaCases().end())
        return;
    CardLogic& logic = CardLogic::get_Instance();
    switch (found->second)
    {
    case DealHandCase: DealHand(); break;
    case RevealAllHandsCase:
        if (const std::optional<AllHandsInfo> info = RecordNotice::Read<AllHandsInfo>(argument))
            RevealAllHands(*info);
        break;
    case ClearHandsCase:
    {
        ClearMyHand();
        const std::vector<bool> occupied = GameController::Instance()->GetOccupiedFlags();
        // The flag list may be longer than the table has chairs; the smaller size keeps the index
        // inside both.
        for (size_t chair = 0; chair < std::min(occupied.size(), kChairs); ++chair)
            if (occupied[chair])
                ClearOpenHand(int32_t(chair));
        break;
    }
    case BottomCardsTakenCase:
        if (const std::optional<uint8_t> chair = UnboxArgument<uint8_t>(argument))
            TakeBottomCards(*chair);
        break;
    case SelectCardsCase:
        // Two ways to say "select nothing": a record without real cards, or no argument at all. An
        // argument of another type changes nothing.
        if (const std::optional<CardArray> cards = RecordNotice::Read<CardArray>(argument))
            SelectCards(*cards);
        else if (!argument)
            SelectCards({});
        break;
    case ShowPlayedCardsCase:
        if (const std::optional<PlayInfo> play = RecordNotice::Read<PlayInfo>(argument))
            StartCoroutine(ShowPlay(*play));
        break;
    case ClearPlayedCardsCase:
        // The area emptied is that of NextChair, not of the chair that played.
        if (const std::optional<PlayInfo> play = RecordNotice::Read<PlayInfo>(argument))
            ClearPlayedArea(play->NextChair);
        break;
    case ClearAllPlayedCardsCase:
        for (int32_t chair = 0; chair < int32_t(kChairs); ++chair)
            ClearPlayedArea(chair);
        break;
    case ClearCardAreaCase:
        ClearMyHand();
        for (int32_t chair = 0; chair < int32_t(kChairs); ++chair)
        {
            ClearPlayedArea(chair);
            ClearOpenHand(chair);
        }
        break;
    case HandShownCase:
        if (const std::optional<HandShownInfo> info = RecordNotice::Read<HandShownInfo>(argument))
            ShowHand(*info);
        break;
    case RestoreCardAreaCase: RestoreCardArea(); break;
    case RedrawHandCase:
        // The redraw makes new, lowered views, so the selection has to be emptied as well or it
        // would name cards that no view shows raised.
        RedrawHand();
        logic.ClearSelection();
        break;
    }
}

// Skips 0 and kFreeSlot, which stand for no card. Each new view goes to the end of HandViews, so
// the order of calls is the order in which HandCards reports the hand.
void CardAreaPanel::AddHandCard(uint8_t card)
{
    if (card == 0 || card == CardLogic::kFreeSlot || !HandTemplate)
        return;
    const sr::Ref<KolviEngine::GameObject> clone = CloneCardTemplate(HandTemplate.Get(), "HandCard");
    // The template need not carry a CardView; a clone without one gets it here.
    sr::Ref<CardView> view = clone->GetComponent<CardView>();
    if (!view)
        view = clone->AddComponent<CardView>();
    const sr::Ref<CardData> data = sr::New<CardData>();
    data->Card = card;
    view->Bind(data.Get());
    HandViews->Add(view);
}

void CardAreaPanel::ShowOpenCard(int32_t chair, uint8_t card)
{
    if (card == 0 || !IsChair(chair))
        return;
    KolviEngine::Transform* from = OpenTemplateOf(chair);
    if (!from)
        return; // the own chair's hand is its views
    const sr::Ref<KolviEngine::GameObject> clone = CloneCardTemplate(from, "OpenCard");
    // Needs a current sprite table. ShowOpenHand guarantees it by passing the cards through
    // FacesKnown before the first call.
    if (const sr::Ref<KolviEngine::UI::Image> image = clone->GetComponent<KolviEngine::UI::Image>())
        image->set_sprite(CardSpriteTable::Face(CardSpriteTable::Current()->SmallFaces.Get(), card));
}

void CardAreaPanel::ShowPlayedCard(int32_t chair, uint8_t card)
{
    if (!IsChair(chair))
        return;
    const sr::Ref<KolviEngine::GameObject> clone = CloneCardTemplate(PlayedTemplateOf(chair), "PlayedCard");
    if (!clone)
        return;
    CardSpriteTable* sprites = CardSpriteTable::Current();
    KolviEngine::Sprite* face = sprites ? CardSpriteTable::Face(sprites->SmallFaces.Get(), card) : nullptr;
    if (const sr::Ref<KolviEngine::UI::Image> image = clone->GetComponent<KolviEngine::UI::Image>())
        image->set_sprite(face);
    // RestoreCardArea comes here without asking FacesKnown, so a card without a face is possible.
    // Its clone stays in the row but inactive.
    if (!face)
        clone->SetActive(false);
}

// The list is emptied along with the row so that later loops over HandViews cannot reach a dropped
// clone. HideMyHand does the same and differs in the flag it gives DropTemplateSiblings.
void CardAreaPanel::ClearMyHand()
{
    DropTemplateSiblings(HandTemplate.Get(), true);
    HandViews->Clear();
}

void CardAreaPanel::HideMyHand()
{
    DropTemplateSiblings(HandTemplate.Get(), false);
    HandViews->Clear();
}

void CardAreaPanel::ClearOpenHand(int32_t chair)
{
    if (IsChair(chair))
        DropTemplateSiblings(OpenTemplateOf(chair), true);
}

void CardAreaPanel::HideOpenHand(int32_t chair)
{
    if (IsChair(chair))
        DropTemplateSiblings(OpenTemplateOf(chair), false);
}

void CardAreaPanel::ClearPlayedArea(int32_t chair)
{
    if (IsChair(chair))
        DropTemplateSiblings(PlayedTemplateOf(chair), true);
}

// The chair must already be checked, since it indexes Hands directly. Cards are added to whatever
// the row holds: RevealAllHands and ShowPlay drop the old clones before they call this. For the
// own chair every card ends at the null template and nothing is drawn.
void CardAreaPanel::ShowOpenHand(int32_t chair, int32_t count)
{
    CardLogic& logic = CardLogic::get_Instance();
    const std::span<const uint8_t> cards(logic.Hands[size_t(chair)].data(), size_t(CardLogic::Bounded(kMaxCards, count)));
    if (!FacesKnown(cards))
        return;
    for (const uint8_t card : cards)
        ShowOpenCard(chair, card);
}

void CardAreaPanel::DealHand()
{
    CardLogic& logic = CardLogic::get_Instance();
    TableAssetLoader::get_Instance().PlayClip(kDealClip);
    const int32_t own = Own();
    // The own hand is dealt over time by the coroutine, while open hands of other chairs appear
    // whole in the same call.
    if (IsChair(own))
        StartCoroutine(DealAnimation(logic.CardCounts[size_t(own)]));
    for (int32_t chair = 0; chair < int32_t(kChairs); ++chair)
        if (logic.Multiplier.ShownFlags[chair] || logic.ShowAllHands)
            ShowOpenHand(chair, logic.CardCounts[size_t(chair)]);
}

// The first card is added at once and each later one 0.24 s after the one before. For 17 cards the
// last comes at 16 x 0.24 = 3.84 s and the effect at 17 x 0.24 = 4.08 s. The count is fixed at the
// start, but Hands is read again at each step, so a hand changed during the deal shows in the
// remaining cards.
sr::Enumerator CardAreaPanel::DealAnimation(int32_t count)
{
    CardLogic& logic = CardLogic::get_Instance();
    const int32_t own = Own();
    if (!IsChair(own))
        co_return;
    count = std::min(count, int32_t(logic.HandCapacity));
    for (int32_t i = 0; i < count; ++i)
    {
        AddHandCard(logic.Hands[size_t(own)][size_t(i)]);
        ++logic.DealtCounts[size_t(own)];
        co_yield sr::New<KolviEngine::WaitForSeconds>(kDealStepSeconds);
    }
    if (DealEffect)
    {
        const sr::Ref<KolviEngine::GameObject> effect = DealEffect->get_gameObject();
        // Activating an object that is already active does nothing, so it is switched off first to
        // make the effect start again.
        if (effect->get_activeSelf())
            effect->SetActive(false);
        effect->SetActive(true);
    }
}

void CardAreaPanel::RevealAllHands(const AllHandsInfo& info)
{
    CardLogic& logic = CardLogic::get_Instance();
    if (!logic.ShowAllHands)
        return;
    const std::vector<bool> occupied = GameController::Instance()->GetOccupiedFlags();
    // Offset into the packed card bytes. It moves on by kMaxCards for occupied chairs only: with
    // chairs 0 and 2 taken, chair 2 reads the second block. Counts is indexed by the chair itself.
    size_t from = 0;
    for (size_t chair = 0; chair < std::min(occupied.size(), kChairs); ++chair)
    {
        if (!occupied[chair])
            continue;
        ClearOpenHand(int32_t(chair));
        // Capping the offset at the array's size yields an empty span, not a pointer past the end,
        // if the blocks run out.
        const std::span<const uint8_t> source(info.Cards + std::min(from, sizeof(info.Cards)), sizeof(info.Cards) - std::min(from, sizeof(info.Cards)));
        logic.FillHand(chair, source, std::min<int32_t>(info.Counts[chair], int32_t(kMaxCards)), "All hands");
        ShowOpenHand(int32_t(chair), logic.CardCounts[chair]);
        from += kMaxCards;
    }
}

// Expects the bottom cards to be in the taker's hand in CardLogic already. For the own chair the
// row is rebuilt from that hand and the bottom cards are then raised by value.
void CardAreaPanel::TakeBottomCards(uint8_t chair)
{
    CardLogic& logic = CardLogic::get_Instance();
    if (!IsChair(chair))
        return;
    if (chair != Own())
    {
        if (logic.Multiplier.ShownFlags[chair] || logic.ShowAllHands)
            ShowOpenHand(chair, logic.HandCapacity);
        return;
    }
    ClearMyHand();
    // Emptied before the raising below, so that the selection ends up holding the bottom cards and
    // nothing chosen earlier.
    logic.ClearSelection();
    for (int32_t i = 0; i < logic.CardCounts[chair]; ++i)
        AddHandCard(logic.Hands[chair][size_t(i)]);
    for (const uint8_t bottom : logic.BottomCards)
        for (int32_t i = 0; i < HandViews->Count(); ++i)
        {
            CardView* view = (*HandViews)[i].Get();
            if (view->Data && view->Data->Card == bottom)
            {
                view->SetSelected(true);
                CardView::AddToSelection(bottom);
            }
        }
    // Posted after the loops, when views and selection agree, so that listeners see the finished
    // set.
    NotifyCenter::Post(kSelectionChanged);
}

// Lowers everything before raising anything, so a card that was raised and is also wanted ends up
// raised and listed once more. Views and the selection change in pairs. Zeros that fill the rest
// of a CardArray are skipped.
void CardAreaPanel::SelectCards(std::span<const uint8_t> cards)
{
    for (int32_t i = 0; i < HandViews->Count(); ++i)
    {
        CardView* view = (*HandViews)[i].Get();
        if (view->Data && view->Data->Selected)
        {
            view->SetSelected(false);
            CardView::RemoveFromSelection(uint8_t(view->Data->Card));
        }
    }
    for (int32_t i = 0; i < HandViews->Count(); ++i)
    {
        CardView* view = (*HandViews)[i].Get();
        for (const uint8_t card : cards)
            if (card != 0 && card != CardLogic::kFreeSlot && view->Data && view->Data->Card == card)
            {
                view->SetSelected(true);
                CardView::AddToSelection(card);
            }
    }
}

void CardAreaPanel::ShowHand(const HandShownInfo& info)
{
    CardLogic& logic = CardLogic::get_Instance();
    if ((info.Shown == 0 && !logic.ShowAllHands) || !IsChair(info.Chair))
        return;
    logic.FillHand(info.Chair, std::span<const uint8_t>(info.Cards), info.Count, "Hand shown");
    // This flag makes ShowPlay redraw the chair's open hand after a play. DealHand and
    // TakeBottomCards look at ShownFlags instead.
    logic.Multiplier.ShowOnPlayFlags[info.Chair] = uint8_t(info.Shown & 0xFF);
    ShowOpenHand(info.Chair, logic.CardCounts[info.Chair]);
}

// The row is emptied even when there is no own chair, so no old hand stays on the table. Clearing
// the selection is left to the callers.
void CardAreaPanel::RedrawHand()
{
    CardLogic& logic = CardLogic::get_Instance();
    ClearMyHand();
    const int32_t own = Own();
    if (!IsChair(own))
        return;
    for (int32_t i = 0; i < logic.CardCounts[size_t(own)]; ++i)
        AddHandCard(logic.Hands[size_t(own)][size_t(i)]);
}

// Rebuilds the own hand and the last plays from what CardLogic holds. Open hands are left as they
// are.
void CardAreaPanel::RestoreCardArea()
{
    CardLogic& logic = CardLogic::get_Instance();
    RedrawHand();
    for (int32_t chair = 0; chair < int32_t(kChairs); ++chair)
        ClearPlayedArea(chair);
    for (size_t chair = 0; chair < kChairs; ++chair)
        for (int32_t i = 0; i < std::min<int32_t>(logic.PlayedCounts[chair], int32_t(kMaxCards)); ++i)
            ShowPlayedCard(int32_t(chair), logic.PlayedCards[chair][size_t(i)]);
    logic.ClearSelection();
}

// Takes the play by value because the coroutine outlives the notification that carried it. The
// hand changes before the yield and the played cards appear after it.
sr::Enumerator CardAreaPanel::ShowPlay(PlayInfo info)
{
    CardLogic& logic = CardLogic::get_Instance();
    if (!IsChair(info.Chair))
        co_return;
    const int32_t count = CardLogic::Bounded(kMaxCards, info.Count);
    // Must come before CardLogic is touched: a play with a faceless card then leaves the hand and
    // its count as they were.
    if (!FacesKnown(std::span<const uint8_t>(info.Cards, size_t(count))))
        co_return;
    const size_t chair = info.Chair;
    if (count > 0)
    {
        CardLogic::RemoveCards(info.Cards, count, logic.Hands[chair], logic.CardCounts[chair]);
        // The count is lowered after the removal, which needs the old one, and before the sort,
        // which needs the new one. The floor at 0 matters because the result is a byte: 1 - 2
        // would otherwise be stored as 255.
        logic.CardCounts[chair] = uint8_t(std::max(0, logic.CardCounts[chair] - count));
        logic.SortCards(logic.Hands[chair], {}, logic.CardCounts[chair], false);
    }
    if (int32_t(chair) != Own())
    {
        if (logic.Multiplier.ShowOnPlayFlags[chair] || logic.ShowAllHands)
        {
            HideOpenHand(int32_t(chair));
            ShowOpenHand(int32_t(chair), logic.CardCounts[chair]);
        }
    }
    else
    {
        if (count > 0)
        {
            HideMyHand();
            for (int32_t i = 0; i < logic.CardCounts[chair]; ++i)
                AddHandCard(logic.Hands[chair][size_t(i)]);
        }
        else
        {
            // A pass keeps the same views and just lowers the raised ones; there is nothing to
            // redraw.
            for (int32_t i = 0; i < HandViews->Count(); ++i)
                if ((*HandViews)[i]->IsSelected())
                    (*HandViews)[i]->SetSelected(false);
        }
        logic.ClearSelection();
    }
    // A wait of zero seconds still ends the current step, so the played cards come in the next
    // frame.
    co_yield sr::New<KolviEngine::WaitForSeconds>(0.0f);
    for (int32_t i = 0; i < count; ++i)
        ShowPlayedCard(int32_t(chair), info.Cards[i]);
}

// Views without data are left out, so the result can be shorter than HandViews.
std::vector<uint8_t> CardAreaPanel::HandCards() const
{
    std::vector<uint8_t> cards;
    for (int32_t i = 0; i < HandViews->Count(); ++i)
        if (const sr::Ref<CardData>& data = (*HandViews)[i]->Data)
            cards.push_back(uint8_t(data->Card));
    return cards;
}
} // namespace Landlord
