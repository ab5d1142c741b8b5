// The result pieces and markers on the game clock at 60 frames a second, with the real sound bank.
// The animator's state jump is the engine's call, read back through the current state the
// animator reports: a stand-in keeps the last requested state of each animator as its current
// one (the controller's own step is the animation bindings' test).
#include "Game/Games/Bet15/Bet15ResultPieces.h"

#include <array>
#include <map>
#include <string>
#include <vector>

#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/Testing/Bet15SoundSceneTest.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "ScriptAPI/Animator.h"
#include "UI/Testing/TestSprites.h"

namespace Bet15
{
namespace
{
using Piece = Scene::Bet15ResultPiece;
using Marker = Scene::Bet15ResultMarker;

// The hash last requested for each animator. It is global because the registered calls are free
// functions that know no fixture. The keys are raw addresses, so the fixture clears the map at
// both ends, and a later animator at a reused address finds no old entry.
std::map<KolviEngine::Animator*, int32_t> g_RequestedStates;

void RequestState(KolviEngine::Animator* animator, int32_t hash, int32_t, float) { g_RequestedStates[animator] = hash; }

KolviEngine::AnimatorStateInfo RequestedState(KolviEngine::Animator* animator, int32_t)
{
    KolviEngine::AnimatorStateInfo info;
    const auto found = g_RequestedStates.find(animator);
    // Both name fields carry the same hash, so IsName can match on either of the two. An animator
    // that was never asked to play reports 0.
    info.m_Name = info.m_FullPath = found == g_RequestedStates.end() ? 0 : found->second;
    return info;
}

// Slot n lies at x = 100 * n, so a target can be read off its slot number: slot 7 is x 700.
constexpr float kSlotSpacing = 100.0f;
constexpr int32_t kSlotCount = 8;
// The two eases are far apart at half time, 0.5 against 0.875 of the way, which is where the move
// test tells them apart.
constexpr int32_t kLinear = 21;
constexpr int32_t kOutCubic = 4;

// One table object as the parent of eight slot points, six pieces and three markers; each piece
// and marker has its own animator and image. The lists the scene would fill are filled here by
// hand.
class Bet15ResultPiecesTest : public Testing::Bet15SoundSceneTest
{
protected:
    Bet15ResultPiecesTest()
    {
        g_RequestedStates.clear();
        // Registered before the pieces and markers are made, so their requests all land in the
        // map.
        sr::RegisterInternalCall("KolviEngine.Animator::Play", &RequestState);
        sr::RegisterInternalCall("KolviEngine.Animator::GetCurrentAnimatorStateInfo", &RequestedState);
        KolviEngine::GameObject* table = NewObject("Table");
        set = NewObject("Pieces", table)->AddComponent<Scene::Bet15ResultPieceSet>();
        for (int32_t slot = 0; slot < kSlotCount; ++slot)
        {
            KolviEngine::GameObject* point = NewObject(("Slot" + std::to_string(slot)).c_str(), table);
            // No piece starts at y -500, so a move that took more than x from its slot point would
            // show.
            point->get_transform()->set_position(KolviEngine::Vector3{kSlotSpacing * float(slot), -500, 0});
            set->slotPoints->Add(point->get_transform());
        }
        wakeSprite = KolviEngine::UI::Testing::NewSprite(4, 4, 100);
        for (int32_t number = 1; number <= int32_t(kPieceCount); ++number)
        {
            KolviEngine::GameObject* object = NewObject(("Piece" + std::to_string(number)).c_str(), table);
            // Position, animator and sprite come before the piece component, because its Awake
            // records all three. Piece 2 wakes at (-100, 20, 3).
            object->get_transform()->set_position(KolviEngine::Vector3{-50.0f * float(number), 10.0f * float(number), 3});
            object->AddComponent<KolviEngine::Animator>();
            object->AddComponent<KolviEngine::UI::Image>()->set_sprite(wakeSprite.Get());
            const sr::Ref<Piece> piece = object->AddComponent<Piece>();
            // Awake does not read the number, so it can follow the component.
            piece->number = number;
            set->pieces->Add(object);
            pieces.push_back(piece);
        }
        markerSet = NewObject("Markers", table)->AddComponent<Scene::Bet15ResultMarkerSet>();
        for (int32_t number = 1; number <= 3; ++number)
        {
            KolviEngine::GameObject* object = NewObject(("Marker" + std::to_string(number)).c_str(), table);
            object->AddComponent<KolviEngine::Animator>();
            object->AddComponent<KolviEngine::UI::Image>()->set_sprite(wakeSprite.Get());
            const sr::Ref<Marker> marker = object->AddComponent<Marker>();
            marker->number = number;
            markerSet->markers->Add(object);
            markers.push_back(marker);
        }
        Bet15State& state = Bet15State::get_Instance();
        // The index is the piece number less one: piece 1 goes to slot 2 at x 200, piece 2 to slot
        // 7 at x 700. Piece 2 alone gets the other ease.
        state.resultSlots = {2, 7, 0, 5, 1, 3};
        state.resultMoves = {kLinear, kOutCubic, kLinear, kLinear, kLinear, kLinear};
    }
    ~Bet15ResultPiecesTest() override
    {
        // The state is a shared instance, so it is released here to keep this test's slots and
        // moves out of the next one.
        Bet15State::ReleaseInstance();
        g_RequestedStates.clear();
    }
    static bool Plays(KolviEngine::Animator* animator, const std::string& state)
    {
        return animator->GetCurrentAnimatorStateInfo(0).IsName(Str(state));
    }
    static KolviEngine::Vector3 Position(const sr::Ref<Piece>& piece) { return piece->get_transform()->get_position(); }
    static float ScaleX(const sr::Ref<Piece>& piece) { return piece->get_transform()->get_localScale().x; }
    static KolviEngine::Sprite* SpriteOf(KolviEngine::Component& owner)
    {
        return owner.GetComponent<KolviEngine::UI::Image>()->get_sprite().Get();
    }

