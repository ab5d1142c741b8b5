// The raycasters: graphics of a canvas deepest first with the canvas's priorities, graphics that
// face away, graphics behind blocking physics content, and the physics raycasters' camera. The
// physics queries answer from a table the test fills: the 3D queries through calls the fixture
// registers over the engine's for its tests, the 2D ones through strong definitions of their calls.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "UI/Graphics/Image.h"
#include "UI/Testing/InputTestFixture.h"

namespace {

// What the physics finds while a test runs; empty between tests.
struct PhysicsTable
{
    float nearestDistance = -1; // none when negative
    // Handed out in this order by the query for all hits, so any sorting seen in a result was done
    // by the raycaster.
    sr::Vector<KolviEngine::RaycastHit> hits;
    int queries = 0;
};
// Global because the registered calls are plain functions with no place for a context. The fixture
// empties it before and after each test.
PhysicsTable g_Physics;

// Ignores the ray, its length and the layers: a hit in the table is reported however far it is, so
// the raycaster has to compare the distances. Nothing but the distance is written into the hit.
bool TableRaycast(KolviEngine::Vector3*, KolviEngine::Vector3*, KolviEngine::RaycastHit* hit, float, int32_t,
                  KolviEngine::QueryTriggerInteraction)
{
    ++g_Physics.queries;
    if (g_Physics.nearestDistance < 0)
        return false;
    hit->m_Distance = g_Physics.nearestDistance;
    return true;
}

// Copies the table into a new array and returns it autoreleased, so the raw pointer stays usable
// for the caller without a reference to give back.
sr::Array<KolviEngine::RaycastHit>* TableRaycastAll(KolviEngine::Vector3*, KolviEngine::Vector3*, float, int32_t,
                                                    KolviEngine::QueryTriggerInteraction)
{
    ++g_Physics.queries;
    sr::Ref<sr::Array<KolviEngine::RaycastHit>> hits = sr::Array<KolviEngine::RaycastHit>::New(g_Physics.hits.size());
    for (size_t i = 0; i < g_Physics.hits.size(); ++i)
        (*hits)[i] = g_Physics.hits[i];
    return sr::Autorelease(std::move(hits));
}

// Leaves the caller's hit untouched, which stands for no 2D hit.
void TableRaycast2D(KolviEngine::Vector2*, KolviEngine::Vector2*, float, int32_t, float, float,
                    KolviEngine::RaycastHit2D*)
{
    ++g_Physics.queries;
}

sr::Array<KolviEngine::RaycastHit2D>* TableRayIntersectionAll2D(KolviEngine::Ray*, float, int32_t)
{
    ++g_Physics.queries;
    return sr::Autorelease(sr::Array<KolviEngine::RaycastHit2D>::New(0));
}

// The keys under which the calls are registered. Constructor and destructor use the same four, so
// that each replacement is undone.
constexpr const char* kRaycastCall = "KolviEngine.Physics::INTERNAL_CALL_Internal_Raycast";
constexpr const char* kRaycastAllCall = "KolviEngine.Physics::INTERNAL_CALL_RaycastAll";
constexpr const char* kRaycast2DCall = "KolviEngine.Physics2D::INTERNAL_CALL_Internal_Raycast";
constexpr const char* kRayIntersectionAll2DCall = "KolviEngine.Physics2D::INTERNAL_CALL_GetRayIntersectionAll";
} // namespace

namespace KolviEngine::UI {

constexpr const char* kRaycasterTestAssembly = "RaycasterTests.dll";

namespace {

// Installs the physics calls that answer from the table and calls the raycasters directly, without
// the event system between. What Hits() returns is therefore the order in which one raycaster
// appended its results.
class RaycasterTest : public Testing::InputTest
{
protected:
    RaycasterTest() : InputTest(kRaycasterTestAssembly)
    {
        g_Physics = PhysicsTable();
        sr::RegisterInternalCall(kRaycastCall, &TableRaycast);
        sr::RegisterInternalCall(kRaycastAllCall, &TableRaycastAll);
        sr::RegisterInternalCall(kRaycast2DCall, &TableRaycast2D);
        sr::RegisterInternalCall(kRayIntersectionAll2DCall, &TableRayIntersectionAll2D);
    }
    // Puts the engine's functions back for the tests that follow. Emptying the table here also
    // covers a test that an ASSERT left early: colliders still held by its hits are released
    // before the base fixture is torn down.
    ~RaycasterTest() override
    {
        sr::RegisterInternalCall(kRaycastCall, &ICALL_Physics_INTERNAL_CALL_Internal_Raycast);
        sr::RegisterInternalCall(kRaycastAllCall, &ICALL_Physics_INTERNAL_CALL_RaycastAll);
        sr::RegisterInternalCall(kRaycast2DCall, &ICALL_Physics2D_INTERNAL_CALL_Internal_Raycast);
        sr::RegisterInternalCall(kRayIntersectionAll2DCall, &ICALL_Physics2D_INTERNAL_CALL_GetRayIntersectionAll);
        g_Physics = PhysicsTable();
    }

