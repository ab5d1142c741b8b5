/*
 * Wires a complete machine in the constructor, so that a test only has to start a spin and step
 * frames. MiddleRow makes a board and Spin wraps it in a result record; RunUntilParked then runs
 * frames until no roller moves. The lists are filled in cell order, reel by reel with three rows
 * each, and that shared index ties slots, images and rollers together. Enabling comes after the
 * wiring, and the destructor disables before it destroys.
 */
#pragma once
// A whole machine board for the views' tests: five reel tops along x at y 0, the bottom bound at
// y -300, fifteen cell slots, fifteen rolling symbols (one per cell, row 2 starting at the top so
// that it comes in last of its reel; reel r wraps 8 + r times, so the reels stop left to right),
// fifteen result and board cells, symbol and board sprites, the win banner and the sound board
// with one named clip per effect.
#include <string>

#include "Game/Games/SlotMachine/ReelViews.h"
#include "Game/Games/SlotMachine/SlotSoundBoard.h"
#include "Game/Games/SlotMachine/Testing/SlotSceneTest.h"
#include "UI/Testing/TestSprites.h"

namespace SlotMachine::Testing
{
// Fillers that make no line, with line 0 (the middle row) carrying the five symbols.
inline std::array<int32_t, kCellCount> MiddleRow(const std::array<int32_t, kReelCount>& line)
{
    std::array<int32_t, kCellCount> cells{};
    for (size_t reel = 0; reel < kReelCount; ++reel)
    {
        cells[reel * 3] = reel % 2 == 0 ? 8 : 7;
        cells[reel * 3 + 1] = line[reel];
        cells[reel * 3 + 2] = reel % 2 == 0 ? 7 : 8;
    }
    return cells;
}

// Base is a parameter so that the same machine can stand on another fixture that offers these
// helpers. As Base is a dependent type, its names need the using lines or `this->`.
template<class Base>
class ReelRigOn : public Base
{
protected:
    static constexpr float kBottom = -300.0f;
    using Base::Child;
    using Base::NewClip;
    using Base::NewObject;
    using Base::RunFrames;

