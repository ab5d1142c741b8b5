/*
 * Turns a dealt card byte into a cell of the face sheet, and ends a peel by laying the card flat
 * and, if wanted, playing the reveal. `SetCard` maps the byte with `FaceCellOf` and hands the cell
 * to the card; both it and `FinishPeel` need the card assigned first.
 */
#include "Game/Games/BankerAreas/PeelCardHolder.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"

namespace BankerAreas
{
namespace
{
void Require(const sr::Object* object, const char* what)
{
    if (!object)
        sr::Throw<sr::NullReferenceException>(what);
}
} // namespace

KV_REFLECT(PeelCardHolder, "Kolvi.Game.BankerAreas", "PeelCardHolder", GameCore::kGameAssembly)
{
    KV_F(card);
    KV_F(animator);
    KV_F(peelState);
    KV_M(FinishPeel);
}

std::optional<FaceCell> PeelCardHolder::FaceCellOf(uint8_t card)
{
    // 78 is 0x4E, whose suit 4 the range check below would refuse, so these two go first.
    if (card == 78)
        return FaceCell{12, 4};
    if (card == 79)
        return FaceCell{11, 4};
    const int32_t suit = card >> 4;
    const int32_t rank = card & 0x0F;
    if (suit > 3 || rank < 1 || rank > 13)
        return std::nullopt;
    // Without its own case the king, 13, would land in column -1.
    return FaceCell{float(rank == 13 ? 12 : 12 - rank), float(suit)};
}

void PeelCardHolder::SetCard(uint8_t value)
{
    Require(card.Get(), "PeelCardHolder has no card");
    const std::optional<FaceCell> cell = FaceCellOf(value);
    if (!cell)
        return GameCore::Log("Banker table: card byte " + std::to_string(int32_t(value)) + " is no card", "BankerAreas");
    card->SetFaceCell(cell->column, cell->row);
}

void PeelCardHolder::FinishPeel()
{
    peelState = 0;
    Require(card.Get(), "PeelCardHolder has no card");
    // The peel ends before the animator is checked, so a missing animator still leaves it stopped.
    card->StopPeel();
    get_transform()->set_eulerAngles(KolviEngine::Vector3(0, 0, 0));
    if (!playOnFinish)
        return;
    card->RestoreLayer();
    Require(animator.Get(), "PeelCardHolder has no animator");
    const sr::Ref<sr::String> state = sr::String::FromUtf8(kRevealState);
    animator->Play(state.Get());
}
} // namespace BankerAreas
