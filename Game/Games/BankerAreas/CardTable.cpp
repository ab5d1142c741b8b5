/*
 * Spawns a round's cards on their hands' rows, plays each card's deal as a timed coroutine and
 * then turns the fifth cards over hand by hand. The table places a card and gives it its face
 * before starting its deal; from there the card runs itself, waiting, firing the dealer's trigger
 * and flying or dropping to its anchor. Control returns to the table when the card of the last
 * order lands, which starts the coroutines for the reveal, the rank labels and the area marks.
 * Placing and reveal share the fifth-card list in TableData, so a hand taken off it in between is
 * not revealed.
 */
#include "Game/Games/BankerAreas/CardTable.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/BankerAreas/HandRanks.h"
#include "Game/Games/BankerAreas/SmallViews.h"
#include "Game/Games/BankerAreas/TableData.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"

namespace BankerAreas
{
KV_REFLECT(DealtCard, "Kolvi.Game.BankerAreas", "DealtCard", GameCore::kGameAssembly)
{
    KV_F(hand);
    KV_F(order);
    KV_F(slot);
    KV_F(model);
    KV_F(holder);
    KV_F(playReveal);
    KV_M(Start);
    KV_M(Update);
}
KV_REFLECT(CardTable, "Kolvi.Game.BankerAreas", "CardTable", GameCore::kGameAssembly)
{
    KV_F(deck);
    KV_F(handOver);
    KV_M(Start);
    b.Trace(&CardTable::anchors);
}

namespace
{
void LogError(const std::string& text) { KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(text))); }

// Hand 0 has the last row and hands 1-4 have rows 0-3, so hand 3 gives row 2. The hand must
// already be in range, which AnchorOf checks first.
size_t RowOf(int32_t hand) { return hand == 0 ? kHandCount - 1 : size_t(hand - 1); }

sr::Ref<CardTable> Table() { return TableView<CardTable>(); }
} // namespace

void DealtCard::Start()
{
    if (!model)
        model = GameCore::FindChildLogged(get_transform().Get(), kModelChild, "DealtCard");
    // The holder sits two levels above its card mesh, which lies under the model.
    if (!holder)
    {
        holder = get_gameObject()->GetComponent<PeelCardHolder>();
        if (!holder)
            LogError("DealtCard: the card has no card holder");
    }
    // SetFace stores only the cell while the holder is still unknown, so a face set before Start
    // reaches the mesh here.
    if (face && holder && holder->card)
        holder->card->SetFaceCell(face->column, face->row);
}

void DealtCard::Update()
{
    if (!holder || !holder->card || !face)
        return;
    // The collider follows the card's world rotation: on while the card is turned over, off once
    // it lies flat at z 0 or Reveal has ended peeling.
    const bool turned = get_transform()->get_eulerAngles().z != 0.0f;
    if (const sr::Ref<KolviEngine::Collider> collider = holder->card->GetComponent<KolviEngine::Collider>())
        collider->set_enabled(turned && peelAllowed);
}

void DealtCard::SetFace(uint8_t card)
{
    face = PeelCardHolder::FaceCellOf(card);
    if (!face)
    {
        // A bad byte must not show another card: no face, no peel, no turn.
        peelAllowed = false;
        GameCore::Log("Banker table: card byte " + std::to_string(int32_t(card)) + " is no card, dealt face down", kBankerLogTag);
        return;
    }
    if (holder && holder->card)
        holder->card->SetFaceCell(face->column, face->row);
}

// The fields are stored before the coroutine starts because it reads slot after its waits to
// choose the path, and Land reads order.
void DealtCard::Deal(int32_t dealOrder, int32_t dealHand, int32_t dealSlot)
{
    order = dealOrder;
    hand = dealHand;
    slot = dealSlot;
    StartCoroutine(DealRoutine(RoundResult::DelayOf(order, slot)));
}

sr::Enumerator DealtCard::DealRoutine(float delay)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay);
    if (const sr::Ref<StateTrigger> dealer = TableView<StateTrigger>())
        dealer->Fire();
    co_yield sr::New<KolviEngine::WaitForSeconds>(kTriggerWait);
    if (slot == 4)
        DropIn();
    else
        FlyIn();
}

