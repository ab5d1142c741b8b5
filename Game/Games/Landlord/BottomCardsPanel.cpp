/*
 * Shows who is the landlord and which cards lie at the bottom. A new bottom-card record goes
 * through TakeBottomCards, which adds the cards to the landlord's hand in CardLogic, draws them
 * and then tells the other panels. A restored scene goes through Redraw, which only draws what
 * CardLogic already holds. The badges keep no data of their own and are rebuilt from LandlordChair
 * at each show. Each panel finds its action in a small table that also supplies the notice names
 * it asks for.
 */
#include "Game/Games/Landlord/BottomCardsPanel.h"

#include <algorithm>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/CardAreaPanel.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/CardViews.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/TableNotices.h"

namespace Landlord
{
namespace BottomCards
{
constexpr const char* kBadgeOwner = "Landlord badges";
constexpr const char* kOwner = "Bottom cards";

enum BadgeCase
{
    ShowBadgesCase,
    HideBadgesCase,
};

// Both show notices rebuild the badges from LandlordChair, so the table state has to hold the
// right chair before either is posted.
const std::vector<std::pair<std::string_view, BadgeCase>>& BadgeCases()
{
    static const std::vector<std::pair<std::string_view, BadgeCase>> cases = {
        {Notice::BottomCardsClear, ShowBadgesCase},
        {Notice::HideLandlordBadges, HideBadgesCase},
        {Notice::ResetRelayA, HideBadgesCase},
        {Notice::PlaySceneBottom, ShowBadgesCase},
    };
    return cases;
}

enum CardsCase
{
    TakeCase,
    HideCase,
    RedrawCase,
};

// Only the relay's notice brings a record to take; the two scene notices draw from CardLogic and
// leave the hands alone.
const std::vector<std::pair<std::string_view, CardsCase>>& CardsCases()
{
    static const std::vector<std::pair<std::string_view, CardsCase>> cases = {
        {Notice::BottomCardsRelay, TakeCase}, {Notice::HideBottomCards, HideCase}, {Notice::ResetRelayB, HideCase},
        {Notice::PlaySceneTurn, RedrawCase},  {Notice::CallSceneBottom, RedrawCase},
    };
    return cases;
}

// Gives a pointer into the caller's table, or null for a name not listed. The tables here are
// function statics, so the pointer stays valid after the call.
template<class Case>
const Case* Find(const std::vector<std::pair<std::string_view, Case>>& cases, std::string_view name)
{
    const auto found = std::find_if(cases.begin(), cases.end(), [name](const auto& entry) { return entry.first == name; });
    return found == cases.end() ? nullptr : &found->second;
}
} // namespace BottomCards

KV_REFLECT(LandlordBadgePanel, "Kolvi.Game.Landlord", "LandlordBadgePanel", GameCore::kGameAssembly)
{
    KV_F(Seat0Landlord);
    KV_F(Seat0Farmer);
    KV_F(Seat1Landlord);
    KV_F(Seat1Farmer);
    KV_F(Seat2Landlord);
    KV_F(Seat2Farmer);
    KV_M(Awake);
}

KV_REFLECT(BottomCardsPanel, "Kolvi.Game.Landlord", "BottomCardsPanel", GameCore::kGameAssembly)
{
    KV_F(BottomCardTemplate);
    KV_F(ScoreLabel);
    KV_M(Awake);
}

void LandlordBadgePanel::BindChildren()
{
    KolviEngine::Transform* root = get_transform().Get();
    // The order must match kMarks and the array in Mark: landlord then farmer for each seat, which
    // is what the index sum in ShowBadges relies on.
    sr::Ref<KolviEngine::GameObject>* marks[6] = {&Seat0Landlord, &Seat0Farmer, &Seat1Landlord,
                                                  &Seat1Farmer,   &Seat2Landlord, &Seat2Farmer};
    for (int32_t i = 0; i < 6; ++i)
        *marks[i] = GameCore::FindChildObjectLogged(root, kMarks[i], BottomCards::kBadgeOwner);
}

// Null stands for an index outside 0 to 5 as well as for a badge that was not bound; ShowBadges
// skips both.
KolviEngine::GameObject* LandlordBadgePanel::Mark(int32_t i) const
{
    const sr::Ref<KolviEngine::GameObject> marks[6] = {Seat0Landlord, Seat0Farmer, Seat1Landlord,
                                                       Seat1Farmer,   Seat2Landlord, Seat2Farmer};
    return i >= 0 && i < 6 ? marks[i].Get() : nullptr;
}

void LandlordBadgePanel::GetNotificationNames()
{
    for (const auto& [name, _] : BottomCards::BadgeCases())
        NameList.emplace_back(name);
}

void LandlordBadgePanel::OnNotification(std::string_view name, sr::Object*)
{
    const BottomCards::BadgeCase* found = BottomCards::Find(BottomCards::BadgeCases(), name);
    if (!found)
        return;
    if (*found == BottomCards::ShowBadgesCase)
        ShowBadges();
    else
        Hide();
}

void LandlordBadgePanel::ShowBadges()
{
    get_gameObject()->SetActive(true);
    // All badges go off first, because the loop at the end only switches badges on and the
    // landlord may sit elsewhere than at the last show.
    for (int32_t i = 0; i < 6; ++i)
        if (KolviEngine::GameObject* mark = Mark(i))
            mark->SetActive(false);
    const CardLogic& logic = CardLogic::get_Instance();
    if (logic.LandlordChair >= kChairs)
        return; // no landlord yet
    const int32_t landlordSeat = logic.ViewSeat(logic.LandlordChair);
    // Even indexes are landlord badges and odd ones farmer badges. With the landlord at seat 1 the
    // loop lights 1, 2 and 5: farmer, landlord, farmer.
    for (int32_t seat = 0; seat < 3; ++seat)
        if (KolviEngine::GameObject* mark = Mark(seat * 2 + (seat == landlordSeat ? 0 : 1)))
            mark->SetActive(true);
}

void LandlordBadgePanel::Hide()
{
    // The badges keep their own active state under the hidden panel; the next ShowBadges resets
    // them.
    get_gameObject()->SetActive(false);
}

void BottomCardsPanel::BindChildren()
{
    KolviEngine::Transform* root = get_transform().Get();
    BottomCardTemplate = GameCore::FindChildLogged(root, kTemplateChild, BottomCards::kOwner);
    ScoreLabel = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(root, kScoreChild, BottomCards::kOwner);
}

void BottomCardsPanel::GetNotificationNames()
{
    for (const auto& [name, _] : BottomCards::CardsCases())
        NameList.emplace_back(name);
}

void BottomCardsPanel::OnNotification(std::string_view name, sr::Object* argument)
{
    const BottomCards::CardsCase* found = BottomCards::Find(BottomCards::CardsCases(), name);
    if (!found)
        return;
    switch (*found)
    {
    case BottomCards::TakeCase:
        if (const std::optional<BottomCardsInfo> record = RecordNotice::Read<BottomCardsInfo>(argument))
            TakeBottomCards(*record);
        break;
    case BottomCards::HideCase: Hide(); break;
    case BottomCards::RedrawCase: Redraw(); break;
    }
}

void BottomCardsPanel::TakeBottomCards(const LandlordRecord67& record)
{
    CardLogic& logic = CardLogic::get_Instance();
    // The record is packed: its fields are copied before use.
    const uint8_t chair = record.LandlordChair;
    // Checked before anything is written, since the chair indexes CardCounts and Hands; a bad one
    // leaves the state and the view unchanged.
    if (chair >= kChairs)
    {
        GameCore::LogWithStack("Bottom cards for chair " + std::to_string(chair) + " taken by nobody", BottomCards::kOwner);
        return;
    }
    const int32_t held = logic.CardCounts[chair];
    // A hand already at or over its capacity gives 0 instead of a negative number, which would
    // make the copied range invalid.
    const int32_t room = std::max(0, int32_t(logic.HandCapacity) - held);
    const int32_t sent = record.BottomCount;
    // With a HandCapacity of 20, 17 cards held and 5 sent, room is 3 and count cannot exceed 3, so
    // the copy below ends within the hand.
    const int32_t count = std::min({sent, int32_t(CardLogic::kBottomSlots), room});
    if (count != sent)
        GameCore::LogWithStack("Bottom cards: " + std::to_string(sent) + " cut to " + std::to_string(count), BottomCards::kOwner);
    const uint8_t score = record.Score;
    logic.LandlordChair = chair;
    logic.Multiplier.Score = score;
    // Only the cards that fit are kept, so the cards drawn below are the same ones that join the
    // hand.
    logic.BottomCards.assign(record.BottomCards, record.BottomCards + count);
    CardArray& hand = logic.Hands[chair];
    // The new cards go in behind the held ones, from index held on; the sort below then covers
    // held + count cards.
    std::copy_n(logic.BottomCards.begin(), count, hand.begin() + held);
    logic.CardCounts[chair] = uint8_t(held + count);
    logic.SortCards(std::span<uint8_t>(hand.data(), logic.HandCapacity), {}, held + count, false);
    Show();
    ClearBottomCards();
    for (const uint8_t card : logic.BottomCards)
        ShowBottomCard(card);
    // Both notices go out after the landlord, the hand and its count are set, so a listener that
    // reads CardLogic finds the new state.
    NotifyCenter::Post(CardAreaPanel::kBottomCardsTaken, BoxArgument<uint8_t>(chair).Get());
    NotifyCenter::Post(Notice::LandlordChosen, BoxArgument<uint8_t>(chair).Get());
    // A score of 3 is shown as 3, while 0 and 1 show kPlainScore.
    GameCore::ShowText(ScoreLabel.Get(), score > 1 ? std::to_string(score) : std::string(kPlainScore));
}

// Draws from BottomCardBuffer and BottomCount, not from the BottomCards that TakeBottomCards
// fills. The hands and the score label stay as they are, and no notice is posted.
void BottomCardsPanel::Redraw()
{
    const CardLogic& logic = CardLogic::get_Instance();
    Show();
    ClearBottomCards();
    // The cap limits both the clones made and the reads from the buffer, should BottomCount be
    // larger than the slots.
    const int32_t count = std::min<int32_t>(logic.BottomCount, int32_t(CardLogic::kBottomSlots));
    for (int32_t i = 0; i < count; ++i)
        ShowBottomCard(logic.BottomCardBuffer[size_t(i)]);
}

void BottomCardsPanel::ShowBottomCard(uint8_t card)
{
    const sr::Ref<KolviEngine::GameObject> clone = CloneCardTemplate(BottomCardTemplate.Get(), kCloneName);
    if (!clone)
        return;
    const sr::Ref<KolviEngine::UI::Image> image = clone->GetComponent<KolviEngine::UI::Image>();
    if (!image)
    {
        GameCore::LogWithStack("Bottom card clone has no image", BottomCards::kOwner);
        return;
    }
    CardSpriteTable* sprites = CardSpriteTable::Current();
    // Without a sprite table the image gets a null sprite, but the clone stays and is cleared like
    // the others.
    image->set_sprite(sprites ? CardSpriteTable::Face(sprites->LargeFaces.Get(), card) : nullptr);
}

// Has to run before each new draw, or the clones of the last one would stay beside the new cards.
void BottomCardsPanel::ClearBottomCards()
{
    DropTemplateSiblings(BottomCardTemplate.Get(), true);
}

void BottomCardsPanel::Show()
{
    get_gameObject()->SetActive(true);
}

void BottomCardsPanel::Hide()
{
    get_gameObject()->SetActive(false);
}
} // namespace Landlord
