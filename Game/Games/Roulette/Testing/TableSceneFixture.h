#pragma once
// A roulette table's scene as the content writes it, over the chip pool's fixture: the chip
// holders, six seats with their stands, the free-seat board, the result marker, the wheel's face and ball, and the 50
// bet-area quads.
#include <span>
#include <string>
#include <vector>

#include "Game/Games/Roulette/ChipManager.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/SpinLibrary.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "Game/Games/Roulette/Testing/ChipPoolFixture.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Roulette::Testing
{
class TableSceneTest : public ChipPoolTest
{
public:
    TableSceneTest()
    {
        quad = KolviEngine::Mesh::Create();
        const sr::Ref<sr::Array<KolviEngine::Vector3>> corners = sr::Array<KolviEngine::Vector3>::New(4);
        (*corners)[0] = KolviEngine::Vector3(-0.5f, -0.25f, 0);
        (*corners)[1] = KolviEngine::Vector3(0.5f, -0.25f, 0);
        (*corners)[2] = KolviEngine::Vector3(0.5f, 0.25f, 0);
        (*corners)[3] = KolviEngine::Vector3(-0.5f, 0.25f, 0);
        quad->set_vertices(corners.Get());
        // The table's start makes the spin library; with no bundle here each bank is missing,
        // which the start-up's own tests do not look at.
        GamePlatform::LogRecorder banksMissing;
        SpinLibrary::get_Instance();
    }
    // The scene as the content writes it: chips, six seats with stands and 50 bet-area quads.
    // Areas follow `order` when given, else 0-49.
    KolviEngine::GameObject* MakeScene(bool withSeats = true, std::span<const int32_t> order = {})
    {
        KolviEngine::GameObject* root = NewObject("Roulette");
        ChipManager::BuildHolders(Child(root, RouletteTable::kChipsName)->get_transform().Get());
        if (withSeats)
        {
            KolviEngine::GameObject* seatHolder = Child(root, RouletteTable::kSeatsName);
            for (int32_t i = 0; i < 6; ++i)
            {
                KolviEngine::GameObject* seat = Child(seatHolder, ("Seat" + std::to_string(i)).c_str());
                Child(Child(seat, TableSeat::kViewName), SeatChipStand::kColumnName);
                Child(seat, TableSeat::kNameAnchorName);
            }
        }
        KolviEngine::GameObject* board = Child(root, RouletteTable::kSeatBoardName);
        for (int32_t i = 0; i < 5; ++i)
            Child(board, std::to_string(i).c_str());
        Child(root, ResultMarker::kMarkerName)->get_transform()->set_position(KolviEngine::Vector3(0, 1, -3));
        KolviEngine::GameObject* wheel = Child(root, RouletteTable::kWheelName);
        Child(wheel, WheelRotor::kFaceName);
        Child(wheel, WheelRotor::kBallName);
        KolviEngine::GameObject* areas = Child(root, RouletteTable::kBetAreasName);
        std::vector<int32_t> ids(order.begin(), order.end());
        if (ids.empty())
            for (int32_t i = 0; i < 50; ++i)
                ids.push_back(i);
        for (const int32_t i : ids)
            Child(areas, ("Area" + std::to_string(i)).c_str())->AddComponent<KolviEngine::MeshFilter>()->set_mesh(quad.Get());
        return root;
    }
    sr::Ref<RouletteTable> Start(KolviEngine::GameObject* root)
    {
        return sr::Cast<RouletteTable>(root->AddComponent(sr::TypeOf<RouletteTable>()));
    }
    sr::Ref<KolviEngine::Mesh> quad;
};
} // namespace Roulette::Testing
