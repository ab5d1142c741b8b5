// The canvas classes and the contact records on the script side: the canvases' will-render event,
// the canvas renderer's material with a texture, the canvas group's raycast filter, the glyph
// record's advance and flag, the collision records' transform and game object, a character
// controller's hit, and the contact records that cannot cross to native code as a structure.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/Collisions.h"
#include "Host/ScriptRuntime/Core/Marshal.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/Records.h"

namespace {

using KolviEngine::Canvas;
using KolviEngine::WillRenderCanvasesHandler;

// What the canvas stand-ins below were asked, in order.
std::string g_CanvasTrace;
// The fixture clears the trace but not this count or the flag below, so a value left by one test
// is still there in the next. A test that depends on either must set it first, as the two that use
// them do.
int32_t g_MaterialCount = 0;
bool g_BlocksRaycasts = false;

// The canvas module is not built yet: these answer for its engine side.
int32_t GetMaterialCount(KolviEngine::CanvasRenderer*)
{
    // Reads are noted with a question mark and writes with an equals sign, so the trace shows that
    // the count was asked for before it was set.
    g_CanvasTrace += "count?;";
    return g_MaterialCount;
}
void SetMaterialCount(KolviEngine::CanvasRenderer*, int32_t count)
{
    // The count is stored as well as noted, so a later read answers with it and a test can check
    // the final value apart from the trace.
    g_CanvasTrace += "count=" + std::to_string(count) + ";";
    g_MaterialCount = count;
}
void SetMaterial(KolviEngine::CanvasRenderer*, KolviEngine::Material* material, int32_t index)
{
    // The material is tested for null and never dereferenced, so a bare script object is enough.
    // Material and slot make one entry: a material in slot 0 gives "material@0;".
    g_CanvasTrace += std::string(material ? "material" : "null") + "@" + std::to_string(index) + ";";
}
void SetTexture(KolviEngine::CanvasRenderer*, KolviEngine::Texture* texture)
{
    g_CanvasTrace += std::string(texture ? "texture" : "no texture") + ";";
}
bool GetBlocksRaycasts(KolviEngine::CanvasGroup*)
{
    g_CanvasTrace += "blocks?;";
    return g_BlocksRaycasts;
}

class CanvasScriptTest : public ScriptApiTesting::EngineTest
{
protected:
    CanvasScriptTest()
    {
        sr::RegisterInternalCall("KolviEngine.CanvasRenderer::get_materialCount", &GetMaterialCount);
        sr::RegisterInternalCall("KolviEngine.CanvasRenderer::set_materialCount", &SetMaterialCount);
        sr::RegisterInternalCall("KolviEngine.CanvasRenderer::SetMaterial", &SetMaterial);
        sr::RegisterInternalCall("KolviEngine.CanvasRenderer::SetTexture", &SetTexture);
        sr::RegisterInternalCall("KolviEngine.CanvasGroup::get_blocksRaycasts", &GetBlocksRaycasts);
        g_CanvasTrace.clear();
    }
    // Without this, handlers would carry over into the next test, and the first check of the
    // will-render test, which expects an empty trace, would depend on the order in which tests
    // run.
    ~CanvasScriptTest() override { Canvas::willRenderCanvases = nullptr; }

