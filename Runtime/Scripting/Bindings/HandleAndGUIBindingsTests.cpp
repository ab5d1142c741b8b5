// Rect offsets as blocks behind their script objects, and the GUI elements' colour, texture and
// hit test through their internal calls.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

namespace Calls = KolviEngine::InternalCalls;

// Drives the bindings as script code would, through the internal calls, and checks the results
// against engine state. Rect offsets are followed from construction through cleanup to the
// exceptions raised afterwards. The GUI element tests share a fixture that sets up script bridges,
// cameras and a 200 by 100 display, and they compare script twins by address.
TEST(RectOffsetBindings, FieldsAndSumsLiveInTheBlockFromInitToCleanup)
{
    sr::PoolScope pool;
    sr::Ref<KolviEngine::RectOffset> offset = sr::New<KolviEngine::RectOffset>();
    KolviEngine::RectOffset* self = offset.Get();
    ASSERT_NE(self->m_Ptr, sr::IntPtr{}) << "the constructor made the block";
    EXPECT_EQ(Calls::RectOffset_get_left(self), 0);
    EXPECT_EQ(Calls::RectOffset_get_bottom(self), 0);

    struct FieldCase
    {
        const char* name;
        void (*set)(KolviEngine::RectOffset*, int32_t);
        int32_t (*get)(KolviEngine::RectOffset*);
        int32_t value;
    };
    const FieldCase fields[] = {
        {"left", [](KolviEngine::RectOffset* o, int32_t v) { Calls::RectOffset_set_left(o, v); },
         [](KolviEngine::RectOffset* o) { return Calls::RectOffset_get_left(o); }, 3},
        {"right", [](KolviEngine::RectOffset* o, int32_t v) { Calls::RectOffset_set_right(o, v); },
         [](KolviEngine::RectOffset* o) { return Calls::RectOffset_get_right(o); }, -1},
        {"top", [](KolviEngine::RectOffset* o, int32_t v) { Calls::RectOffset_set_top(o, v); },
         [](KolviEngine::RectOffset* o) { return Calls::RectOffset_get_top(o); }, 7},
        {"bottom", [](KolviEngine::RectOffset* o, int32_t v) { Calls::RectOffset_set_bottom(o, v); },
         [](KolviEngine::RectOffset* o) { return Calls::RectOffset_get_bottom(o); }, -20},
    };
    for (const FieldCase& field : fields)
        field.set(self, field.value);
    for (const FieldCase& field : fields)
        EXPECT_EQ(field.get(self), field.value) << field.name;
    EXPECT_EQ(Calls::RectOffset_get_horizontal(self), 2);
    EXPECT_EQ(Calls::RectOffset_get_vertical(self), -13);
    const int32_t* block = reinterpret_cast<const int32_t*>(intptr_t(self->m_Ptr));
    EXPECT_EQ(block[0], 3) << "left, right, top, bottom in this order";
    EXPECT_EQ(block[3], -20);

    Calls::RectOffset_Cleanup(self);
    EXPECT_EQ(self->m_Ptr, sr::IntPtr{});
    Calls::RectOffset_Cleanup(self);
    for (const FieldCase& field : fields)
    {
        std::string message;
        EXPECT_EQ(sr::RaisedClassName([&] { field.get(self); }, &message), "System.NullReferenceException");
        EXPECT_EQ(message, "GetRef") << field.name;
        EXPECT_EQ(sr::RaisedClassName([&] { field.set(nullptr, 1); }, &message), "System.NullReferenceException");
        EXPECT_EQ(message, "GetRef") << field.name;
    }
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::RectOffset_get_horizontal(self); }), "System.NullReferenceException");
    Calls::RectOffset_Cleanup(nullptr);
}

// Gives each test a fresh object model with the script bridges installed and a known display size.
// The constructor body runs after the members are built, so the scoped assembly manager is already
// there when the assemblies are loaded into it.
class GUIElementBindingsTest : public ::testing::Test
{
protected:
    GUIElementBindingsTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        // Hit points are in these pixels: viewport position (0.5, 0.5) is pixel (100, 50).
        GetCameraManager().SetDisplaySize(Vector2f(200.0f, 100.0f));
    }
    ~GUIElementBindingsTest() override
    {
        // Objects are destroyed while the bridges are still installed, and the display size is put
        // back so that nothing carries over to other tests.
        DestroyAllLiveObjects();
        GetCameraManager().SetDisplaySize(Vector2f(0.0f, 0.0f));
        UninstallScriptBridgesForTest();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterCameraClasses(registry);
        RegisterTextureClasses(registry);
        RegisterGUIElementClasses(registry);
    }
    // An element centred at (x, y) of the viewport, a fifth of it wide and high, at depth z.
    GUITexture& NewElement(const char* name, float x, float y, float z, uint32_t layer = 0)
    {
        // The game object owns the returned component; both last until the fixture destroys all
        // live objects.
        Kolvi::GameObject& owner = CreateGameObject(name, {"Transform", "GUITexture"});
        owner.SetLayer(layer);
        owner.QueryTransform()->SetLocalPosition(Vector3f(x, y, z));
        owner.QueryTransform()->SetLocalScale(Vector3f(0.2f, 0.2f, 1.0f));
        return *owner.QueryComponent<GUITexture>();
    }
    // The cast is unchecked, so the caller must name the object's own script class or a base of
    // it.
    template <class Twin>
    static Twin* TwinOf(Object& object)
    {
        return static_cast<Twin*>(ToScriptObject(&object));
    }

    // The order matters at teardown: members go in reverse, so the pool drains first, then the
    // assembly manager goes, and the object model last.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
};

} // namespace

