// The card peel: the double-sided grid, the fold geometry's rules, peel mode under the owner lock
// and the reveal with its holder and the two-second restore, in the running engine.
#include <gtest/gtest.h>

#include "Game/Core/Common/CardPeel.h"
#include "Game/Core/Common/EffectTestFixture.h"
#include "Runtime/Camera/CameraManager.h"
#include "Testing/ObjectModelEnvironment.h"
#include "UI/Testing/FakeInput.h"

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

// A card's rest grid, both sides, as the card builds it.
sr::Ref<sr::Array<Vector3>> RestGrid(int32_t columns, int32_t rows)
{
    const int32_t side = columns * rows;
    const sr::Ref<sr::Array<Vector3>> rest = sr::Array<Vector3>::New(uintptr_t(2 * side));
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t k = 0; k < columns; ++k)
        {
            const Vector3 p(float(k) - float(columns - 1) * 0.5f, 0, float(i) - float(rows - 1) * 0.5f);
            (*rest)[uintptr_t(i * columns + k)] = p;
            (*rest)[uintptr_t(i * columns + k + side)] = p;
        }
    return rest;
}

// The fold from the corner to the target against every vertex worked out alone from the fold
// line, its distance and the roll.
void ExpectFoldMatchesEachVertexAlone(CardFoldGeometry& geometry, sr::Array<Vector3>& rest, const Vector3& corner,
                                      const Vector3& target)
{
    SCOPED_TRACE(testing::Message() << target.x << ", " << target.z);
    const sr::Ref<sr::Array<Vector3>> folded = sr::Array<Vector3>::New(rest.Length());
    const int32_t moved = geometry.Fold(corner, target, rest, *folded);
    const CardFoldGeometry::Line line =
        CardFoldGeometry::PerpendicularLine(CardFoldGeometry::DragLineSlope(corner, target), target);
    Vector3 farthest;
    float best = -1;
    for (const Vector3& candidate : geometry.corners)
        if (CardFoldGeometry::OnCornerSide(line, candidate, corner) &&
            CardFoldGeometry::DistanceToLine(line, candidate) > best)
        {
            best = CardFoldGeometry::DistanceToLine(line, candidate);
            farthest = candidate;
        }
    int32_t expectedMoved = 0;
    for (uintptr_t i = 0; i < rest.Length(); ++i)
    {
        const Vector3 v = rest[i];
        Vector3 expected = v;
        const float a = CardFoldGeometry::DistanceToLine(line, v) - geometry.foldOffset;
        if (CardFoldGeometry::OnCornerSide(line, v, corner) && a > 0)
        {
            expected = v + geometry.RollOffset(a, line, farthest);
            ++expectedMoved;
        }
        ExpectNearVector((*folded)[i], expected, 2e-4f);
    }
    EXPECT_EQ(moved, expectedMoved);
    EXPECT_GT(moved, 0);
}

struct FoldCase
{
    Vector3 corner, target;
};

// The fold of a 20 x 30 grid (both sides): the batches of vector lanes keep the geometry.
TEST(CardFoldGeometryTest, TheFoldOfAGridMatchesEachVertexWorkedOutAlone)
{
    const sr::Ref<sr::Array<Vector3>> rest = RestGrid(20, 30);
    CardFoldGeometry geometry;
    geometry.corners[0] = Vector3(-9, 0, 14);
    geometry.corners[1] = Vector3(9, 0, 14);
    geometry.corners[2] = Vector3(9, 0, -14);
    geometry.corners[3] = Vector3(-9, 0, -14);
    geometry.rollRadius = 1.5f;
    const FoldCase cases[] = {{Vector3(9, 0, 14), Vector3(0, 0, 2)},    {Vector3(9, 0, 14), Vector3(9, 0, 6)},
                              {Vector3(-9, 0, -14), Vector3(-2, 0, -3)}, {Vector3(-9, 0, 14), Vector3(-4, 0, 13)},
                              {Vector3(9, 0, -14), Vector3(-12, 0, 10)}};
    for (const FoldCase& c : cases)
        ExpectFoldMatchesEachVertexAlone(geometry, *rest, c.corner, c.target);
}