    ::Canvas& EngineCanvas() { return EngineOf<::Canvas>(m_Canvas->GetComponent<Canvas>().Get()); }
    sr::Ref<PointerEventData> PointerAt(const Vector2& position)
    {
        const sr::Ref<PointerEventData> data = sr::New<PointerEventData>(m_System);
        data->position = position;
        return data;
    }
    // Starts from an empty list on each call, so hits of an earlier raycast never mix in, and
    // returns a copy that outlives the list.
    sr::Vector<RaycastResult> Hits(BaseRaycaster& raycaster, const Vector2& position)
    {
        const sr::Ref<sr::List<RaycastResult>> results = sr::New<sr::List<RaycastResult>>();
        raycaster.Raycast(PointerAt(position).Get(), results.Get());
        return sr::Vector<RaycastResult>(results->begin(), results->end());
    }
    // A camera 10 units behind a world-space canvas at the origin, looking along +z, and a graphic
    // that covers the camera's view centre; the canvas's camera is that camera.
    sr::Ref<Image> WorldCanvasInFrontOfACamera()
    {
        GameObject* eye = NewObject("camera");
        TransformOf(eye)->set_position(Vector3(0, 0, -10));
        m_Camera = eye->AddComponent<Camera>();
        EngineCanvas().SetRenderMode(::Canvas::kRenderModeWorldSpace);
        EngineCanvas().SetCamera(&EngineOf<::Camera>(m_Camera.Get()));
        const sr::Ref<Image> graphic = NewGraphic<Image>("graphic", m_Canvas);
        Place(graphic->get_gameObject().Get(), -1000, -1000, 3000, 3000);
        // The canvas has to number the new graphic before a raycast can find it.
        Frame();
        return graphic;
    }
    // Needs m_Camera, set by WorldCanvasInFrontOfACamera() or by the test. The rectangle's origin
    // is added because a camera's pixels need not start at 0, 0.
    Vector2 ViewCentre()
    {
        const Rect pixels = m_Camera->get_pixelRect();
        return Vector2(pixels.x + pixels.width / 2, pixels.y + pixels.height / 2);
    }

    sr::Ref<Camera> m_Camera;
};

TEST_F(RaycasterTest, AnOverlayCanvasAppendsTheGraphicsUnderThePointerDeepestFirst)
{
    EngineCanvas().SetRenderMode(::Canvas::kRenderModeOverlay);
    EngineCanvas().SetSortingOrder(7);
    sr::Vector<sr::Ref<Image>> graphics;
    for (int i = 0; i < 6; ++i)
    {
        graphics.emplace_back(NewGraphic<Image>("graphic", m_Canvas));
        // Graphics 3 and 5 share x 100 to 140 and contain the point 120, 120. The others stand at
        // 400, 450, 500 and 600, so the two hits have a gap in their depths and index and depth
        // cannot be confused.
        const bool under = i == 3 || i == 5;
        Place(graphics.back()->get_gameObject().Get(), under ? 100.0f : 400.0f + 50 * float(i), 100, 40, 40);
    }
    Frame();
    const sr::Vector<RaycastResult> hits = Hits(*m_Raycaster, ScreenPoint(120, 120));
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].m_GameObject.Get(), graphics[5]->get_gameObject().Get());
    EXPECT_EQ(hits[1].m_GameObject.Get(), graphics[3]->get_gameObject().Get());
    EXPECT_EQ(hits[0].depth, 5) << "the canvas numbers its six graphics in hierarchy order";
    EXPECT_EQ(hits[1].depth, 3);
    for (size_t i = 0; i < hits.size(); ++i)
    {
        EXPECT_EQ(hits[i].distance, 0.0f);
        EXPECT_EQ(hits[i].index, float(i));
        EXPECT_EQ(hits[i].sortingOrder, 7);
        EXPECT_EQ(hits[i].module.Get(), m_Raycaster.Get());
    }
    EXPECT_EQ(m_Raycaster->get_sortOrderPriority(), 7);
    EXPECT_FALSE(m_Raycaster->get_eventCamera());

    m_Raycaster->set_blockingObjects(BlockingObjects::All);
    // A blocker this near would hide the graphics if it were looked for. The count of 0 queries
    // shows that an overlay canvas does not even ask, although blocking is switched on.
    g_Physics.nearestDistance = 0.5f;
    EXPECT_EQ(Hits(*m_Raycaster, ScreenPoint(120, 120)).size(), 2u) << "nothing blocks an overlay canvas";
    EXPECT_EQ(g_Physics.queries, 0);
    EXPECT_TRUE(Hits(*m_Raycaster, Vector2(-5, 10)).empty()) << "outside the screen";
}