    GamePlatform::LogRecorder log;
    sr::Ref<Scene::Bet15ResultPieceSet> set;
    sr::Ref<Scene::Bet15ResultMarkerSet> markerSet;
    sr::Vector<sr::Ref<Piece>> pieces;
    sr::Vector<sr::Ref<Marker>> markers;
    sr::Ref<KolviEngine::Sprite> wakeSprite;
};

TEST_F(Bet15ResultPiecesTest, WakingTurnsTheAnimatorsOffAndKeepsHomeAndSprite)
{
    for (const sr::Ref<Piece>& piece : pieces)
    {
        ASSERT_TRUE(piece->animator);
        EXPECT_FALSE(piece->animator->get_enabled());
        EXPECT_EQ(piece->homeSprite.Get(), wakeSprite.Get());
        // The home is relative to the parent and Position is in the world; they agree here because
        // the table has not been moved.
        GameCore::ExpectNearVector(piece->home, Position(piece));
    }
    for (const sr::Ref<Marker>& marker : markers)
    {
        ASSERT_TRUE(marker->animator);
        EXPECT_FALSE(marker->animator->get_enabled());
    }
    // The instance is held as the view base, whose address within the object can differ from the
    // component's, so the set is cast to that base for the comparison.
    EXPECT_EQ(Bet15::Bet15ResultPieceSet::get_Instance(), static_cast<Bet15::Bet15ResultPieceSet*>(set.Get()));
    EXPECT_EQ(Bet15::Bet15ResultMarkerSet::get_Instance(), static_cast<Bet15::Bet15ResultMarkerSet*>(markerSet.Get()));
}

TEST_F(Bet15ResultPiecesTest, EveryPieceMovesToItsSlotsXWithItsEaseOverFifteenSeconds)
{
    // The two numbers of the result change nothing shown.
    set->PlayPieces(3, 11);
    const std::array<int32_t, kPieceCount> slots = Bet15State::get_Instance().resultSlots;
    for (int32_t n = 1; n <= int32_t(kPieceCount); ++n)
    {
        const sr::Ref<Piece>& piece = pieces[n - 1];
        EXPECT_TRUE(piece->animator->get_enabled());
        EXPECT_TRUE(Plays(piece->animator.Get(), Piece::kStatePrefix + std::to_string(n))) << n;
        // Checked before a frame has run: Play itself works out the target, and the tween only
        // follows it.
        EXPECT_FLOAT_EQ(piece->target.x, kSlotSpacing * float(slots[n - 1])) << n;
        EXPECT_FLOAT_EQ(piece->target.y, piece->home.y) << "y stays";
        EXPECT_FLOAT_EQ(piece->target.z, piece->home.z) << "z stays";
    }
    // Six frames at 60 a second are the 0.1 s of the scale tween.
    RunFrames(6);
    EXPECT_NEAR(ScaleX(pieces[0]), Piece::kWideScaleX, 1e-4f) << "widened in 0.1 s";

    RunFrames(444); // 7.5 s in
    // Piece 1 runs from -50 to 200, so halfway is x 75.
    const float linearHalf = (pieces[0]->home.x + pieces[0]->target.x) / 2;
    EXPECT_NEAR(Position(pieces[0]).x, linearHalf, 1.0f) << "ease 21 is linear";
    // Out-cubic at half time gives 1 - 0.5 * 0.5 * 0.5 = 0.875. Piece 2 runs from -100 to 700, so
    // it is expected at -100 + 0.875 * 800 = 600, where a linear move would be at 300.
    const float outCubicHalf = pieces[1]->home.x + 0.875f * (pieces[1]->target.x - pieces[1]->home.x);
    EXPECT_NEAR(Position(pieces[1]).x, outCubicHalf, 2.0f) << "ease 4 is the kit's out-cubic";
    EXPECT_TRUE(pieces[0]->animator->get_enabled());

    // Now 901 frames in all, one more than the 900 of 15 s, so rounding in the summed frame times
    // cannot hold back the completion message.
    RunFrames(451);
    for (const sr::Ref<Piece>& piece : pieces)
    {
        GameCore::ExpectNearVector(Position(piece), piece->target, 1e-2f);
        EXPECT_FALSE(piece->animator->get_enabled()) << "the move's end stops the animator";
    }
    // Ease 4 is known to the kit, so no line about a linear fallback may appear, and no piece may
    // have been refused.
    EXPECT_EQ(ErrorCount("MoveTo: ease number 4.000000 eases linearly"), 0u);
    EXPECT_EQ(log.CountContaining("stays"), 0u);
}

TEST_F(Bet15ResultPiecesTest, ResetAfterAMoveRestoresHomeScaleAndTheWakeSprite)
{
    set->PlayPieces(1, 1);
    RunFrames(901);
    const sr::Ref<KolviEngine::Sprite> other = KolviEngine::UI::Testing::NewSprite(8, 8, 100);
    // The replaced Play call changes no image, so the test swaps the sprite itself to give the
    // reset something to undo.
    pieces[2]->GetComponent<KolviEngine::UI::Image>()->set_sprite(other.Get());
    set->ResetPieces();
    RunFrames(6);
    for (const sr::Ref<Piece>& piece : pieces)
    {
        GameCore::ExpectNearVector(Position(piece), piece->home);
        EXPECT_NEAR(ScaleX(piece), 1.0f, 1e-4f);
        EXPECT_FALSE(piece->animator->get_enabled());
        EXPECT_EQ(SpriteOf(*piece), wakeSprite.Get());
    }
}

// A loaded canvas lays itself out after its objects woke: home is where the piece woke on its
// parent, not the world position it had before the layout.
TEST_F(Bet15ResultPiecesTest, ResetAfterTheParentMovedSinceTheWakePutsThePieceHomeOnItsParent)
{
    KolviEngine::Transform* table = pieces[0]->get_transform()->get_parent().Get();
    const KolviEngine::Vector3 laidOut{720, 405, 0};
    // Moved after the pieces woke, as a canvas layout would do. Piece 2 woke at (-100, 20, 3) on
    // the table and must end at (620, 425, 3); a home kept in world space would put it back at
    // (-100, 20, 3).
    table->set_position(laidOut);
    set->PlayPieces(1, 1);
    RunFrames(901);
    set->ResetPieces();
    RunFrames(6);
    for (int32_t number = 1; number <= int32_t(kPieceCount); ++number)
        GameCore::ExpectNearVector(Position(pieces[number - 1]),
                                   KolviEngine::Vector3{720.0f - 50.0f * float(number), 405.0f + 10.0f * float(number), 3});
}

// Bad server values, one table: each is one line, that piece alone is affected and the rest runs.
TEST_F(Bet15ResultPiecesTest, ASlotOutsideTheSlotPointsOrAnUnknownEaseIsOneLineAndTheShowGoesOn)
{
    Bet15State& state = Bet15State::get_Instance();
    // Index 3 is piece 4 and index 4 is piece 5, so the slots are tried above the last point, 7,
    // and below 0. The unknown ease goes to piece 1, which must still move.
    state.resultSlots[3] = 30;
    state.resultSlots[4] = -1;
    state.resultMoves[0] = 99;
    set->PlayPieces(1, 2);
    EXPECT_EQ(log.CountContaining("piece 4: slot 30 is not a slot point, it stays"), 1u);
    EXPECT_EQ(log.CountContaining("piece 5: slot -1 is not a slot point, it stays"), 1u);
    EXPECT_EQ(ErrorCount("MoveTo: ease number 99.000000 eases linearly"), 1u);
    // The refusal comes before the animator is touched, so these two were neither enabled nor
    // asked for a state.
    for (int32_t n : {4, 5})
    {
        EXPECT_FALSE(pieces[n - 1]->animator->get_enabled()) << n;
        EXPECT_FALSE(Plays(pieces[n - 1]->animator.Get(), Piece::kStatePrefix + std::to_string(n))) << n;
    }
    RunFrames(450);
    EXPECT_NEAR(Position(pieces[0]).x, (pieces[0]->home.x + pieces[0]->target.x) / 2, 1.0f) << "99 moves linearly";
    RunFrames(451);
    // The refused pieces are still at home after the full 901 frames, while the other four, piece
    // 1 with its unknown ease among them, have arrived.
    for (int32_t n : {4, 5})
        GameCore::ExpectNearVector(Position(pieces[n - 1]), pieces[n - 1]->home);
    for (int32_t n : {1, 2, 3, 6})
        GameCore::ExpectNearVector(Position(pieces[n - 1]), pieces[n - 1]->target, 1e-2f);
}

TEST_F(Bet15ResultPiecesTest, APieceNumberOutsideTheSixIsOneLineAndThatPieceStays)
{
    // As an index, 9 would lie past the six state entries, so the piece must refuse before it
    // reads its slot.
    pieces[0]->number = 9;
    set->PlayPieces(1, 1);
    EXPECT_EQ(log.CountContaining("piece number 9 is not one of the six"), 1u);
    EXPECT_FALSE(pieces[0]->animator->get_enabled());
    EXPECT_TRUE(pieces[1]->animator->get_enabled());
}

TEST_F(Bet15ResultPiecesTest, MarkersPlayTheirStatesAfterThePiecesReadySoundAndResetToTheirSprite)
{
    markerSet->PrepareMarkers();
    EXPECT_EQ(Effects(), std::vector<std::string>{Bank::kPieces});
    for (const sr::Ref<Marker>& marker : markers)
    {
        EXPECT_TRUE(marker->animator->get_enabled());
        EXPECT_TRUE(Plays(marker->animator.Get(), Marker::kStatePrefix + std::to_string(marker->number)));
    }
    // Only the second marker gets another sprite; the loop below then shows that it came back and
    // that the others kept theirs.
    markers[1]->GetComponent<KolviEngine::UI::Image>()->set_sprite(KolviEngine::UI::Testing::NewSprite(8, 8, 100).Get());
    markerSet->ResetMarkers();
    for (const sr::Ref<Marker>& marker : markers)
    {
        EXPECT_FALSE(marker->animator->get_enabled());
        EXPECT_EQ(SpriteOf(*marker), wakeSprite.Get());
    }
}

TEST_F(Bet15ResultPiecesTest, AnEntryWithoutItsPieceIsOneLineAndTheOthersPlay)
{
    // Two kinds of bad entry, an object without the component and a null, each give the same line,
    // hence the count of 2.
    set->pieces->Add(NewObject("Stray"));
    set->pieces->Add(nullptr);
    set->PlayPieces(1, 1);
    EXPECT_EQ(log.CountContaining("a result piece entry is not a result piece, skipped"), 2u);
    for (const sr::Ref<Piece>& piece : pieces)
        EXPECT_TRUE(piece->animator->get_enabled());
}
} // namespace
} // namespace Bet15
