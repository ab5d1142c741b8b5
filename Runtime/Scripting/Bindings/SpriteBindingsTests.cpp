// Sprites through their internal calls: creation from a texture rectangle (the rectangle checked
// against the texture), the rectangle mesh's bounds and texture coordinates, borders, padding and
// the minimum size, the tightly packed refusal, and a sprite renderer's sprite and colour.
#include <gtest/gtest.h>

#include <string>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

namespace Calls = KolviEngine::InternalCalls;
using KolviEngine::Rect;
using KolviEngine::Vector2;
using KolviEngine::Vector4;

// Gives each test a live 128x128 texture and helpers that make sprites from it through the
// internal call. The size is a power of two, so expected coordinates such as 16/128 are exact
// floats.
class SpriteBindingsTest : public ::testing::Test
{
protected:
    SpriteBindingsTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        m_Texture = CreateObject<Texture2D>(kMemBaseObject);
        // EXPECT is used because ASSERT returns from the function it stands in, which a
        // constructor doesn't allow.
        EXPECT_TRUE(m_Texture->InitTexture(128, 128, kTexFormatRGBA32, 0));
    }
    ~SpriteBindingsTest() override
    {
        // Also destroys the texture and the sprites the test made, and must come before the
        // bridges are uninstalled and the member environment goes.
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }
    // Static because its address is handed to the environment when m_Environment is initialised,
    // before the constructor body creates the texture.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterTextureClasses(registry);
        RegisterMeshClasses(registry);
        RegisterRendererClasses(registry);
    }
    // The cast is unchecked because a texture's twin is of a base class. The tests only pass the
    // pointer on or compare it.
    KolviEngine::Texture2D* TextureTwin() { return reinterpret_cast<KolviEngine::Texture2D*>(ToScriptObject(m_Texture)); }
    // A rectangle sprite of the test texture with a border of 4 on every side.
    sr::Ref<KolviEngine::Sprite> Create(Rect rect, Vector2 pivot = {0.5f, 0.5f})
    {
        // The rectangle and pivot are taken by value, so their addresses can be passed on to the
        // call. With 100 pixels per unit, a side of 64 pixels becomes 0.64 units.
        Vector4 border(4, 4, 4, 4);
        return Calls::Sprite_INTERNAL_CALL_Create(TextureTwin(), &rect, &pivot, 100.0f, 0,
                                                  KolviEngine::SpriteMeshType(0), &border);
    }
    // Fits the calls that take a sprite and fill one Vector4. The call's type is a template
    // parameter, so one helper serves the border, coordinate and padding getters alike.
    template <class Call>
    static Vector4 Read(Call& call, KolviEngine::Sprite* sprite)
    {
        Vector4 out;
        call(sprite, &out);
        return out;
    }
    static void ExpectVector4(const Vector4& actual, const Vector4& expected)
    {
        EXPECT_FLOAT_EQ(actual.x, expected.x);
        EXPECT_FLOAT_EQ(actual.y, expected.y);
        EXPECT_FLOAT_EQ(actual.z, expected.z);
        EXPECT_FLOAT_EQ(actual.w, expected.w);
    }

    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
    // A plain pointer that dangles once a test destroys the texture, so neither it nor TextureTwin
    // may be used after that.
    Texture2D* m_Texture;
};