    // A handler that notes its name in the trace.
    static sr::Ref<WillRenderCanvasesHandler> Noting(const char* name)
    {
        // The lambda keeps the pointer and not a copy of the text, so the name must outlive the
        // handler; string literals do. Each call builds a new delegate, even for the same name.
        return WillRenderCanvasesHandler::FromLambda([name] { g_CanvasTrace += std::string(name) + ";"; });
    }
};

TEST_F(CanvasScriptTest, TheWillRenderEventRunsItsHandlersOldestFirst)
{
    // Sending with an empty chain must simply return: SendWillRenderCanvases tests the chain
    // before it invokes it.
    Canvas::SendWillRenderCanvases();
    EXPECT_EQ(g_CanvasTrace, "") << "nothing registered";

    // Both handlers stay in variables because removal needs the very delegate that was added; a
    // second Noting("layout") would be another object.
    sr::Ref<WillRenderCanvasesHandler> layout = Noting("layout");
    sr::Ref<WillRenderCanvasesHandler> graphics = Noting("graphics");
    Canvas::add_willRenderCanvases(layout);
    Canvas::add_willRenderCanvases(graphics);
    Canvas::SendWillRenderCanvases();
    EXPECT_EQ(g_CanvasTrace, "layout;graphics;");

    g_CanvasTrace.clear();
    // This delegate has the right type but was never added, so the step exercises the search for a
    // match and not the type check.
    Canvas::remove_willRenderCanvases(Noting("never added"));
    // The forced update takes the place of the send from here on, so both entry points are shown
    // to run the same chain in the same order.
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(g_CanvasTrace, "layout;graphics;") << "removing a handler not added changes nothing";

    g_CanvasTrace.clear();
    Canvas::remove_willRenderCanvases(layout);
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(g_CanvasTrace, "graphics;");
}

TEST_F(CanvasScriptTest, AHandlerOfAnotherDelegateTypeIsRefusedAndChangesNothing)
{
    Canvas::add_willRenderCanvases(Noting("kept"));
    // This delegate takes an int32_t, so it is a valid handler of another type. Its entry would
    // appear in the trace if it were ever run from the chain.
    auto other = sr::Func<void(int32_t)>::FromLambda([](int32_t) { g_CanvasTrace += "other;"; });
    // The order of the rounds matters: the first needs the handler added above, and the second
    // drops it. On an empty chain there is no earlier handler to compare types with, so the
    // refusal must not rely on one.
    for (bool alone : {false, true})
    {
        SCOPED_TRACE(alone ? "on an empty chain" : "onto a handler");
        if (alone)
            Canvas::willRenderCanvases = nullptr;
        // RaisedClassName runs the lambda and gives the class name of the exception it raised, or
        // an empty string if there was none.
        EXPECT_EQ(sr::RaisedClassName([&] { Canvas::add_willRenderCanvases(other); }), "System.InvalidCastException");
    }
    // The second round left the chain empty. The cast raises before the assignment in
    // add_willRenderCanvases, so the refused delegate is not stored and this handler is the only
    // one to run.
    Canvas::add_willRenderCanvases(Noting("next"));
    Canvas::SendWillRenderCanvases();
    EXPECT_EQ(g_CanvasTrace, "next;");
}

TEST_F(CanvasScriptTest, AMaterialWithATextureIsTheFirstAndMakesRoomForOne)
{
    struct CountCase
    {
        int32_t count;
        const char* trace;
    };
    // From 0, max(1, 0) sets the count to 1; from 3, max(1, 3) writes 3 back, so existing slots
    // are not cut down to one. The traces also fix the order: the count comes before the material,
    // so that slot 0 exists when it is filled.
    const CountCase cases[] = {
        {0, "count?;count=1;material@0;texture;"},
        {3, "count?;count=3;material@0;texture;"},
    };
    sr::Ref<KolviEngine::CanvasRenderer> renderer = sr::New<KolviEngine::CanvasRenderer>();
    sr::Ref<KolviEngine::Material> material = sr::New<KolviEngine::Material>();
    sr::Ref<KolviEngine::Texture> texture = sr::New<KolviEngine::Texture>();
    for (const CountCase& c : cases)
    {
        SCOPED_TRACE(c.count);
        g_CanvasTrace.clear();
        g_MaterialCount = c.count;
        // The second argument picks the overload: a Texture pointer, or nullptr, selects this one,
        // while an integer would select the version that takes a slot index.
        renderer->SetMaterial(material.Get(), texture.Get());
        EXPECT_EQ(g_CanvasTrace, c.trace);
        EXPECT_EQ(g_MaterialCount, std::max(c.count, 1));
    }
}

TEST_F(CanvasScriptTest, AGroupAcceptsARayWhereItBlocksRaysWhateverThePoint)
{
    sr::Ref<KolviEngine::CanvasGroup> group = sr::New<KolviEngine::CanvasGroup>();
    for (bool blocks : {true, false})
    {
        g_BlocksRaycasts = blocks;
        // The far-off point and the null camera show that neither is used: the answer is the flag
        // alone.
        EXPECT_EQ(group->AcceptsRaycastAt(KolviEngine::Vector2(-50, 1e6f), nullptr), blocks);
    }
    // Two entries for two calls show that the flag is asked for each time. A remembered answer
    // would miss the change from true to false.
    EXPECT_EQ(g_CanvasTrace, "blocks?;blocks?;");
}

// The record is a plain value that works without the engine, so this test uses no fixture.
TEST(CharacterInfo, TheAdvanceIsTheWidthCutTowardZeroAndAnyFlagValueIsSet)
{
    struct AdvanceCase
    {
        float width;
        int32_t advance;
    };
    // The negative widths tell a cut from the alternatives: -0.5 gives 0 where rounding down gives
    // -1, and -3.7 gives -3 where both rounding down and rounding to nearest give -4. In the same
    // way 7.9 stays 7 and does not become 8.
    for (const AdvanceCase& c : {AdvanceCase{7.9f, 7}, AdvanceCase{-0.5f, 0}, AdvanceCase{-3.7f, -3}, AdvanceCase{12, 12}})
    {
        KolviEngine::CharacterInfo glyph;
        glyph.width = c.width;
        EXPECT_EQ(glyph.get_advance(), c.advance) << c.width;
    }
    KolviEngine::CharacterInfo glyph;
    EXPECT_FALSE(glyph.get_flipped());
    // A comparison with 1 would fail for 2 and -1, and a test of the lowest bit would fail for 2.
    for (int32_t stored : {1, 2, -1})
    {
        glyph.flipped = stored;
        EXPECT_TRUE(glyph.get_flipped()) << stored;
    }
}

class CollisionScriptTest : public ScriptApiTesting::EngineTest
{
protected:
    // A handle of the given class bound to a game object's transform, as the physics hands out
    // its bodies' and colliders' twins.
    template <class C>
    static sr::Ref<C> HandleOn(KolviEngine::GameObject* gameObject)
    {
        KolviEngine::Transform* transform = TransformOf(gameObject);
        sr::Ref<C> handle = sr::New<C>();
        // The handle is a new script object that borrows the transform's identity, so engine
        // questions asked through it are answered for the transform's native object.
        handle->m_InstanceID = transform->m_InstanceID;
        // This pointer is what ties the handle to a living engine object. The tests below set it
        // to zero to stand for destruction while the script handle remains.
        handle->m_CachedPtr = transform->m_CachedPtr;
        return handle;
    }
};

TEST_F(CollisionScriptTest, ARecordAnswersWithItsLiveBodyElseItsCollider)
{
    // Body and collider sit on different game objects, so each answer shows which of the two was
    // used.
    KolviEngine::GameObject* bodyObject = NewGameObject("Body");
    KolviEngine::GameObject* colliderObject = NewGameObject("Wall");
    sr::Ref<KolviEngine::Collision> collision = sr::New<KolviEngine::Collision>();
    collision->m_Rigidbody = HandleOn<KolviEngine::Rigidbody>(bodyObject);
    collision->collider = HandleOn<KolviEngine::Collider>(colliderObject);
    sr::Ref<KolviEngine::Collision2D> collision2D = sr::New<KolviEngine::Collision2D>();
    collision2D->m_Rigidbody = HandleOn<KolviEngine::Rigidbody2D>(bodyObject);
    collision2D->collider = HandleOn<KolviEngine::Collider2D>(colliderObject);

    EXPECT_EQ(collision->get_transform().Get(), TransformOf(bodyObject));
    EXPECT_EQ(collision->get_gameObject().Get(), bodyObject);
    EXPECT_EQ(collision->get_legacyOther().Get(), collision->m_Rigidbody.Get());
    EXPECT_EQ(collision2D->get_transform().Get(), TransformOf(bodyObject));
    EXPECT_EQ(collision2D->get_gameObject().Get(), bodyObject);

    // The body was destroyed: its handle stays but is no longer alive.
    collision->m_Rigidbody->m_CachedPtr = sr::IntPtr{};
    collision2D->m_Rigidbody->m_CachedPtr = sr::IntPtr{};
    EXPECT_EQ(collision->get_transform().Get(), TransformOf(colliderObject));
    EXPECT_EQ(collision->get_gameObject().Get(), colliderObject);
    EXPECT_EQ(collision->get_legacyOther().Get(), collision->collider.Get());
    // This getter does not check whether the body is alive, while get_legacyOther does, so the two
    // disagree once the body is destroyed.
    EXPECT_EQ(collision->get_rigidbody().Get(), collision->m_Rigidbody.Get()) << "the field as it is";
    EXPECT_EQ(collision2D->get_transform().Get(), TransformOf(colliderObject));
    EXPECT_EQ(collision2D->get_gameObject().Get(), colliderObject);

    // With the body dead and the collider null there is nothing left to fall back on. The
    // transform and the game object have to be read through the collider, and that raises.
    collision->collider = nullptr;
    collision2D->collider = nullptr;
    EXPECT_EQ(sr::RaisedClassName([&] { collision->get_transform(); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([&] { collision->get_gameObject(); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([&] { collision2D->get_transform(); }), "System.NullReferenceException");
    // The older accessor hands the collider reference back without reading through it, so a null
    // collider gives null here and no exception.
    EXPECT_EQ(collision->get_legacyOther().Get(), nullptr);
}

// The failure handler below is a lambda without captures, so it cannot hold a local list and
// reaches this shared one through the function.
std::vector<std::string>& CoverageFailures()
{
    static std::vector<std::string> failures;
    return failures;
}

// The contacts array lives only in the record while a handler runs: the collector must see it.
TEST_F(CollisionScriptTest, TheCollisionRecordsDeclareEachReferenceTheyHoldToTheCollector)
{
    CoverageFailures().clear();
    // Just the messages of the coverage check are collected; failures of other checks are dropped
    // while this handler is installed.
    sr::SetCheckFailureHandler([](const char* check, const std::string& message) {
        if (std::string_view(check) == "trace coverage")
            CoverageFailures().push_back(message);
    });
    for (const sr::ClassInfo* cls : {&KolviEngine::Collision::Class(), &KolviEngine::Collision2D::Class()})
    {
        // The flag marks a class whose coverage was already checked. Clearing it makes the
        // allocation below check again, even if an earlier test has created such a record.
        cls->coverageChecked.store(false);
        // The object is not kept: creating it is what sets off the check.
        sr::NewObject(*cls);
    }
    // The handler is removed before the assertion, so that later failures do not end up in this
    // list.
    sr::SetCheckFailureHandler(nullptr);
    // Comparing with an empty list, and not just testing for emptiness, makes a failure print the
    // collected messages.
    EXPECT_EQ(CoverageFailures(), std::vector<std::string>{});
}

TEST_F(CollisionScriptTest, TheOlderForcesAreTheRelativeVelocityAndZero)
{
    sr::Ref<KolviEngine::Collision> collision = sr::New<KolviEngine::Collision>();
    collision->relativeVelocity = KolviEngine::Vector3(1, -2, 3);
    // The impulse is not zero and differs from the velocity, so neither older force could pass by
    // returning it.
    collision->totalImpulse = KolviEngine::Vector3(0, 9, 0);
    EXPECT_TRUE(collision->get_legacyImpactForce().Equals(KolviEngine::Vector3(1, -2, 3)));
    EXPECT_TRUE(collision->get_legacyFrictionForce().Equals(KolviEngine::Vector3(0, 0, 0)));
    EXPECT_TRUE(collision->get_totalImpulse().Equals(KolviEngine::Vector3(0, 9, 0)));
}

TEST_F(CollisionScriptTest, AControllerHitAnswersThroughItsColliderAndStoresPushAsAFlag)
{
    KolviEngine::GameObject* wallObject = NewGameObject("Wall");
    sr::Ref<KolviEngine::ControllerColliderHit> hit = sr::New<KolviEngine::ControllerColliderHit>();
    // The controller stands on another object than the collider, so the game object and transform
    // checks below would fail if the hit answered through its controller.
    hit->m_Controller = HandleOn<KolviEngine::CharacterController>(NewGameObject("Player"));
    hit->m_Collider = HandleOn<KolviEngine::Collider>(wallObject);
    hit->m_Point = KolviEngine::Vector3(1, 2, 3);
    hit->m_Normal = KolviEngine::Vector3(0, 1, 0);
    hit->m_MoveDirection = KolviEngine::Vector3(0, 0, -1);
    hit->m_MoveLength = 0.5f;

    EXPECT_EQ(hit->get_controller().Get(), hit->m_Controller.Get());
    EXPECT_EQ(hit->get_collider().Get(), hit->m_Collider.Get());
    EXPECT_EQ(hit->get_gameObject().Get(), wallObject);
    EXPECT_EQ(hit->get_transform().Get(), TransformOf(wallObject));
    EXPECT_TRUE(hit->get_point().Equals(KolviEngine::Vector3(1, 2, 3)));
    EXPECT_TRUE(hit->get_normal().Equals(KolviEngine::Vector3(0, 1, 0)));
    EXPECT_TRUE(hit->get_moveDirection().Equals(KolviEngine::Vector3(0, 0, -1)));
    EXPECT_EQ(hit->get_moveLength(), 0.5f);
    // The body is the collider's, asked of the engine: a collider handle whose engine object is
    // gone raises the null reference there.
    sr::Ref<KolviEngine::ControllerColliderHit> gone = sr::New<KolviEngine::ControllerColliderHit>();
    // This handle was never bound through HandleOn, so the reference itself is not null but there
    // is no engine object behind it.
    gone->m_Collider = sr::New<KolviEngine::Collider>();
    EXPECT_EQ(sr::RaisedClassName([&] { gone->get_rigidbody(); }), "System.NullReferenceException");

    // The value 256 has a zero low byte, so a flag narrowed to eight bits would read false; -7
    // rules out a test for values above zero.
    for (const int32_t stored : {0, 1, -7, 256})
    {
        hit->m_Push = stored;
        EXPECT_EQ(hit->get_push(), stored != 0) << stored;
    }
    // The loop leaves 256 in the field, so reading exactly 1 afterwards shows that the setter
    // replaces the whole number and does not merely set a bit.
    hit->set_push(true);
    EXPECT_EQ(hit->m_Push, 1);
    hit->set_push(false);
    EXPECT_EQ(hit->m_Push, 0);

    // A destroyed collider is not tested: its transform is asked of the engine, which refuses.
    hit->m_Collider->m_CachedPtr = sr::IntPtr{};
    EXPECT_EQ(sr::RaisedClassName([&] { hit->get_gameObject(); }), "System.NullReferenceException");
    hit->m_Collider = nullptr;
    // The unary plus turns each lambda into a plain function pointer. They then share one type,
    // which the braced list needs, as each lambda has a type of its own.
    for (auto* read : {+[](KolviEngine::ControllerColliderHit& h) { h.get_rigidbody(); },
                       +[](KolviEngine::ControllerColliderHit& h) { h.get_gameObject(); },
                       +[](KolviEngine::ControllerColliderHit& h) { h.get_transform(); }})
        EXPECT_EQ(sr::RaisedClassName([&] { read(*hit); }), "System.NullReferenceException");
}

TEST_F(CollisionScriptTest, RecordsHoldingAReferenceCannotBeMarshalledAsAStructure)
{
    struct Case
    {
        const sr::ClassInfo& cls;
        const char* message; // null: it crosses
    };
    // A refused record is reported by a single field: ControllerColliderHit holds both a
    // controller and a collider, yet its message names the controller alone. The two null entries
    // show that the check does not refuse every record.
    const Case cases[] = {
        {KolviEngine::ContactPoint2D::Class(),
         "Cannot marshal field 'm_Collider' of type 'ContactPoint2D': Reference type field marshaling is not "
         "supported."},
        {KolviEngine::ControllerColliderHit::Class(),
         "Cannot marshal field 'm_Controller' of type 'ControllerColliderHit': Reference type field marshaling is "
         "not supported."},
        {KolviEngine::RaycastHit::Class(),
         "Cannot marshal field 'm_Collider' of type 'RaycastHit': Reference type field marshaling is not supported."},
        {KolviEngine::RaycastHit2D::Class(),
         "Cannot marshal field 'm_Collider' of type 'RaycastHit2D': Reference type field marshaling is not "
         "supported."},
        {KolviEngine::ContactPoint::Class(), nullptr},
        {KolviEngine::SkeletonBone::Class(), nullptr}, // its name crosses as a native text
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.cls.name);
        std::string message;
        const std::string raised = sr::RaisedClassName([&] { sr::CheckStructureMarshalling(c.cls); }, &message);
        // A record that crosses must raise nothing, and there is no message to compare, so the
        // loop moves on to the next case.
        if (!c.message)
        {
            EXPECT_EQ(raised, "");
            continue;
        }
        EXPECT_EQ(raised, "System.Runtime.InteropServices.MarshalDirectiveException");
        // The whole text is compared, so a change to the wording or to the field that is reported
        // first must be matched in the table above.
        EXPECT_EQ(message, c.message);
    }
}

} // namespace
