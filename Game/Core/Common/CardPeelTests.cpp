// The card peel: the double-sided grid, the fold geometry's rules, peel mode under the owner lock
// and the reveal with its holder and the two-second restore, in the running engine.
#include <gtest/gtest.h>

#include "Game/Core/Common/CardPeel.h"
#include "Game/Core/Common/EffectTestFixture.h"

namespace GameCore
{
// A holder that records its finish.
class PeelHolderProbe final : public PeelCardHolderBase
{
    KV_CLASS(PeelHolderProbe, PeelCardHolderBase)
public:
    void FinishPeel() override
    {
        ++finishes;
        finishedWithPlay = playOnFinish != 0;
    }
    int finishes = 0;
    bool finishedWithPlay = true;
};
KV_REFLECT(PeelHolderProbe, kCoreNamespace, "PeelHolderProbe", kGameAssembly) {}

namespace
{
using KolviEngine::Vector3;

TEST(CardFoldGeometryTest, AStraightDragAlongZUsesATinyDenominatorAndAFlatOneATinySlope)
{
    EXPECT_FLOAT_EQ(CardFoldGeometry::DragLineSlope(Vector3(4, 0, 4), Vector3(4, 0, 2)), 2.0f / 1e-6f);
    EXPECT_FLOAT_EQ(CardFoldGeometry::DragLineSlope(Vector3(4, 0, 4), Vector3(-4, 0, 4.00001f)), 1e-5f);
    EXPECT_FLOAT_EQ(CardFoldGeometry::DragLineSlope(Vector3(4, 0, 4), Vector3(2, 0, 2)), 1.0f);
    // The fold line is perpendicular to the drag and passes through the target.
    const CardFoldGeometry::Line line = CardFoldGeometry::PerpendicularLine(1.0f, Vector3(2, 0, 2));
    EXPECT_NEAR(line.slope, -1.0f, 1e-5f);
    EXPECT_NEAR(line.intercept, 4.0f, 1e-4f);
    EXPECT_NEAR(CardFoldGeometry::DistanceToLine(line, Vector3(4, 0, 4)), std::sqrt(8.0f), 1e-4f);
    EXPECT_TRUE(CardFoldGeometry::OnCornerSide(line, Vector3(3, 0, 3), Vector3(4, 0, 4)));
    EXPECT_FALSE(CardFoldGeometry::OnCornerSide(line, Vector3(0, 0, 0), Vector3(4, 0, 4)));
}

TEST(CardFoldGeometryTest, APointOnTheCylinderRisesAndOnePastItLiesFlatOnTop)
{
    CardFoldGeometry geometry;
    geometry.rollRadius = 1;
    geometry.corners[1] = Vector3(4, 0, 4);
    const CardFoldGeometry::Line line = CardFoldGeometry::PerpendicularLine(1.0f, Vector3(2, 0, 2));
    const Vector3 quarter = geometry.RollOffset(1.5707964f, line, Vector3(4, 0, 4));
    EXPECT_NEAR(quarter.y, 1.0f, 1e-5f);
    const Vector3 over = geometry.RollOffset(10, line, Vector3(4, 0, 4));
    EXPECT_FLOAT_EQ(over.y, 2.0f);
}

class CardPeelTest : public EffectTest
{
protected:
    CardPeelTest()
    {
        KolviEngine::GameObject* holderObject = NewObject("holder");
        holder = Add<PeelHolderProbe>(holderObject);
        KolviEngine::GameObject* slot = Child(holderObject, "slot");
        card = Child(slot, "card");
        card->SetActive(false);
        card->set_layer(3);
        // The engine keeps a sprite renderer off a mesh filter's object; the card renders by its
        // filter alone here.
        Add<KolviEngine::MeshFilter>(card);
        peel = Add<CardPeel>(card);
        peel->peelCameraName = Text("Cameras/PeelCamera");
        KolviEngine::GameObject* cameraObject = NewObject("PeelCamera");
        Add<KolviEngine::Camera>(cameraObject);
        lock = Add<OwnerLock>(cameraObject);
        card->SetActive(true);
        RunFrames(1);
    }

