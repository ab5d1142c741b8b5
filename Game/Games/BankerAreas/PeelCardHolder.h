#pragma once
// The holder of a peelable card (two levels above the card's object): it gives the card the face
// of the value dealt to it and ends the card's peel when the card reports the reveal. Main
// thread.
#include <cstdint>
#include <optional>

#include "Game/Core/Common/CardPeel.h"

namespace BankerAreas
{
// A card's cell (column, row) in the face sheet.
struct FaceCell
{
    float column;
    float row;
    bool operator==(const FaceCell&) const = default;
};

class PeelCardHolder final : public GameCore::PeelCardHolderBase
{
    KV_CLASS(PeelCardHolder, GameCore::PeelCardHolderBase)
public:
    static constexpr const char* kRevealState = "Reveal";

    // A card byte's cell: the suit's row (0 to 3) and in it queen 0, jack 1, ten 2 ... two 10,
    // ace 11, king 12; the two cards of the fifth row 78 → 12 and 79 → 11; none for any other
    // byte (no card of the sheet: a bad byte must not show as the first cell's card).
    static std::optional<FaceCell> FaceCellOf(uint8_t card);

    // The card shows the value's cell; a byte of no card is one line and the face stays unset.
    void SetCard(uint8_t card);
    // Ends the peel flat and upright; with play-on-finish the card's layer comes back and the
    // animator plays the reveal. A missing card or animator raises the null-reference error.
    void FinishPeel() override;

    sr::Ref<GameCore::CardPeel> card;
    sr::Ref<KolviEngine::Animator> animator;
    uint8_t peelState = 0;
};
} // namespace BankerAreas