// Two tweens in a row, 0.1 s to the hand-over point and 0.5 s to the anchor. With the 0.1 s
// trigger wait, a card lands 0.7 s after its order's delay.
void DealtCard::FlyIn()
{
    KolviEngine::Transform* own = get_transform().Get();
    const sr::Ref<CardTable> table = Table();
    // PlaceCard has already put the card at its anchor, so the goal must be read before the card
    // jumps to the deck.
    const KolviEngine::Vector3 rest = own->get_position();
    own->set_localScale({2.3f, 0.5f, 2.6f});
    if (!table || !table->deck || !table->handOver)
    {
        LogError("DealtCard: the table has no deck or hand-over point");
        // Without both points there is no path to fly, so the card lands where it was placed and
        // the round goes on.
        return Land();
    }
    own->set_position(table->deck->get_position());
    const sr::Ref<DealtCard> self(this);
    const KolviEngine::Vector3 over = table->handOver->get_position();
    Tweening::DOMove(own, over, kToHandOver)->OnComplete(Tweening::TweenCallback::FromLambda([self, over, rest] {
        KolviEngine::Transform* card = self->get_transform().Get();
        card->set_position({over.x, over.y + kLift, over.z});
        PlayTableEffect(ClipLoader::get_Instance().Load(kCardClip).Get());
        // The card turns over during the second leg and would end at z 180; Land then sets a card
        // with a face flat.
        Tweening::DOLocalRotate(card, {0, 0, 180}, kToAnchor);
        Tweening::DOMove(card, rest, kToAnchor)->OnComplete(Tweening::TweenCallback::FromLambda([self] { self->Land(); }));
    }));
}

// The fifth card already lies turned at its anchor, so giving it its size is the whole animation
// and it lands at once.
void DealtCard::DropIn()
{
    get_transform()->set_localScale({2.3f, 0.5f, 2.6f});
    Land();
}

void DealtCard::Land()
{
    landed = true;
    if (slot != 4 && face)
        get_transform()->set_localEulerAngles({0, 0, 0});
    // Orders run from 0 to 24 for 25 cards, so only the last card's landing starts the reveal.
    if (order >= kLastOrder)
        if (const sr::Ref<CardTable> table = Table())
            table->StartReveal();
}

void DealtCard::Reveal()
{
    peelAllowed = false;
    if (holder && holder->card)
    {
        holder->playOnFinish = playReveal ? 1 : 0;
        // The holder ends the peel flat, its collider off, and plays the reveal.
        holder->FinishPeel();
    }
    get_transform()->set_eulerAngles({0, 0, 0});
}

void CardTable::Start()
{
    KolviEngine::Transform* own = get_transform().Get();
    for (size_t row = 0; row < kHandCount; ++row)
        for (size_t slot = 0; slot < 5; ++slot)
        {
            // Each row is a child that holds its own anchors, as in "AreaA/AreaA1". They are
            // stored row by row, five to a row, which AnchorOf relies on.
            const std::string name = kRowNames[row];
            anchors[row * 5 + slot] = GameCore::FindChildLogged(own, name + "/" + name + std::to_string(slot + 1), "CardTable");
        }
    deck = GameCore::FindChildLogged(own, kDeck, "CardTable");
    handOver = GameCore::FindChildLogged(own, kHandOver, "CardTable");
}

KolviEngine::Transform* CardTable::AnchorOf(int32_t hand, int32_t slot) const
{
    if (hand < 0 || hand >= int32_t(kHandCount) || slot < 0 || slot >= 5)
        return nullptr;
    // Hand 3, slot 4 is row 2, index 14; hand 0, slot 2 is row 4, index 22. The result is also
    // null when Start did not find that anchor.
    return anchors[RowOf(hand) * 5 + size_t(slot)].Get();
}

sr::Ref<DealtCard> CardTable::DealCard(int32_t slot, int32_t hand, uint8_t card, int32_t order)
{
    KolviEngine::Transform* anchor = AnchorOf(hand, slot);
    if (!anchor)
    {
        LogError("CardTable: no anchor for hand " + std::to_string(hand));
        return nullptr;
    }
    const std::string path = kCardPrefab;
    // The parent is the row, not the anchor: PlaceCard copies the anchor's local position, and
    // ClearSlot looks for cards among the row's children.
    const sr::Ref<KolviEngine::GameObject> made =
        spawner ? spawner(path, anchor->get_parent().Get()) : ClipLoader::get_Instance().SpawnPrefab(path, anchor->get_parent().Get());
    if (!made)
        return nullptr;
    return PlaceCard(made.Get(), slot, hand, card, order);
}