    KolviEngine::GameObject* card = nullptr;
    sr::Ref<PeelHolderProbe> holder;
    sr::Ref<CardPeel> peel;
    sr::Ref<OwnerLock> lock;
};

TEST_F(CardPeelTest, ATenByTenCardHasTwoSidesOfAHundredVerticesAndItsCornersHalfAUnitIn)
{
    EXPECT_EQ(peel->peelCameraName->ToUtf8(), "PeelCamera");
    ASSERT_TRUE(peel->peelCamera);
    EXPECT_EQ(peel->restVertices->Length(), 200u);
    EXPECT_EQ(peel->triangles->Length(), 972u);
    EXPECT_EQ(peel->mesh->get_vertices()->Length(), 200u);
    ExpectNearVector((*peel->restVertices)[0], Vector3(-4.5f, 0, -4.5f));
    ExpectNearVector((*peel->restVertices)[100], Vector3(-4.5f, 0, -4.5f));
    const CardFoldGeometry& geometry = peel->get_Geometry();
    ExpectNearVector(geometry.corners[0], Vector3(-4, 0, 4));
    ExpectNearVector(geometry.corners[1], Vector3(4, 0, 4));
    ExpectNearVector(geometry.corners[2], Vector3(4, 0, -4));
    ExpectNearVector(geometry.corners[3], Vector3(-4, 0, -4));
    // The upper side samples the back cell (mirrored), the under side the face cell.
    EXPECT_EQ((*peel->textureCoordinates)[0], KolviEngine::Vector2(1, 1));
    EXPECT_EQ((*peel->textureCoordinates)[100], KolviEngine::Vector2(0, 1));
    // The first quad: the upper side faces +y, the under side the other way, in the second half.
    const int32_t* indices = peel->triangles->begin();
    EXPECT_EQ(std::vector<int32_t>(indices, indices + 6), std::vector<int32_t>({0, 10, 11, 0, 11, 1}));
    EXPECT_EQ(std::vector<int32_t>(indices + 486, indices + 492), std::vector<int32_t>({100, 111, 110, 100, 101, 111}));
}

TEST_F(CardPeelTest, ATapWithTheLockFreeEntersPeelModeAboveTheCard)
{
    card->get_transform()->set_position(Vector3(2, 0, 3));
    peel->BeginPeel();
    EXPECT_EQ(card->get_layer(), CardPeel::kPeelLayer);
    EXPECT_EQ(lock->owner.Get(), peel.Get());
    EXPECT_FALSE(lock->get_Free());
    ExpectNearVector(peel->peelCamera->get_transform()->get_position(), Vector3(2, 10, 3));
    EXPECT_TRUE(peel->active);
}

TEST_F(CardPeelTest, AShortFoldMovesOnlyTheCornersSide)
{
    peel->BeginPeel();
    peel->Fold(Vector3(4, 0, 4), Vector3(3, 0, 3));
    EXPECT_GT(peel->get_MovedCount(), 0);
    EXPECT_LE(peel->get_MovedCount(), 132);
    EXPECT_EQ(holder->finishes, 0);
    EXPECT_EQ(peel->statusText->ToUtf8(), CardPeel::kStatusPrefix + std::to_string(peel->get_MovedCount()));
    // The far corner's vertex stays flat.
    EXPECT_EQ((*peel->mesh->get_vertices())[0].y, 0.0f);
}

TEST_F(CardPeelTest, PastTwoThirdsTheCardIsRevealedAndRestoredTwoSecondsLater)
{
    peel->BeginPeel();
    peel->Fold(Vector3(4, 0, 4), Vector3(-6, 0, -6));
    EXPECT_GT(peel->get_MovedCount(), 132);
    EXPECT_EQ(holder->finishes, 1);
    EXPECT_FALSE(holder->finishedWithPlay);
    ExpectNearVector(card->get_transform()->get_eulerAngles(), Vector3(0, 0, 180), 1e-3f);
    EXPECT_TRUE(peel->revealed);
    EXPECT_FALSE(peel->active);
    // The flat grid is back at once.
    EXPECT_EQ((*peel->mesh->get_vertices())[199].y, 0.0f);
    RunFrames(60);
    EXPECT_EQ(card->get_layer(), CardPeel::kPeelLayer);
    RunFrames(70);
    EXPECT_EQ(card->get_layer(), 3);
    EXPECT_TRUE(lock->get_Free());
    EXPECT_FALSE(peel->revealed);
}
} // namespace
} // namespace GameCore