    ReelRigOn()
    {
        KolviEngine::GameObject* root = NewObject("Machine");
        reels = this->template Add<ReelController>(root);
        reels->Awake();
        board = this->template Add<ReelBoard>(root);
        board->Awake();
        reels->IdleView = Child(root, "Idle");
        reels->SpinView = Child(root, "Spin");
        for (int32_t symbol = 0; symbol < kSymbolCount; ++symbol)
        {
            // Added in symbol order, so a symbol's number is its index in both lists.
            reels->SymbolSprites->Add(KolviEngine::UI::Testing::NewSprite(8, 8, 100));
            reels->BoardSprites->Add(KolviEngine::UI::Testing::NewSprite(8, 8, 100));
        }
        for (int32_t reel = 0; reel < int32_t(kReelCount); ++reel)
            reels->ReelTops->Add(At(Child(root, "Top"), 100.0f * float(reel), 0.0f));
        // The order counts, since the list tells the bounds apart by position only: upper first,
        // then bottom.
        reels->ReelBounds->Add(At(Child(root, "Upper"), 0.0f, 100.0f));
        reels->ReelBounds->Add(At(Child(root, "Bottom"), 0.0f, kBottom));
        for (int32_t cell = 0; cell < int32_t(kCellCount); ++cell)
        {
            // Cell 7 is reel 2, row 1, so its slot lies at x 200, y -150.
            const int32_t reel = cell / 3, row = cell % 3;
            reels->CellSlots->Add(At(Child(root, "Slot"), 100.0f * float(reel), -100.0f * float(row) - 50.0f));
            const sr::Ref<KolviEngine::UI::Image> result = this->template NewGraphic<KolviEngine::UI::Image>("Result", root);
            reels->ResultCells->Add(At(result->get_gameObject().Get(), 100.0f * float(reel), 0.0f));
            // The same image serves both views: the controller holds its transform and the board
            // its graphic, so what either does shows on one object.
            board->CellImages->Add(result);
            reels->BoardCells->Add(this->template NewGraphic<KolviEngine::UI::Image>("Board", root));
            reels->BoardAnimators->Add(sr::New<KolviEngine::Animator>());

            const sr::Ref<KolviEngine::UI::Image> symbol = this->template NewGraphic<KolviEngine::UI::Image>("Roller", root);
            KolviEngine::GameObject* object = symbol->get_gameObject().Get();
            // The start order is the reverse of the slots. On reel 1, cells 3, 4 and 5 start at y
            // -200, -100 and 0, while their slots lie at -50, -150 and -250.
            At(object, 100.0f * float(reel), -100.0f * float(2 - row));
            const sr::Ref<ReelRoller> roller = this->template Add<ReelRoller>(object);
            roller->Awake();
            roller->ReelIndex = reel;
            // Target cells count from 1: cell 0 gets 1 and cell 14 gets 15.
            roller->TargetCell = cell + 1;
            roller->WrapLimit = 8 + reel;
            // At rest from the start, so AllParked holds before the first spin.
            roller->Moving = false;
            // At y 500, outside the bounds of 100 and -300, so a symbol there cannot be taken for
            // one between them.
            roller->Parking = At(Child(root, "Parking"), 100.0f * float(reel), 500.0f);
            reels->Rollers->Add(object);
            // The controller gets the objects and the rig keeps the components, both in cell
            // order: rollers[7] is the symbol of reel 2, row 1.
            rollers.push_back(roller);
        }
        KolviEngine::GameObject* bannerObject = NewObject("Banner");
        banner = this->template Add<WinBanner>(bannerObject);
        banner->Awake();
        banner->Root = Child(bannerObject, "Root");
        // Hidden at first, so a test that finds it active knows that something showed it.
        banner->Root->SetActive(false);
        banner->WinText = this->template NewGraphic<KolviEngine::UI::Text>("Win", bannerObject);
        sounds = this->template Add<SlotSoundBoard>(NewObject("SlotSounds"));
        // The loop goes over the fields' addresses, so one body can fill each field and pick its
        // name by comparing pointers. PlayingClips reports these names.
        for (sr::Ref<KolviEngine::AudioClip>* clip : {&sounds->TotalWinClip, &sounds->ReelClip, &sounds->LineWinClip})
            *clip = NewClip(clip == &sounds->TotalWinClip ? "total" : clip == &sounds->ReelClip ? "reel" : "line");
        // Comes last, when the lists and views are filled, so nothing it reads is still empty.
        reels->OnEnable();
    }
    ~ReelRigOn() override
    {
        // This body runs before Base's destructor, so on SlotSceneTest the bus and sound manager
        // are still installed while the views let go.
        reels->OnDisable();
        reels->OnDestroy();
        board->OnDestroy();
        banner->OnDestroy();
        sounds->OnDestroy();
    }
    // Places the object and returns its transform, so that a list can be filled in one expression.
    // The pointer does not own; the object must outlive it.
    static KolviEngine::Transform* At(KolviEngine::GameObject* object, float x, float y)
    {
        object->get_transform()->set_localPosition(KolviEngine::Vector3(x, y, 0.0f));
        return object->get_transform().Get();
    }
    static float Y(KolviEngine::Transform* transform) { return transform->get_localPosition().y; }
    static SpinResultRecord Spin(int32_t credits, int32_t win, const std::array<int32_t, kCellCount>& cells)
    {
        SpinResultRecord result{credits, win, {}};
        for (size_t cell = 0; cell < kCellCount; ++cell)
            result.cells[cell] = cells[cell];
        return result;
    }
    bool AllParked() const
    {
        for (const sr::Ref<ReelRoller>& roller : rollers)
            if (roller->Moving)
                return false;
        return true;
    }
    // Frames until every rolling symbol parked; how many.
    int RunUntilParked(int limit = 2000)
    {
        // Parking is checked before each frame, so symbols already at rest give 0 and no frame
        // runs. A result equal to `limit` may mean some still roll; AllParked tells which.
        int frames = 0;
        while (!AllParked() && frames < limit)
        {
            RunFrames(1);
            ++frames;
        }
        return frames;
    }

    sr::Ref<ReelController> reels;
    sr::Ref<ReelBoard> board;
    sr::Ref<WinBanner> banner;
    sr::Ref<SlotSoundBoard> sounds;
    sr::Vector<sr::Ref<ReelRoller>> rollers;
};
using ReelRigTest = ReelRigOn<SlotSceneTest>;
} // namespace SlotMachine::Testing
