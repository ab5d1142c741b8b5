#pragma once
// The banker table's dealt cards: the table's card anchors (rows "AreaA".."AreaD" for hands 1-4 and
// "Banker" for hand 0, anchors named row + 1..5), the deck and the hand-over point; the deal's timing
// per card and the fifth cards turned one hand a second twelve seconds after the last card lands.
// A byte of no card is dealt face down and never turned. Main thread.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Game/Games/BankerAreas/BankerRecords.h"
#include "Game/Games/BankerAreas/PeelCardHolder.h"
#include "ScriptAPI/ScriptTypes.h"

namespace BankerAreas
{
class DealtCard final : public KolviEngine::UserBehaviour
{
    KV_CLASS(DealtCard, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kModelChild = "Model";
    static constexpr const char* kCardClip = "Sound/card_deal";
    static constexpr float kTriggerWait = 0.1f;
    static constexpr float kToHandOver = 0.1f;
    static constexpr float kToAnchor = 0.5f;
    static constexpr float kLift = 0.2f;
    static constexpr float kCardVolume = 0.5f;
    static constexpr int32_t kLastOrder = 24;

    // The model child and the card's peel holder (whose card is the mesh drawn).
    void Start();
    // A turned card may be peeled while peeling is allowed.
    void Update();
    // The byte's face cell to the mesh; a byte of no card is one line and no face.
    void SetFace(uint8_t card);
    // Stores them and starts the deal animation after the order's delay.
    void Deal(int32_t order, int32_t hand, int32_t slot);
    // Face up for good: no more peeling, the mesh flat, the reveal played.
    void Reveal();

    bool HasFace() const { return face.has_value(); }

    int32_t hand = 0;
    int32_t order = 0;
    int32_t slot = 0;
    bool peelAllowed = true;
    bool playReveal = true;
    bool landed = false;
    std::optional<FaceCell> face;
    sr::Ref<KolviEngine::Transform> model;
    sr::Ref<PeelCardHolder> holder;

private:
    sr::Enumerator DealRoutine(float delay);
    // Slots 0-3 fly from the deck over the hand-over point; the fifth card drops in place.
    void FlyIn();
    void DropIn();
    void Land();
};

class CardTable final : public KolviEngine::UserBehaviour
{
    KV_CLASS(CardTable, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kRowNames[kHandCount] = {"AreaA", "AreaB", "AreaC", "AreaD", "Banker"};
    static constexpr const char* kDeck = "Deck";
    static constexpr const char* kHandOver = "HandOver";
    // One card prefab for every byte: the face comes from the sheet, so a byte of no card is
    // dealt too (face down), not lost to a missing prefab.
    static constexpr const char* kCardPrefab = "Cards/card";
    static constexpr float kRevealWait = 12.0f;
    static constexpr float kRankWait = 1.2f;
    static constexpr float kMarksDelay = 7.5f;

    // Makes a card's object from its prefab path under the parent; the table's default is the
    // clip loader's prefab spawner.
    using Spawner = std::function<sr::Ref<KolviEngine::GameObject>(const std::string& path, KolviEngine::Transform* parent)>;

    void Start();
    // The anchor of a hand's slot (hand 0: the banker's row), null outside the table.
    KolviEngine::Transform* AnchorOf(int32_t hand, int32_t slot) const;
    // Spawns the card's prefab under the anchor's row and starts its deal; null when the anchor or
    // prefab is missing.
    sr::Ref<DealtCard> DealCard(int32_t slot, int32_t hand, uint8_t card, int32_t order);
    // Places a made card at its anchor, turned for the fifth slot (and for a byte of no card) and
    // listed as the hand's fifth card, and starts its deal.
    sr::Ref<DealtCard> PlaceCard(KolviEngine::GameObject* made, int32_t slot, int32_t hand, uint8_t card, int32_t order);
    // The marks at 19.5 s and the fifth cards from the start hand on, one a second from 12 s.
    void StartReveal();
    void ClearHands();
    // Destroys every child of the row but its five anchors.
    static void ClearSlot(KolviEngine::Transform* row);

    sr::Vector<sr::Ref<KolviEngine::Transform>> anchors = sr::Vector<sr::Ref<KolviEngine::Transform>>(kHandCount * 5);
    sr::Ref<KolviEngine::Transform> deck;
    sr::Ref<KolviEngine::Transform> handOver;
    Spawner spawner;

private:
    sr::Enumerator RevealHand(int32_t hand, sr::Ref<KolviEngine::Transform> card, float delay);
    sr::Enumerator ShowAreaMarks(float delay);
};
} // namespace BankerAreas