// With no frame between them, each raycast of an overlay canvas finds the graphic where it is now:
// moved, resized, moved with its parent, turned, under another parent; a graphic that joined the
// canvas since is found too. Each point that should now hit was outside the graphic before.
TEST_F(RaycasterTest, AnOverlayRaycastFindsAGraphicWhereItIsNowAfterEveryChange)
{
    EngineCanvas().SetRenderMode(::Canvas::kRenderModeOverlay);
    GameObject* holder = NewRectObject("holder", m_Canvas);
    // An empty rectangle at the origin, so the graphic's position under the holder is also its
    // position on the canvas until the holder moves.
    Place(holder, 0, 0, 0, 0);
    GameObject* object = NewGraphic<Image>("graphic", holder)->get_gameObject().Get();
    Place(object, 100, 100, 40, 40);
    Frame();
    const auto hits = [&](const Vector2& at) { return Hits(*m_Raycaster, ScreenPoint(at.x, at.y)).size(); };
    ASSERT_EQ(hits(Vector2(120, 120)), 1u);

    struct Step
    {
        const char* what;
        std::function<void()> change;
        Vector2 nowInside;
        Vector2 nowOutside;
    };
    // The steps build on each other and must keep their order. After the resize the graphic spans
    // 300 to 400 by 100 to 140, and the parent's move lifts it to y 300 to 340. The quarter turn
    // about 300, 300 makes it 260 to 300 by 300 to 400. The new parent keeps the local values, so
    // the holder's 200 is lost and y runs from 100 to 200.
    const Step steps[] = {
        {"moved", [&] { Place(object, 300, 100, 40, 40); }, Vector2(320, 120), Vector2(120, 120)},
        {"resized", [&] { Place(object, 300, 100, 100, 40); }, Vector2(380, 120), Vector2(420, 120)},
        {"moved with its parent", [&] { TransformOf(holder)->set_localPosition(Vector3(0, 200, 0)); },
         Vector2(380, 320), Vector2(380, 120)},
        {"turned a quarter about its lower-left corner",
         [&] { TransformOf(object)->set_localRotation(Quaternion::Euler(0, 0, 90)); }, Vector2(280, 380),
         Vector2(380, 320)},
        {"under another parent", [&] { TransformOf(object)->SetParent(TransformOf(m_Canvas), false); },
         Vector2(280, 180), Vector2(280, 380)},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        // Checked before the change, so the hit that follows can only come from the change and not
        // from an older place.
        ASSERT_EQ(hits(step.nowInside), 0u) << "outside before";
        step.change();
        EXPECT_EQ(hits(step.nowInside), 1u);
        EXPECT_EQ(hits(step.nowOutside), 0u);
    }

    const sr::Ref<Image> joined = NewGraphic<Image>("joined", m_Canvas);
    Place(joined->get_gameObject().Get(), 600, 100, 40, 40);
    // A graphic new to the canvas does need a frame, unlike one that moved: it has no depth until
    // the canvas has drawn it.
    Frame();
    const sr::Vector<RaycastResult> found = Hits(*m_Raycaster, ScreenPoint(620, 120));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].m_GameObject.Get(), joined->get_gameObject().Get());
}

TEST_F(RaycasterTest, TheBaseRaycasterHasTheLowestPriorities)
{
    // In this mode the canvas raycaster no longer reports the sorting order, as it does for an
    // overlay canvas, and falls back to the base class's values.
    EngineCanvas().SetRenderMode(::Canvas::kRenderModeWorldSpace);
    const sr::Ref<PhysicsRaycaster> physics = NewObject("physics")->AddComponent<PhysicsRaycaster>();
    for (BaseRaycaster* raycaster : {static_cast<BaseRaycaster*>(physics.Get()), static_cast<BaseRaycaster*>(m_Raycaster.Get())})
    {
        EXPECT_EQ(raycaster->get_sortOrderPriority(), std::numeric_limits<int32_t>::min());
        EXPECT_EQ(raycaster->get_renderOrderPriority(), std::numeric_limits<int32_t>::min());
    }
}

