/*
 * Plays the effect, sounds and voice line of a relayed hand at the seat of its chair. A hand
 * notice starts a coroutine that waits before ShowHand classifies the cards, while a figure notice
 * restarts its effect at once. Singles, bombs and rockets have their own branches, other types are
 * looked up in the Rows table, and a type found nowhere gets the play mark. The mark depends on
 * the PlayCounter shared through CardLogic, which rises after each shown hand but not after a
 * pass. BindEffects has to fill Effects before an effect can be shown.
 */
#include "Game/Games/Landlord/HandEffectPanel.h"

#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/Landlord/CardLogic.h"
#include "Game/Games/Landlord/GameController.h"
#include "Game/Games/Landlord/NotifyCenter.h"
#include "Game/Games/Landlord/SeatFiguresPanel.h"
#include "Game/Games/Landlord/TableAssetLoader.h"
#include "Game/Games/Landlord/TableNotices.h"

namespace Landlord
{
namespace HandEffects
{
constexpr const char* kOwner = "Hand effects";

// By card type: the effect slot (-1 none, -2 the play mark), the extra sound first, the voice
// suffix after the prefix (null: the play mark's own, or the single card's value).
struct Row
{
    CardType type;
    int32_t slot;
    const char* extra;
    const char* voice;
};
constexpr int32_t kNoEffect = -1;
constexpr int32_t kPlayMark = -2;
// Built on the first call. Every row needs a voice, since ShowHand appends it and ClipPaths makes
// a string_view of it without a null test. The array size is written twice and has to grow with
// the rows.
const std::array<Row, 12>& Rows()
{
    using P = HandEffectPanel;
    static const std::array<Row, 12> rows = {{
        {CardType(2), kNoEffect, nullptr, P::kPairSuffix},
        {CardType(4), P::StraightSlot, nullptr, "_straight"},
        {CardType(8), P::ThreeOneSlot, nullptr, "_three_one"},
        {CardType(9), P::ThreeTwoSlot, nullptr, "_three_two"},
        {CardType(10), P::ThreeTwoSlot, nullptr, "_three_two"},
        {CardType(12), P::PairRunSlot, nullptr, "_pairs"},
        {CardType(14), P::PlaneSlot, P::kExtraA, P::kExtraA},
        {CardType(16), P::PlaneSlot, P::kExtraA, "_planes"},
        {CardType(20), P::PlaneSlot, P::kExtraA, "_planes"},
        {CardType(24), P::FourWithSlot, P::kExtraA, "_four_two"},
        {CardType(25), P::FourWithSlot, P::kExtraA, "_four_two"},
        {CardType(26), P::FourWithSlot, P::kExtraA, "_four_pairs"},
    }};
    return rows;
}
} // namespace HandEffects

KV_REFLECT(HandEffectPanel, "Kolvi.Game.Landlord", "HandEffectPanel", GameCore::kGameAssembly)
{
    b.Trace(&HandEffectPanel::Effects);
    KV_M(Awake);
}

void HandEffectPanel::BindEffects()
{
    KolviEngine::Transform* root = get_transform().Get();
    // The seats lie one after another in a flat list: seat 2, slot 5 is index 2 * 18 + 5 = 41 and
    // the child "Effect2_5".
    for (size_t seat = 0; seat < kSeats; ++seat)
        for (size_t slot = 0; slot < kSlots; ++slot)
            Effects[seat * kSlots + slot] =
                GameCore::FindChildLogged(root, "Effect" + std::to_string(seat) + "_" + std::to_string(slot), HandEffects::kOwner);
}

KolviEngine::Transform* HandEffectPanel::EffectAt(int32_t viewSeat, int32_t slot) const
{
    // Both parts are checked separately because slot 18 of seat 0 would otherwise land on slot 0
    // of seat 1. The null returned here is accepted by RestartEffect.
    if (viewSeat < 0 || viewSeat >= int32_t(kSeats) || slot < 0 || slot >= int32_t(kSlots))
        return nullptr;
    return Effects[size_t(viewSeat) * kSlots + size_t(slot)].Get();
}

void HandEffectPanel::GetNotificationNames()
{
    // Each name listed here needs its branch in OnNotification.
    for (const std::string_view name : {Notice::PlayRelayE, std::string_view(SeatFiguresPanel::kEffectA), std::string_view(SeatFiguresPanel::kEffectB)})
        NameList.emplace_back(name);
}

void HandEffectPanel::OnNotification(std::string_view name, sr::Object* argument)
{
    if (name == Notice::PlayRelayE)
    {
        // An argument that does not hold a PlayInfo gives no value and the notice is ignored.
        if (const std::optional<PlayInfo> hand = RecordNotice::Read<PlayInfo>(argument))
            StartCoroutine(PlayHandEffects(sr::Ref<HandEffectPanel>(this), *hand));
    }
    else if (name == SeatFiguresPanel::kEffectA || name == SeatFiguresPanel::kEffectB)
    {
        if (const std::optional<int32_t> chair = UnboxArgument<int32_t>(argument))
            ShowFigureEffect(*chair, name == SeatFiguresPanel::kEffectA ? ClockFlaggedSlot : SatFlaggedSlot);
    }
}

void HandEffectPanel::RestartEffect(KolviEngine::Transform* effect)
{
    if (!effect)
        return; // its binding's line was written
    const sr::Ref<KolviEngine::GameObject> object = effect->get_gameObject();
    if (object->get_activeSelf())
        object->SetActive(false);
    object->SetActive(true);
}

// Takes the flagged slot of a pair and adds one for a player without the flag: ClockFlaggedSlot 16
// becomes ClockSlot 17. An empty chair shows nothing.
void HandEffectPanel::ShowFigureEffect(int32_t chair, int32_t flaggedSlot)
{
    if (chair < 0 || chair >= int32_t(kChairs))
        return;
    const sr::Ref<GameCore::IUserInfo> player = GameController::Instance()->GetPlayer(chair);
    if (!player)
        return;
    // The flagged slot comes first in each pair.
    RestartEffect(EffectAt(CardLogic::get_Instance().ViewSeat(chair), player->get_PortraitFlag() ? flaggedSlot : flaggedSlot + 1));
}

// The parameters are taken by value because the coroutine outlives the call that starts it; a
// reference to the notice's hand would dangle after the wait.
sr::Enumerator HandEffectPanel::PlayHandEffects(sr::Ref<HandEffectPanel> panel, PlayInfo hand)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(0.0f);
    // The reference keeps the panel object in memory but not its game object, so both are tested
    // again after the wait.
    if (!panel || !panel->get_gameObject())
        co_return; // the table closed meanwhile
    panel->ShowHand(hand);
}