sr::Ref<DealtCard> CardTable::PlaceCard(KolviEngine::GameObject* made, int32_t slot, int32_t hand, uint8_t card, int32_t order)
{
    KolviEngine::Transform* anchor = AnchorOf(hand, slot);
    if (!made || !anchor)
        return nullptr;
    // A spawner may hand over an inactive object, so it is switched on before Deal starts a
    // coroutine on it.
    made->SetActive(true);
    KolviEngine::Transform* own = made->get_transform().Get();
    // Zero scale hides the card at its anchor until FlyIn or DropIn gives it its size.
    own->set_localScale({0, 0, 0});
    const float y = deck ? deck->get_localEulerAngles().y : 0.0f;
    const bool faceless = !PeelCardHolder::FaceCellOf(card);
    own->set_localEulerAngles({0, y, slot == 4 || faceless ? 180.0f : 0.0f});
    if (slot == 4)
    {
        TableData& data = TableData::get_Instance();
        if (data.fifthCards.contains(hand))
            LogError("CardTable: hand " + std::to_string(hand) + " already has a fifth card, replaced");
        // Keyed by hand, so a second fifth card takes the entry; the earlier card's object stays
        // in the row until the row is cleared.
        data.fifthCards[hand] = sr::Ref<KolviEngine::Transform>(own);
    }
    own->set_localPosition(anchor->get_localPosition());
    const sr::Ref<DealtCard> dealt = made->GetComponent<DealtCard>();
    if (!dealt)
    {
        LogError("CardTable: the card " + std::to_string(int32_t(card)) + " has no DealtCard");
        return nullptr;
    }
    // The face is settled before the deal starts, since Land uses it to decide whether the card
    // ends face up.
    dealt->SetFace(card);
    dealt->Deal(order, hand, slot);
    return dealt;
}

void CardTable::StartReveal()
{
    StartCoroutine(ShowAreaMarks(kMarksDelay));
    const std::array<int32_t, kHandCount> hands = RoundResult::RevealOrder(TableData::get_Instance().dealStartHand);
    const auto& fifth = TableData::get_Instance().fifthCards;
    for (size_t i = 0; i < kHandCount; ++i)
    {
        const auto found = fifth.find(hands[i]);
        // An early end emptied the list: that hand is not turned.
        if (found == fifth.end() || !found->second)
        {
            GameCore::Log("Banker table: hand " + std::to_string(hands[i]) + " has no fifth card to turn", kBankerLogTag);
            continue;
        }
        // The delay is the place in the reveal order, not a count of the cards found, so a skipped
        // hand leaves its second empty and the later hands keep their times.
        StartCoroutine(RevealHand(hands[i], found->second, float(i)));
    }
}

sr::Enumerator CardTable::RevealHand(int32_t hand, sr::Ref<KolviEngine::Transform> card, float delay)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kRevealWait + delay);
    if (card)
    {
        const sr::Ref<DealtCard> dealt = card->get_gameObject()->GetComponent<DealtCard>();
        // A card of no face stays face down.
        if (!dealt || dealt->HasFace())
        {
            card->set_localEulerAngles({0, 0, 0});
            if (dealt)
                dealt->Reveal();
        }
    }
    // This wait and the label come whether or not the card was turned, so a hand whose fifth card
    // has no face still shows its rank.
    co_yield sr::New<KolviEngine::WaitForSeconds>(kRankWait);
    if (const sr::Ref<HandRankView> ranks = TableView<HandRankView>())
    {
        ranks->ShowRank(hand);
        ranks->PlayRankVoice(hand);
    }
}

sr::Enumerator CardTable::ShowAreaMarks(float delay)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kRevealWait + delay);
    const sr::Ref<AreaWinMarks> marks = TableView<AreaWinMarks>();
    if (!marks)
        co_return;
    const RoundResult& result = RoundResult::get_Instance();
    for (size_t area = 0; area < kAreaCount; ++area)
        marks->SetMark(int32_t(area), result.areaResults[area] > 0);
}

void CardTable::ClearHands()
{
    // The first anchor of each row serves to find the row; a row without it is passed over.
    for (size_t row = 0; row < kHandCount; ++row)
        if (anchors[row * 5])
            ClearSlot(anchors[row * 5]->get_parent().Get());
}

void CardTable::ClearSlot(KolviEngine::Transform* row)
{
    if (!row)
        return;
    const std::string rowName = row->get_name() ? row->get_name()->ToUtf8() : std::string();
    // Counting down keeps the indexes still to be visited valid if a child leaves the row.
    for (int32_t child = row->get_childCount() - 1; child >= 0; --child)
    {
        const sr::Ref<KolviEngine::Transform> item = row->GetChild(child);
        const std::string name = item->get_name() ? item->get_name()->ToUtf8() : std::string();
        bool anchor = false;
        // A child is kept if its name is one of the 25 anchor names, whichever row it lies in. A
        // card must therefore not be named like an anchor.
        for (const char* prefix : kRowNames)
            for (int32_t slot = 1; slot <= 5; ++slot)
                anchor = anchor || name == prefix + std::to_string(slot);
        if (!anchor)
            KolviEngine::Object::Destroy(item->get_gameObject().Get());
    }
}
} // namespace BankerAreas