// A 7 x 5 card has 70 vertices, no whole number of batches: the short last batch (the under
// side's top row, next to corner A and B) folds its own points and counts no lane past its end.
TEST(CardFoldGeometryTest, AShortLastBatchFoldsAndCountsOnlyItsPoints)
{
    const sr::Ref<sr::Array<Vector3>> rest = RestGrid(7, 5);
    CardFoldGeometry geometry;
    geometry.corners[0] = Vector3(-3, 0, 2);
    geometry.corners[1] = Vector3(3, 0, 2);
    geometry.corners[2] = Vector3(3, 0, -2);
    geometry.corners[3] = Vector3(-3, 0, -2);
    geometry.rollRadius = 0.5f;
    const FoldCase cases[] = {{Vector3(-3, 0, 2), Vector3(-2.5f, 0, 1.2f)},
                              {Vector3(3, 0, 2), Vector3(1, 0, 0.5f)},
                              {Vector3(-3, 0, 2), Vector3(3, 0, -2)},
                              {Vector3(3, 0, -2), Vector3(2, 0, -1.5f)}};
    for (const FoldCase& c : cases)
        ExpectFoldMatchesEachVertexAlone(geometry, *rest, c.corner, c.target);
    // The last batch's first vertex (64: under side, row 4, column 1) rolls in the first fold,
    // and the lanes past the end repeat it; the count is the card's own.
    const sr::Ref<sr::Array<Vector3>> folded = sr::Array<Vector3>::New(rest->Length());
    const int32_t moved = geometry.Fold(Vector3(-3, 0, 2), Vector3(-2.5f, 0, 1.2f), *rest, *folded);
    EXPECT_NE((*folded)[64].y, 0);
    int32_t lifted = 0;
    for (const Vector3& v : *folded)
        lifted += v.y != 0;
    EXPECT_EQ(moved, lifted);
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

// The card as a game sets it up for the player's finger: a box collider the pick camera's ray
// meets in the physics scene, a pick camera looking down on it from above the box and a peel
// camera looking down, on a 1000 by 800 display; the mouse stands for the finger.
class CardTapTest : public CardPeelTest
{
protected:
    CardTapTest() : m_Physics(CreateObject<PhysicsManager>(kMemBaseObject))
    {
        // The pick ray is a scene query: the scene is the physics manager's.
        SetManagerAt(kPhysicsManagerSlot, m_Physics);
        GetCameraManager().SetDisplaySize(Vector2f(1000, 800));
        box = Add<KolviEngine::BoxCollider>(card);
        peel->pickCameraName = Text("PickCamera");
        KolviEngine::GameObject* pickObject = NewObject("PickCamera");
        pickCamera = Add<KolviEngine::Camera>(pickObject);
        pickObject->get_transform()->set_position(Vector3(0, 40, 0));
        pickObject->get_transform()->set_eulerAngles(Vector3(90, 0, 0));
        peel->peelCamera->get_transform()->set_eulerAngles(Vector3(90, 0, 0));
        // Started again, as a card set up with its cameras and collider starts: the cameras are
        // found by name and the collider takes the grid's size.
        peel->Start();
    }
    ~CardTapTest() override
    {
        GetCameraManager().SetDisplaySize(Vector2f(0, 0));
        // The colliders leave the scene before the scene goes.
        DestroyRootHierarchies();
        Object::DestroySingle(m_Physics);
        SetManagerAt(kPhysicsManagerSlot, nullptr);
    }
    PhysicsManager* m_Physics;

    // The screen point over a point of the card's plane, seen from the camera.
    KolviEngine::Vector2 Over(KolviEngine::Camera* camera, const Vector3& world)
    {
        const Vector3 screen = camera->WorldToScreenPoint(world);
        return KolviEngine::Vector2(screen.x, screen.y);
    }
    void Press(const KolviEngine::Vector2& at)
    {
        KolviEngine::UI::Testing::FakeInput().mousePosition = at;
        KolviEngine::UI::Testing::FakeInput().mouseDown.insert(0);
        KolviEngine::UI::Testing::FakeInput().mouseHeld.insert(0);
        Frame();
    }
    void DragTo(const KolviEngine::Vector2& at)
    {
        KolviEngine::UI::Testing::FakeInput().mousePosition = at;
        Frame();
    }
    void Frame()
    {
        RunFrames(1);
        KolviEngine::UI::Testing::FakeInput().EndFrame();
    }
    // What the card shows now, against its rest grid.
    std::vector<Vector3> Shown() const
    {
        const sr::Ref<sr::Array<Vector3>> vertices = peel->mesh->get_vertices();
        return std::vector<Vector3>(vertices->begin(), vertices->end());
    }

    sr::Ref<KolviEngine::BoxCollider> box;
    sr::Ref<KolviEngine::Camera> pickCamera;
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
TEST_F(CardTapTest, ATapOnTheCardThroughThePickRayEntersPeelModeOnlyWhenTheLockIsFree)
{
    card->get_transform()->set_position(Vector3(2, 0, 3));
    ASSERT_TRUE(peel->pickCamera);
    EXPECT_TRUE(box->get_enabled());
    // Beside the card: the ray passes the box (50 high) without meeting it.
    Press(Over(pickCamera.Get(), Vector3(20, 0, 3)));
    EXPECT_FALSE(peel->active);
    EXPECT_EQ(card->get_layer(), 3);
    // On the card with the lock taken by another: nothing.
    lock->set_Free(false);
    Press(Over(pickCamera.Get(), Vector3(2, 0, 3)));
    EXPECT_FALSE(peel->active);
    lock->set_Free(true);
    Press(Over(pickCamera.Get(), Vector3(3, 0, 4)));
    EXPECT_TRUE(peel->active);
    EXPECT_EQ(card->get_layer(), CardPeel::kPeelLayer);
    EXPECT_FALSE(lock->get_Free());
    EXPECT_EQ(lock->owner.Get(), peel.Get());
    ExpectNearVector(peel->peelCamera->get_transform()->get_position(), Vector3(2, 10, 3));
    EXPECT_FALSE(box->get_enabled()) << "the peeling card leaves the pick ray's way";
}

TEST_F(CardTapTest, AZOnlyDragFoldsAlongTheTinyDenominatorAndAnXOnlyDragFoldsNothing)
{
    peel->BeginPeel();
    KolviEngine::Camera* eye = peel->peelCamera.Get();
    const std::vector<Vector3> rest = Shown();
    // From near the upper right corner, along x only: the card stays flat.
    Press(Over(eye, Vector3(3, 0, 3)));
    DragTo(Over(eye, Vector3(1, 0, 3)));
    EXPECT_EQ(Shown(), rest);
    EXPECT_EQ(peel->get_MovedCount(), 0);
    // Along z only: the fold the geometry gives the corner dragged straight down by two.
    DragTo(Over(eye, Vector3(3, 0, 1)));
    EXPECT_NEAR(peel->dragPoint.x, peel->pressPoint.x, 1e-4f);
    CardFoldGeometry geometry = peel->get_Geometry();
    const sr::Ref<sr::Array<Vector3>> expected = sr::Array<Vector3>::New(rest.size());
    const Vector3 corner(4, 0, 4);
    const int32_t moved = geometry.Fold(corner, Vector3(4, 0, 2), *peel->restVertices, *expected);
    EXPECT_FLOAT_EQ(CardFoldGeometry::DragLineSlope(corner, Vector3(4, 0, 2)), 2.0f / 1e-6f);
    EXPECT_GT(moved, 0);
    EXPECT_EQ(peel->get_MovedCount(), moved);
    const std::vector<Vector3> shown = Shown();
    for (size_t i = 0; i < rest.size(); ++i)
    {
        SCOPED_TRACE(i);
        ExpectNearVector(shown[i], (*expected)[i], 1e-3f);
        // Only the rows past the fold line, nearer the corner, leave the card's plane.
        if (rest[i].z < 2)
        {
            EXPECT_EQ(shown[i].y, 0.0f);
        }
    }
    // The release lays the card flat again.
    KolviEngine::UI::Testing::FakeInput().mouseHeld.clear();
    KolviEngine::UI::Testing::FakeInput().mouseUp.insert(0);
    Frame();
    EXPECT_EQ(Shown(), rest);
    EXPECT_FALSE(peel->dragging);
}

TEST_F(CardTapTest, ADragAcrossTheCardRevealsItToItsHolder)
{
    Press(Over(pickCamera.Get(), Vector3(0, 0, 0)));
    ASSERT_TRUE(peel->active);
    KolviEngine::Camera* eye = peel->peelCamera.Get();
    Press(Over(eye, Vector3(3, 0, 3)));
    DragTo(Over(eye, Vector3(-7, 0, -6)));
    EXPECT_EQ(holder->finishes, 1);
    EXPECT_TRUE(peel->revealed);
    ExpectNearVector(card->get_transform()->get_eulerAngles(), Vector3(0, 0, 180), 1e-3f);
}
} // namespace
} // namespace GameCore