void HandEffectPanel::ShowHand(const PlayInfo& hand)
{
    // The relay lets no other chair nor a longer hand through; the record is packed, so copied.
    const int32_t chair = hand.Chair, n = std::min<int32_t>(hand.Count, int32_t(kMaxCards));
    if (chair >= int32_t(kChairs))
        return;
    CardLogic& logic = CardLogic::get_Instance();
    const std::string prefix = std::string(kVoiceFolder) + std::string(logic.VoicePrefix(chair));
    // Cleared per hand, so the list never mixes the clips of two hands.
    LastSounds.clear();
    // A pass returns before the card sound and before the counter rises, so it does not move the
    // play marks on.
    if (n == 0)
    {
        PlayClip(prefix + kPassSuffix + std::to_string(KolviEngine::Random::Range(1, kPassLines + 1)));
        return;
    }
    const CardType type = Classify(hand);
    // The low four bits are the face: 0x07 gives 8, 0x2D gives 14, and the jokers 0x4E and 0x4F
    // give 15 and 16.
    const int32_t value = (hand.Cards[0] & 0x0F) + 1;
    const int32_t seat = logic.ViewSeat(chair);
    PlayClip(std::string(kVoiceFolder) + kCardSound);
    if (type == CardType(1))
    {
        const uint8_t card = hand.Cards[0];
        // A joker has its own slot and skips the play mark, and with it the mark's spoken line.
        if (card == 0x4E || card == 0x4F)
            RestartEffect(EffectAt(seat, card == 0x4E ? FirstJokerSlot : SecondJokerSlot));
        else
            ShowPlayMark(chair);
        // Asked for after ShowPlayMark, so a mark line comes before the card's value.
        PlayClip(prefix + std::to_string(value));
    }
    else if (type == CardType::Bomb || type == CardType::Rocket)
    {
        PlayClip(std::string(kVoiceFolder) + kExtraB);
        RestartEffect(EffectAt(seat, type == CardType::Bomb ? BombSlot : RocketSlot));
        PlayClip(prefix + (type == CardType::Bomb ? kBombVoice : kRocketVoice));
    }
    else if (const auto row = std::find_if(HandEffects::Rows().begin(), HandEffects::Rows().end(),
                                           [type](const HandEffects::Row& r) { return r.type == type; });
             row != HandEffects::Rows().end())
    {
        if (row->extra)
            PlayClip(std::string(kVoiceFolder) + row->extra);
        // A negative slot means no effect object; a pair is only heard.
        if (row->slot >= 0)
            RestartEffect(EffectAt(seat, row->slot));
        // Only a pair appends its value: two nines by face, 0x09 and 0x19, ask for "_pair_10".
        PlayClip(prefix + row->voice + (type == CardType(2) ? std::to_string(value) : std::string()));
    }
    else
        ShowPlayMark(chair);
    // Raised last, because ShowPlayMark has to see the number of hands before this one.
    ++logic.PlayCounter;
}