// Traces one rectangle, 16 to 80 on both axes with a border of 4, through each getter and then
// through the mesh built from it.
TEST_F(SpriteBindingsTest, ASpriteMadeFromATextureRectangleAnswersItsGeometry)
{
    sr::Ref<KolviEngine::Sprite> twin = Create(Rect(16, 16, 64, 64));
    ASSERT_NE(twin.Get(), nullptr);
    const Sprite& sprite = RequireEngineObject<Sprite>(twin.Get());

    Rect rect;
    Calls::Sprite_INTERNAL_get_rect(twin.Get(), &rect);
    EXPECT_EQ(rect, Rect(16, 16, 64, 64));
    Calls::Sprite_INTERNAL_get_textureRect(twin.Get(), &rect);
    EXPECT_EQ(rect, Rect(16, 16, 64, 64)) << "a rectangle sprite covers its whole rectangle";
    EXPECT_EQ(Calls::Sprite_get_pixelsPerUnit(twin.Get()), 100.0f);
    EXPECT_EQ(Calls::Sprite_get_texture(twin.Get()).Get(), TextureTwin());
    ExpectVector4(Read(Calls::Sprite_INTERNAL_get_border, twin.Get()), Vector4(4, 4, 4, 4));

    KolviEngine::Bounds bounds;
    Calls::Sprite_INTERNAL_get_bounds(twin.Get(), &bounds);
    // The pivot is in the middle, so the bounds are centred on 0 and reach 64 / 100 / 2 = 0.32 to
    // each side.
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 0.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extents.x, 0.32f);
    EXPECT_FLOAT_EQ(bounds.m_Extents.y, 0.32f);
    EXPECT_FLOAT_EQ(bounds.m_Extents.z, 0.1f);

    // The upper corner is position plus size: (16 + 64) / 128 = 80/128.
    ExpectVector4(Read(Calls::Sprites_DataUtility_INTERNAL_CALL_GetOuterUV, twin.Get()),
                  Vector4(16 / 128.0f, 16 / 128.0f, 80 / 128.0f, 80 / 128.0f));
    // The border moves each edge inwards by 4 pixels: 16 + 4 = 20 and 80 - 4 = 76.
    ExpectVector4(Read(Calls::Sprites_DataUtility_INTERNAL_CALL_GetInnerUV, twin.Get()),
                  Vector4(20 / 128.0f, 20 / 128.0f, 76 / 128.0f, 76 / 128.0f));
    ExpectVector4(Read(Calls::Sprites_DataUtility_INTERNAL_CALL_GetPadding, twin.Get()), Vector4(0, 0, 0, 0));
    Vector2 minimum;
    Calls::Sprites_DataUtility_Internal_GetMinSize(twin.Get(), &minimum);
    // Left and right borders add up, 4 + 4 = 8, whatever the size of the rectangle.
    EXPECT_EQ(minimum.x, 8.0f);
    EXPECT_EQ(minimum.y, 8.0f);

    const SharedSpriteRenderData& mesh = sprite.GetRenderData().GetSharedData();
    // An ASSERT, because the lines below index the vertices up to 3.
    ASSERT_EQ(mesh.vertices.size(), 4u);
    // Vertex 0 is the upper left corner, half the size away from the pivot on both axes.
    EXPECT_FLOAT_EQ(mesh.vertices[0].pos.x, -0.32f);
    EXPECT_FLOAT_EQ(mesh.vertices[0].pos.y, 0.32f);
    EXPECT_FLOAT_EQ(mesh.vertices[0].uv.x, 16 / 128.0f) << "the awake computes the texture coordinates";
    // Vertex 3 lies on the lower edge, where the vertical coordinate is the rectangle's y, 16 of
    // 128.
    EXPECT_FLOAT_EQ(mesh.vertices[3].uv.y, 16 / 128.0f);
    // Two triangles that share the edge between vertices 1 and 2.
    EXPECT_EQ(std::vector<uint16_t>(mesh.indices.begin(), mesh.indices.end()),
              (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
}

TEST_F(SpriteBindingsTest, TheRectangleMustLieInsideTheTexture)
{
    struct RectangleCase
    {
        Rect rect;
        const char* message; // null: created
    };
    // The first two end exactly at 128 and are accepted. The third ends at 65 + 64 = 129
    // horizontally, and the fourth at 0.5 + 128 = 128.5 vertically, which shows that the
    // comparison is made on fractions and not on rounded pixels.
    const RectangleCase cases[] = {
        {Rect(64, 64, 64, 64), nullptr},
        {Rect(0, 0, 128, 128), nullptr},
        {Rect(65, 0, 64, 64),
         "Could not create sprite (65.000000, 0.000000, 64.000000, 64.000000) from a 128x128 texture."},
        {Rect(0, 0.5f, 64, 128),
         "Could not create sprite (0.000000, 0.500000, 64.000000, 128.000000) from a 128x128 texture."},
    };
    for (const RectangleCase& c : cases)
    {
        SCOPED_TRACE(c.rect.x);
        std::string message;
        sr::Ref<KolviEngine::Sprite> sprite;
        // The sprite is declared outside the lambda so that it can still be looked at after the
        // call, whether or not that call raised.
        const std::string raised = sr::RaisedClassName([&] { sprite = Create(c.rect); }, &message);
        if (!c.message)
        {
            EXPECT_EQ(raised, "");
            EXPECT_NE(sprite.Get(), nullptr);
            continue;
        }
        EXPECT_EQ(raised, "System.ArgumentException");
        EXPECT_EQ(message, c.message);
    }
    // The texture is looked at before anything else, so the call returns null without comparing
    // the rectangle.
    Rect rect(0, 0, 8, 8);
    Vector2 pivot;
    Vector4 border;
    EXPECT_EQ(Calls::Sprite_INTERNAL_CALL_Create(nullptr, &rect, &pivot, 100.0f, 0, KolviEngine::SpriteMeshType(0),
                                                 &border)
                  .Get(),
              nullptr)
        << "no texture, no sprite";
}

// Uses the same rectangle as the geometry test above, so the combined call is held to the very
// numbers that the single calls are held to there.
TEST_F(SpriteBindingsTest, TheGeometryCallAnswersWhatTheSingleCallsAnswer)
{
    sr::Ref<KolviEngine::Sprite> twin = Create(Rect(16, 16, 64, 64));
    Vector4 outerUV, innerUV, padding, border;
    Rect rect;
    Calls::Sprites_DataUtility_INTERNAL_CALL_GetGeometry(twin.Get(), &outerUV, &innerUV, &padding, &border, &rect);
    ExpectVector4(outerUV, Vector4(16 / 128.0f, 16 / 128.0f, 80 / 128.0f, 80 / 128.0f));
    ExpectVector4(innerUV, Vector4(20 / 128.0f, 20 / 128.0f, 76 / 128.0f, 76 / 128.0f));
    ExpectVector4(padding, Vector4(0, 0, 0, 0));
    ExpectVector4(border, Vector4(4, 4, 4, 4));
    EXPECT_EQ(rect, Rect(16, 16, 64, 64));

    // A gone texture gives the whole texture as coordinates.
    Object::DestroySingle(m_Texture);
    // The inner coordinates also become 0 to 1: with no texture size to divide by, the border of 4
    // no longer shrinks them.
    Calls::Sprites_DataUtility_INTERNAL_CALL_GetGeometry(twin.Get(), &outerUV, &innerUV, &padding, &border, &rect);
    ExpectVector4(outerUV, Vector4(0, 0, 1, 1));
    ExpectVector4(innerUV, Vector4(0, 0, 1, 1));
}

TEST_F(SpriteBindingsTest, APivotAtTheCornerMovesTheBoundsAndAGoneTextureGivesTheWholeTextureAsCoordinates)
{
    sr::Ref<KolviEngine::Sprite> twin = Create(Rect(0, 0, 64, 32), Vector2(0, 0));
    KolviEngine::Bounds bounds;
    Calls::Sprite_INTERNAL_get_bounds(twin.Get(), &bounds);
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 0.32f);
    EXPECT_FLOAT_EQ(bounds.m_Center.y, 0.16f);

    // The sprite outlives its texture: its twin still resolves, the coordinates fall back to the
    // whole texture, and the texture getter gives null.
    Object::DestroySingle(m_Texture);
    ExpectVector4(Read(Calls::Sprites_DataUtility_INTERNAL_CALL_GetOuterUV, twin.Get()), Vector4(0, 0, 1, 1));
    ExpectVector4(Read(Calls::Sprites_DataUtility_INTERNAL_CALL_GetInnerUV, twin.Get()), Vector4(0, 0, 1, 1));
    EXPECT_EQ(Calls::Sprite_get_texture(twin.Get()).Get(), nullptr);
}