// Writes through the script call and reads back both through the script call and from the engine
// object, so an error made alike in both conversions would still show. The colour parts are exact
// in binary, which lets the test compare floats for equality.
TEST_F(GUIElementBindingsTest, AGUITextureKeepsItsColourAndTakesATextureOrNone)
{
    GUITexture& element = NewElement("Badge", 0.5f, 0.5f, 0.0f);
    auto* twin = TwinOf<KolviEngine::GUITexture>(element);
    KolviEngine::Color tint(0.25f, 0.5f, 0.75f, 1.0f);
    Calls::GUITexture_INTERNAL_set_color(twin, &tint);
    KolviEngine::Color read;
    Calls::GUITexture_INTERNAL_get_color(twin, &read);
    EXPECT_EQ(read.b, 0.75f);
    EXPECT_EQ(element.GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));

    Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0);
    Calls::GUITexture_set_texture(twin, TwinOf<KolviEngine::Texture>(*texture));
    EXPECT_EQ(element.GetTexture().GetInstanceID(), texture->GetInstanceID());
    // Null is a valid texture here and empties the reference, whereas the null self below raises.
    Calls::GUITexture_set_texture(twin, nullptr);
    EXPECT_TRUE(element.GetTexture().IsNull());
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::GUITexture_INTERNAL_get_color(nullptr, &read); }),
              "System.NullReferenceException");
}

// Builds overlapping elements at different depths and asks for the one under a point. An element
// at the centre with scale 0.2 covers x from 80 to 120 and y from 40 to 60 on the 200 by 100
// display.
TEST_F(GUIElementBindingsTest, TheHitTestFindsTheTopmostRegisteredElementUnderThePoint)
{
    Kolvi::GameObject& eye = CreateGameObject("Eye", {"Transform", "Camera", "GUILayer"});
    GUILayer& layer = *eye.QueryComponent<GUILayer>();
    auto* layerTwin = TwinOf<KolviEngine::GUILayer>(layer);
    GUITexture& low = NewElement("Low", 0.5f, 0.5f, 1.0f);
    GUITexture& high = NewElement("High", 0.5f, 0.5f, 2.0f);
    // Both decoys lie at a greater z than High, so depth alone would choose them: this one is
    // ruled out by its layer, the next by its position, as it covers only x 0 to 40 and y 0 to 20.
    NewElement("Ignored", 0.5f, 0.5f, 3.0f, 2);
    NewElement("Aside", 0.1f, 0.1f, 4.0f);

    KolviEngine::Vector3 centre{100.0f, 50.0f, 0.0f};
    EXPECT_EQ(Calls::GUILayer_INTERNAL_CALL_HitTest(layerTwin, &centre).Get(), nullptr)
        << "registrations wait for the layer's next render";
    layer.RenderGUILayer();
    EXPECT_EQ(Calls::GUILayer_INTERNAL_CALL_HitTest(layerTwin, &centre).Get(), TwinOf<KolviEngine::GUIElement>(high))
        << "the greatest z wins and layer 2 is never hit";
    // With High disabled and the layer rendered again, the hit falls to the next depth down, z 1.
    high.SetEnabled(false);
    layer.RenderGUILayer();
    EXPECT_EQ(Calls::GUILayer_INTERNAL_CALL_HitTest(layerTwin, &centre).Get(), TwinOf<KolviEngine::GUIElement>(low));

    const struct
    {
        const char* name;
        // x 150 is inside the viewport but past the centre elements' edge at 120; -1 and 200 test
        // the viewport's two sides, where 200 equals the display width.
        KolviEngine::Vector3 point;
    } misses[] = {{"between elements", {150.0f, 50.0f, 0.0f}},
                  {"left of the viewport", {-1.0f, 50.0f, 0.0f}},
                  {"right edge of the viewport", {200.0f, 50.0f, 0.0f}}};
    for (const auto& miss : misses)
    {
        // The call takes a mutable pointer and the table is const, so each point is copied.
        KolviEngine::Vector3 point = miss.point;
        EXPECT_EQ(Calls::GUILayer_INTERNAL_CALL_HitTest(layerTwin, &point).Get(), nullptr) << miss.name;
    }
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::GUILayer_INTERNAL_CALL_HitTest(nullptr, &centre); }),
              "System.NullReferenceException");
}