CardType HandEffectPanel::Classify(const PlayInfo& hand)
{
    // Clamped here too, since Classify is public and can be given a record that ShowHand has not
    // cut.
    const int32_t n = std::min<int32_t>(hand.Count, int32_t(kMaxCards));
    return CardLogic::get_Instance().GetCardType(Cards(hand.Cards, size_t(n)), n);
}

void HandEffectPanel::ShowPlayMark(int32_t chair)
{
    CardLogic& logic = CardLogic::get_Instance();
    const int32_t played = logic.PlayCounter;
    // No hand before gives the first mark, one or two the second, three or more the later one.
    RestartEffect(EffectAt(logic.ViewSeat(chair), played == 0 ? FirstMarkSlot : played <= 2 ? SecondMarkSlot : LaterMarkSlot));
    // The first mark is silent.
    if (played > 0)
        PlayClip(std::string(kVoiceFolder) + std::string(logic.VoicePrefix(chair)) + kMarkSuffix +
                 std::to_string(KolviEngine::Random::Range(1, kMarkLines + 1)));
}

// Has to mirror the names put together in ShowHand and ShowPlayMark: a clip added there must be
// added here as well.
std::vector<std::string> HandEffectPanel::ClipPaths()
{
    const std::string folder = kVoiceFolder;
    std::vector<std::string> paths = {folder + kCardSound, folder + kExtraA, folder + kExtraB};
    const auto add = [&paths](std::string path) {
        // Several rows share a voice, such as types 9 and 10 with "_three_two", so repeats are
        // dropped while the order is kept.
        if (std::find(paths.begin(), paths.end(), path) == paths.end())
            paths.push_back(std::move(path));
    };
    // A single says its value (the face plus one, the jokers 15 and 16), a pair its face's.
    constexpr int32_t kLowestValue = 2, kHighestPair = 14, kHighestSingle = (CardLogic::kBigJoker & 0x0F) + 1;
    for (const std::string_view voice : CardLogic::kVoicePrefixes)
    {
        const std::string prefix = folder + std::string(voice);
        for (int32_t line = 1; line <= kPassLines; ++line)
            add(prefix + kPassSuffix + std::to_string(line));
        for (int32_t line = 1; line <= kMarkLines; ++line)
            add(prefix + kMarkSuffix + std::to_string(line));
        for (int32_t value = kLowestValue; value <= kHighestSingle; ++value)
            add(prefix + std::to_string(value));
        for (int32_t value = kLowestValue; value <= kHighestPair; ++value)
            add(prefix + kPairSuffix + std::to_string(value));
        // The pair's suffix is no clip without a value, and its numbered clips were added just
        // above.
        for (const HandEffects::Row& row : HandEffects::Rows())
            if (std::string_view(row.voice) != kPairSuffix)
                add(prefix + row.voice);
        add(prefix + kBombVoice);
        add(prefix + kRocketVoice);
    }
    return paths;
}

void HandEffectPanel::PlayClip(const std::string& name)
{
    // Noted before the loader is asked, so the list shows what was requested, whether or not it
    // could be played.
    LastSounds.push_back(name);
    TableAssetLoader::get_Instance().PlayClip(name);
}
} // namespace Landlord