TEST_F(SpriteBindingsTest, ATightlyPackedSpriteHasNoTextureRectangle)
{
    sr::Ref<KolviEngine::Sprite> twin = Create(Rect(0, 0, 32, 32));
    // The flag is set by hand because a sprite made through Create is not packed. Packed alone
    // makes the texture rectangle invalid, and adding rectangle packing further down makes it
    // valid again.
    RequireEngineObject<Sprite>(twin.Get()).GetRenderData().settingsRaw |= SpriteRenderData::kPacked;
    Rect rect;
    std::string message;
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Sprite_INTERNAL_get_textureRect(twin.Get(), &rect); }, &message),
              "KolviEngine.KolviException");
    EXPECT_EQ(message, "Sprite is not rectangle-packed. TextureRect is invalid.");
    RequireEngineObject<Sprite>(twin.Get()).GetRenderData().settingsRaw |= SpriteRenderData::kRectanglePacking;
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Sprite_INTERNAL_get_textureRect(twin.Get(), &rect); }), "");
}

TEST_F(SpriteBindingsTest, ASpriteRendererGivesItsSpriteAndStoresItsColour)
{
    sr::Ref<KolviEngine::Sprite> sprite = Create(Rect(0, 0, 32, 32));
    // The pointer is dereferenced unchecked, which relies on "SpriteRenderer" being in the
    // component list.
    SpriteRenderer& renderer =
        *CreateGameObject("Icon", {"Transform", "SpriteRenderer"}).QueryComponent<SpriteRenderer>();
    auto* twin = static_cast<KolviEngine::SpriteRenderer*>(ToScriptObject(&renderer));
    EXPECT_EQ(Calls::SpriteRenderer_GetSprite_INTERNAL(twin).Get(), nullptr);
    renderer.SetSprite(&RequireEngineObject<Sprite>(sprite.Get()));
    EXPECT_EQ(Calls::SpriteRenderer_GetSprite_INTERNAL(twin).Get(), sprite.Get());
    // Four different values, so components passed in the wrong order would show up. They are exact
    // in binary, which allows EXPECT_EQ.
    KolviEngine::Color color(1, 0.5f, 0.25f, 0);
    Calls::SpriteRenderer_INTERNAL_set_color(twin, &color);
    EXPECT_EQ(renderer.GetColor().g, 0.5f);
    EXPECT_EQ(renderer.GetColor().a, 0.0f);
}

