// The peelable card's holder in the running engine: the face cell of each card byte and none (one line)
// for a byte of no card, the reveal the card reports to it and its own finish with the card's layer
// and the reveal animation.
#include "Game/Games/BankerAreas/PeelCardHolder.h"

#include <string>
#include <vector>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace BankerAreas
{
namespace
{
using KolviEngine::Vector3;

// The recorders are plain functions without an object to write to, so the calls are collected in a
// global.
std::vector<std::string> g_AnimatorCalls;

// The fixed 77 lets a test see that the hash made from the state's name is the one that reaches
// `Play`.
int32_t RecordHash(sr::String* name)
{
    g_AnimatorCalls.push_back("hash:" + name->ToUtf8());
    return 77;
}
void RecordPlay(KolviEngine::Animator*, int32_t hash, int32_t, float)
{
    g_AnimatorCalls.push_back("play:" + std::to_string(hash));
}

TEST(PeelCardHolderFaceTest, EachCardByteHasItsCellInTheFaceSheetAndOtherBytesNone)
{
    struct Case
    {
        uint8_t card;
        FaceCell cell;
    };
    // The upper four bits pick the row and the lower four the rank: 28 is 0x1C, suit 1 and rank
    // 12, so column 12 - 12 = 0 in row 1.
    const Case cases[] = {
        {12, {0, 0}},  {11, {1, 0}},  {2, {10, 0}},  {1, {11, 0}},  {13, {12, 0}}, // queen, jack, two, ace, king
        {17, {11, 1}}, {28, {0, 1}},  {29, {12, 1}}, {33, {11, 2}}, {45, {12, 2}},
        {49, {11, 3}}, {60, {0, 3}},  {61, {12, 3}}, {78, {12, 4}}, {79, {11, 4}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(PeelCardHolder::FaceCellOf(test.card), std::optional<FaceCell>(test.cell)) << int(test.card);
    // 0 and 16 have rank 0, 14 and 62 have rank 14, and 77, 80 and 255 have a suit above 3. 77 and
    // 80 also border the two special cards.
    for (const uint8_t bad : {0, 14, 16, 62, 77, 80, 255})
        EXPECT_FALSE(PeelCardHolder::FaceCellOf(bad).has_value()) << int(bad);
}

// Builds holder, slot and card as three levels, with a camera that carries the lock. The starting
// values differ from those a finished peel leaves, so each change can be seen.
class PeelCardHolderTest : public GameCore::EffectTest
{
protected:
    PeelCardHolderTest()
    {
        // Cleared here and in the destructor, as the list is shared by all tests of the program.
        g_AnimatorCalls.clear();
        sr::RegisterInternalCall("KolviEngine.Animator::StringToHash", &RecordHash);
        sr::RegisterInternalCall("KolviEngine.Animator::Play", &RecordPlay);
        KolviEngine::GameObject* holderObject = NewObject("holder");
        // Turned by 30 degrees, so that a finish has a rotation to take back.
        holderObject->get_transform()->set_eulerAngles(Vector3(0, 30, 0));
        holder = Add<PeelCardHolder>(holderObject);
        card = Child(Child(holderObject, "slot"), "card");
        // The card stays inactive while it is built, so that the peel component wakes up only when
        // its camera's name is set and the camera exists.
        card->SetActive(false);
        // A layer of its own, to tell a restored layer from the peel layer.
        card->set_layer(3);
        Add<KolviEngine::MeshFilter>(card);
        peel = Add<GameCore::CardPeel>(card);
        peel->peelCameraName = Text("PeelCamera");
        KolviEngine::GameObject* cameraObject = NewObject("PeelCamera");
        Add<KolviEngine::Camera>(cameraObject);
        lock = Add<GameCore::OwnerLock>(cameraObject);
        card->SetActive(true);
        RunFrames(1);
        holder->card = peel;
        holder->animator = sr::New<KolviEngine::Animator>();
        holder->peelState = 1;
    }
    ~PeelCardHolderTest() override { g_AnimatorCalls.clear(); }

    KolviEngine::GameObject* card = nullptr;
    sr::Ref<PeelCardHolder> holder;
    sr::Ref<GameCore::CardPeel> peel;
    sr::Ref<GameCore::OwnerLock> lock;
};

TEST_F(PeelCardHolderTest, TheDealtValueGivesTheCardItsFaceCell)
{
    const sr::Ref<KolviEngine::Mesh> before = peel->mesh;
    holder->SetCard(0x31); // the ace of the third suit
    // Byte 0x31 has suit 3 for the row and rank 1, which gives column 12 - 1 = 11.
    EXPECT_EQ(peel->faceCell, KolviEngine::Vector2(11, 3));
    EXPECT_NE(peel->mesh.Get(), before.Get()) << "the grid is built again for the face";
}

TEST_F(PeelCardHolderTest, AByteOfNoCardIsOneLineAndLeavesTheFace)
{
    GamePlatform::LogRecorder lines;
    holder->SetCard(0x31);
    const sr::Ref<KolviEngine::Mesh> before = peel->mesh;
    // Each bad byte returns before the card is touched, so there are four lines and still the face
    // and mesh of 0x31.
    for (const uint8_t bad : {0, 14, 62, 80})
        holder->SetCard(bad);
    EXPECT_EQ(peel->faceCell, KolviEngine::Vector2(11, 3));
    EXPECT_EQ(peel->mesh.Get(), before.Get());
    EXPECT_EQ(lines.CountContaining("is no card"), 4u);
}

TEST_F(PeelCardHolderTest, TheRevealEndsThePeelWithoutGivingTheLayerBackOrPlaying)
{
    peel->BeginPeel();
    // `FinishPeel` is not called in this test: the fold makes the card report the reveal, and that
    // report runs it with `playOnFinish` at 0.
    peel->Fold(Vector3(4, 0, 4), Vector3(-6, 0, -6));
    ASSERT_GT(peel->get_MovedCount(), 132);
    EXPECT_EQ(holder->playOnFinish, 0);
    EXPECT_EQ(holder->peelState, 0);
    GameCore::ExpectNearVector(holder->get_transform()->get_eulerAngles(), Vector3(0, 0, 0), 1e-3f);
    EXPECT_FALSE(peel->active);
    EXPECT_EQ(card->get_layer(), GameCore::CardPeel::kPeelLayer) << "the card's own restore gives it back later";
    EXPECT_TRUE(g_AnimatorCalls.empty());
}

TEST_F(PeelCardHolderTest, AFinishWithPlayGivesTheLayerAndTheLockBackAndPlaysTheReveal)
{
    peel->BeginPeel();
    ASSERT_FALSE(lock->get_Free());
    // Called directly, with `playOnFinish` at its default; the layer and the animation depend on
    // that default being non-zero.
    holder->FinishPeel();
    EXPECT_EQ(holder->peelState, 0);
    EXPECT_FALSE(peel->active);
    GameCore::ExpectNearVector(holder->get_transform()->get_eulerAngles(), Vector3(0, 0, 0), 1e-3f);
    EXPECT_EQ(card->get_layer(), 3);
    EXPECT_TRUE(lock->get_Free());
    // The order matters: the name is hashed first and the result is then played.
    EXPECT_EQ(g_AnimatorCalls, (std::vector<std::string>{std::string("hash:") + PeelCardHolder::kRevealState, "play:77"}));
}

TEST_F(PeelCardHolderTest, AMissingCardOrAnimatorRaisesTheNullReferenceError)
{
    // The card is still there, so the error can come only from the animator, which is checked
    // after the peel has stopped.
    holder->animator = nullptr;
    peel->BeginPeel();
    EXPECT_THROW(holder->FinishPeel(), sr::ManagedException);
    EXPECT_FALSE(peel->active) << "the peel ended before the animator was wanted";
    holder->card = nullptr;
    // 1 is a valid card byte, so the missing card is what raises the error.
    EXPECT_THROW(holder->SetCard(1), sr::ManagedException);
    EXPECT_THROW(holder->FinishPeel(), sr::ManagedException);
}
} // namespace
} // namespace BankerAreas