TEST_F(RaycasterTest, AWorldCanvasFacingAwayIsHitOnlyWhenReversedGraphicsAreNotIgnored)
{
    const sr::Ref<Image> graphic = WorldCanvasInFrontOfACamera();
    ASSERT_EQ(m_Raycaster->get_canvas()->get_renderMode(), 2);
    ASSERT_EQ(m_Raycaster->get_eventCamera().Get(), m_Camera.Get());
    sr::Vector<RaycastResult> hits = Hits(*m_Raycaster, ViewCentre());
    ASSERT_EQ(hits.size(), 1u);
    // The camera stands at z -10 and the canvas at 0, so the distance along the view is 10.
    EXPECT_NEAR(hits[0].distance, 10.0f, 1e-3f);

    // Half a turn about the vertical axis shows the camera the graphic's back. The graphic still
    // lies under the view centre, as the last raycast proves, so the empty result in between comes
    // from its facing.
    TransformOf(m_Canvas)->set_rotation(Quaternion::Euler(0, 180, 0));
    Frame();
    EXPECT_TRUE(Hits(*m_Raycaster, ViewCentre()).empty());
    m_Raycaster->set_ignoreReversedGraphics(false);
    hits = Hits(*m_Raycaster, ViewCentre());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].m_GameObject.Get(), graphic->get_gameObject().Get());
}

TEST_F(RaycasterTest, ANearerBlockingHitDropsTheGraphicAndAFartherOneDoesNot)
{
    WorldCanvasInFrontOfACamera();
    m_Raycaster->set_blockingObjects(BlockingObjects::ThreeD);
    struct Case
    {
        float blockingDistance;
        size_t hits;
    };
    // The graphic is 10 away: a blocker at 5 is nearer and drops it, one at 20 lies behind and
    // does not, and -1 means the query finds nothing.
    for (const Case c : {Case{5, 0}, Case{20, 1}, Case{-1, 1}})
    {
        g_Physics.nearestDistance = c.blockingDistance;
        EXPECT_EQ(Hits(*m_Raycaster, ViewCentre()).size(), c.hits) << c.blockingDistance;
    }
}

TEST_F(RaycasterTest, APhysicsRaycasterWithoutAnyCameraHasTheFarthestDepthAndNoHits)
{
    const sr::Ref<PhysicsRaycaster> physics = NewObject("physics")->AddComponent<PhysicsRaycaster>();
    ASSERT_FALSE(Camera::get_main());
    EXPECT_FALSE(physics->get_eventCamera());
    EXPECT_EQ(physics->get_depth(), 16777215);
    EXPECT_EQ(physics->get_finalEventMask(), -1);
    KolviEngine::RaycastHit hit;
    hit.m_Distance = 3;
    // A hit lies ready in the table, so the empty result comes from the lack of a camera and not
    // from a lack of hits. The query count confirms that the physics was not asked.
    g_Physics.hits = {hit};
    EXPECT_TRUE(Hits(*physics, Vector2(10, 10)).empty());
    EXPECT_EQ(g_Physics.queries, 0);
}

TEST_F(RaycasterTest, APhysicsRaycasterOnACameraAppendsItsHitsNearestFirst)
{
    GameObject* object = NewObject("eye");
    m_Camera = object->AddComponent<Camera>();
    const sr::Ref<PhysicsRaycaster> physics = object->AddComponent<PhysicsRaycaster>();
    GameObject* wall = NewObject("wall");
    GameObject* floor = NewObject("floor");
    // Builds a collider without any physics object behind it. It borrows the instance ID and the
    // native pointer of the owner's transform, so asking it for its game object leads to the
    // owner.
    const auto colliderOn = [](GameObject* owner) {
        Transform* transform = TransformOf(owner);
        sr::Ref<Collider> collider = sr::New<Collider>();
        collider->m_InstanceID = transform->m_InstanceID;
        collider->m_CachedPtr = transform->m_CachedPtr;
        return collider;
    };
    KolviEngine::RaycastHit far, near;
    far.m_Distance = 9;
    far.m_Collider = colliderOn(wall);
    near.m_Distance = 4;
    near.m_Collider = colliderOn(floor);
    KolviEngine::RaycastHit gone; // a hit whose collider went names no object: skipped
    gone.m_Distance = 1;
    // The farthest comes first, so results in table order would fail the test. The hit without a
    // collider is the nearest of the three at 1 and would lead the list if it were kept.
    g_Physics.hits = {far, gone, near};
    EXPECT_EQ(physics->get_depth(), int32_t(m_Camera->get_depth()));
    const sr::Vector<RaycastResult> hits = Hits(*physics, ViewCentre());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].m_GameObject.Get(), floor);
    EXPECT_EQ(hits[0].distance, 4.0f);
    EXPECT_EQ(hits[1].m_GameObject.Get(), wall);
    // Index 1 for the second result: the skipped hit uses up no index.
    EXPECT_EQ(hits[1].index, 1.0f);
    g_Physics.hits.clear(); // the colliders' twins go before their objects
}

} // namespace
} // namespace KolviEngine::UI