// Follows the reference count of the shared mesh arrays while the sprite is given new ones, as a
// renderer that is still drawing the old arrays needs them to stay unchanged.
TEST_F(SpriteBindingsTest, ASpriteRendererHoldsTheArraysItDrawsWhileTheSpriteMovesOn)
{
    sr::Ref<KolviEngine::Sprite> twin = Create(Rect(0, 0, 32, 32));
    Sprite& sprite = RequireEngineObject<Sprite>(twin.Get());
    SpriteRenderer& renderer =
        *CreateGameObject("Icon", {"Transform", "SpriteRenderer"}).QueryComponent<SpriteRenderer>();
    EXPECT_EQ(renderer.AcquireSpriteRenderData(), nullptr) << "no sprite, nothing held";
    renderer.SetSprite(&sprite);
    SharedSpriteRenderData* held = renderer.AcquireSpriteRenderData();
    ASSERT_NE(held, nullptr);
    // One count belongs to the sprite and one to the caller of AcquireSpriteRenderData, who has to
    // release it.
    EXPECT_EQ(held->GetRefCount(), 2);
    // Copied as a number before the sprite changes: 32 pixels wide around a middle pivot puts the
    // left edge at -0.16.
    const float left = held->vertices[0].pos.x;
    // Initialize gives the sprite other arrays and drops its count on the old ones, so the
    // caller's is the only one left. Writing into the shared arrays instead would change what is
    // held.
    sprite.Initialize(m_Texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect,
                      Vector4f(0, 0, 0, 0), false, 100.0f);
    EXPECT_EQ(held->GetRefCount(), 1);
    EXPECT_EQ(held->vertices[0].pos.x, left);
    // Gives up the last count, so held must not be used after this. The sprite's own arrays now
    // show the new width: 64 pixels put the left edge at -0.32.
    held->Release();
    EXPECT_FLOAT_EQ(sprite.GetRenderData().GetSharedData().vertices[0].pos.x, -0.32f);
}

// In contrast to a null texture at creation, which quietly gives null, a null self or sprite
// raises.
TEST_F(SpriteBindingsTest, ANullSpriteOrRendererRaisesNullReference)
{
    Vector4 out;
    EXPECT_EQ(sr::RaisedClassName([&] { Calls::Sprites_DataUtility_INTERNAL_CALL_GetPadding(nullptr, &out); }),
              "System.NullReferenceException");
    Rect rect;
    EXPECT_EQ(sr::RaisedClassName([&] {
                  // One variable can stand for four outputs because the call raises before it
                  // writes to them.
                  Calls::Sprites_DataUtility_INTERNAL_CALL_GetGeometry(nullptr, &out, &out, &out, &out, &rect);
              }),
              "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([] { Calls::Sprite_get_pixelsPerUnit(nullptr); }), "System.NullReferenceException");
    EXPECT_EQ(sr::RaisedClassName([] { Calls::SpriteRenderer_GetSprite_INTERNAL(nullptr); }),
              "System.NullReferenceException");
}

} // namespace
