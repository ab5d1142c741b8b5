// Sprites: the rectangle mesh and its values, texture coordinates for every packing rotation,
// bounds, inner and outer coordinates, the stored form in every reading kind (and version-1
// vertices), and the copy on write of the shared arrays.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Shared setup for the tests below. googletest builds a new fixture for each test, so objects,
// registrations and reference counts from one test do not carry over to the next.
struct SpriteTest : ::testing::Test
{
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterTextureClasses(registry);
        RegisterMeshClasses(registry);
    }
    // Constructed with the fixture, before the test body runs, so both families of classes are
    // registered by the first CreateObject call.
    ObjectModelEnvironment environment{&RegisterClasses};

    Texture2D* NewTexture(int32_t width, int32_t height)
    {
        Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value and so compiles
        // only in functions that return void.
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
        return texture;
    }
    // A rectangle sprite made as the script creation makes it: initialised, then awakened.
    Sprite* NewSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot,
                      const Vector4f& border = Vector4f(0, 0, 0, 0))
    {
        Sprite* sprite = CreateObject<Sprite>(kMemBaseObject);
        // No extrusion, not a polygon, and 100 pixels to a unit, so a 64 pixel side measures 0.64
        // units in the expectations below.
        sprite->Initialize(texture, rect, pivot, 0, kSpriteMeshTypeFullRect, border, false, 100.0f);
        // Initialize already builds positions and indices; the awake is what brings the texture
        // coordinates up to date, and it needs a texture to do so.
        sprite->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return sprite;
    }
};

// Returns a copy, so a test can keep the vertices from before a change and compare them after the
// sprite has replaced or rewritten its arrays.
std::vector<SpriteVertex> VerticesOf(const Sprite& sprite)
{
    const SharedSpriteRenderData& shared = sprite.GetRenderData().GetSharedData();
    return std::vector<SpriteVertex>(shared.vertices.begin(), shared.vertices.end());
}

std::vector<uint16_t> IndicesOf(const Sprite& sprite)
{
    const SharedSpriteRenderData& shared = sprite.GetRenderData().GetSharedData();
    return std::vector<uint16_t>(shared.indices.begin(), shared.indices.end());
}

// Compares within 1e-6, because the expected quotients and the sprite's own arithmetic may round
// differently in the last bits.
void ExpectVector4Near(const Vector4f& actual, const Vector4f& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-6f);
    EXPECT_NEAR(actual.y, expected.y, 1e-6f);
    EXPECT_NEAR(actual.z, expected.z, 1e-6f);
    EXPECT_NEAR(actual.w, expected.w, 1e-6f);
}

// Compares what a stored sprite must bring back. Texture coordinates are left out on purpose: the
// stored vertex holds only a position, so a sprite that has just been read has none to compare
// until it is awakened with a texture.
void ExpectSameSprite(const Sprite& a, const Sprite& b)
{
    EXPECT_STREQ(a.GetName(), b.GetName());
    EXPECT_EQ(a.GetRect(), b.GetRect());
    EXPECT_EQ(a.GetOffset(), b.GetOffset());
    EXPECT_EQ(a.GetBorder(), b.GetBorder());
    EXPECT_EQ(a.GetPixelsToUnits(), b.GetPixelsToUnits());
    EXPECT_EQ(a.GetExtrude(), b.GetExtrude());
    EXPECT_EQ(a.IsPolygon(), b.IsPolygon());
    const SpriteRenderData& x = a.GetRenderData();
    const SpriteRenderData& y = b.GetRenderData();
    EXPECT_EQ(x.textureRect, y.textureRect);
    EXPECT_EQ(x.textureRectOffset, y.textureRectOffset);
    EXPECT_EQ(x.settingsRaw, y.settingsRaw);
    EXPECT_EQ(x.uvTransform, y.uvTransform);
    const std::vector<SpriteVertex> xv = VerticesOf(a), yv = VerticesOf(b);
    // Stops this helper before the loop could index past the shorter array. It returns from the
    // helper only, and the calling test goes on.
    ASSERT_EQ(xv.size(), yv.size());
    for (size_t i = 0; i < xv.size(); ++i)
        EXPECT_EQ(xv[i].pos, yv[i].pos) << i;
    EXPECT_EQ(IndicesOf(a), IndicesOf(b));
}
} // namespace

TEST_F(SpriteTest, ACentredRectangleSpriteHasItsOffsetTransformVerticesAndIndices)
{
    Sprite* sprite = NewSprite(NewTexture(128, 128), Rectf(16, 16, 64, 64), Vector2f(0.5f, 0.5f));
    // The offset is the pivot's distance from the rectangle's centre in pixels, (pivot - 0.5) *
    // size, hence zero for a centred pivot.
    EXPECT_EQ(sprite->GetOffset(), Vector2f(0, 0));
    const SpriteRenderData& rd = sprite->GetRenderData();
    // Scale and shift from units to texture pixels for each axis: 100 pixels to a unit, and the
    // pivot at 16 + 32 = 48. The left edge at -0.32 units maps to -32 + 48 = 16, the rectangle's
    // own left edge.
    EXPECT_EQ(rd.uvTransform, Vector4f(100, 48, 100, 48));
    const std::vector<SpriteVertex> vertices = VerticesOf(*sprite);
    // Half of 64 pixels at 100 to a unit is 0.32. The order is top left, top right, bottom left,
    // bottom right; later tests rely on it when they pick vertices by number.
    const Vector3f expected[] = {{-0.32f, 0.32f, 0}, {0.32f, 0.32f, 0}, {-0.32f, -0.32f, 0}, {0.32f, -0.32f, 0}};
    ASSERT_EQ(vertices.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
    {
        EXPECT_FLOAT_EQ(vertices[i].pos.x, expected[i].x) << i;
        EXPECT_FLOAT_EQ(vertices[i].pos.y, expected[i].y) << i;
        EXPECT_EQ(vertices[i].pos.z, 0.0f) << i;
    }
    // Two triangles that share the diagonal between vertices 1 and 2.
    EXPECT_EQ(IndicesOf(*sprite), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3}));
    EXPECT_EQ(rd.textureRect, Rectf(16, 16, 64, 64));
    EXPECT_EQ(rd.textureRectOffset, Vector2f(0, 0));
    EXPECT_EQ(rd.settingsRaw & SpriteRenderData::kTightMesh, 0u);

    const AABB bounds = sprite->GetBounds();
    EXPECT_EQ(bounds.m_Center, Vector3f(0, 0, 0));
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 0.32f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.y, 0.32f);
    // The mesh is flat, yet the bounds keep a depth of 0.1 to either side.
    EXPECT_FLOAT_EQ(bounds.m_Extent.z, 0.1f);
}

TEST_F(SpriteTest, ABottomLeftPivotPutsTheMeshAboveAndRightOfItAndFlipXMirrorsTheBounds)
{
    Sprite* sprite = NewSprite(NewTexture(128, 128), Rectf(16, 16, 64, 64), Vector2f(0, 0));
    // (0 - 0.5) * 64 = -32 on both axes.
    EXPECT_EQ(sprite->GetOffset(), Vector2f(-32, -32));
    const std::vector<SpriteVertex> vertices = VerticesOf(*sprite);
    ASSERT_EQ(vertices.size(), 4u);
    // Vertex 2 is the bottom left corner, which now sits on the pivot; vertex 1, the top right
    // one, lies the full 0.64 away.
    EXPECT_FLOAT_EQ(vertices[2].pos.x, 0.0f);
    EXPECT_FLOAT_EQ(vertices[2].pos.y, 0.0f);
    EXPECT_FLOAT_EQ(vertices[1].pos.x, 0.64f);
    EXPECT_FLOAT_EQ(vertices[1].pos.y, 0.64f);

    // Mirroring x turns the range 0 to 0.64 into -0.64 to 0 and leaves y as it was.
    const AABB flipped = sprite->GetBounds(Vector2f(0, 0), true, false);
    EXPECT_FLOAT_EQ(flipped.m_Center.x - flipped.m_Extent.x, -0.64f);
    // An absolute tolerance, since EXPECT_FLOAT_EQ allows just a few units in the last place,
    // which is next to nothing around zero.
    EXPECT_NEAR(flipped.m_Center.x + flipped.m_Extent.x, 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(flipped.m_Center.y - flipped.m_Extent.y, 0.0f);
    EXPECT_FLOAT_EQ(flipped.m_Center.y + flipped.m_Extent.y, 0.64f);
    // The position is added before the mirroring, so it is mirrored too: y is -(0.32 + 2) = -2.32,
    // where mirroring first would give 2 - 0.32 = 1.68.
    const AABB moved = sprite->GetBounds(Vector2f(1, 2), false, true);
    EXPECT_FLOAT_EQ(moved.m_Center.x, 1.32f);
    EXPECT_FLOAT_EQ(moved.m_Center.y, -2.32f);
}

// The texture's pixels are opaque white, so a tight mesh is the rectangle too.
TEST_F(SpriteTest, TightRequestsOfOpaqueOrNarrowRectanglesGetTheRectangleAndTheTightBit)
{
    struct Case
    {
        SpriteMeshType type;
        Rectf rect;
        bool isPolygon;
    };
    Texture2D* texture = NewTexture(128, 128);
    // A narrow tight request, a wide tight one, and a full rectangle flagged as a polygon. The
    // last shows that the polygon flag sets the tight bit even though the requested type is not
    // tight.
    for (const Case& c : {Case{kSpriteMeshTypeTight, Rectf(0, 0, 31, 64), false},
                          Case{kSpriteMeshTypeTight, Rectf(0, 0, 64, 64), false},
                          Case{kSpriteMeshTypeFullRect, Rectf(0, 0, 8, 8), true}})
    {
        Sprite* sprite = CreateObject<Sprite>(kMemBaseObject);
        // There is no awake here: mesh, indices and settings must be complete once Initialize
        // returns.
        sprite->Initialize(texture, c.rect, Vector2f(0.5f, 0.5f), 0, c.type, Vector4f(0, 0, 0, 0), c.isPolygon, 100.0f);
        EXPECT_EQ(VerticesOf(*sprite).size(), 4u) << c.rect.width;
        EXPECT_EQ(IndicesOf(*sprite).size(), 6u);
        EXPECT_NE(sprite->GetRenderData().settingsRaw & SpriteRenderData::kTightMesh, 0u) << c.rect.width;
        EXPECT_EQ(sprite->IsPolygon(), c.isPolygon);
    }
}

// A 64 by 32 rectangle at (32, 16) of a 256 by 128 texture: the corners in texture coordinates are
// l = 32/256, r = 96/256, b = 16/128, t = 48/128. Mirroring reflects within them whatever the pivot.
TEST_F(SpriteTest, EveryPackingRotationGivesItsTextureCoordinatesAndHigherOnesLeaveThem)
{
    const float l = 32 / 256.0f, r = 96 / 256.0f, b = 16 / 128.0f, t = 48 / 128.0f;
    struct Case
    {
        uint32_t rotation;
        Vector2f pivot;
        Vector2f topLeft, bottomRight;
    };
    // Rotation 1 mirrors u, 2 mirrors v and 3 mirrors both. The two rows with an off-centre pivot
    // expect the same corners as the centred ones, which a reflection about the pivot would not
    // give.
    const Case cases[] = {
        {0, {0.5f, 0.5f}, {l, t}, {r, b}},
        {1, {0.5f, 0.5f}, {r, t}, {l, b}},
        {2, {0.5f, 0.5f}, {l, b}, {r, t}},
        {3, {0.5f, 0.5f}, {r, b}, {l, t}},
        {1, {0.25f, 0.75f}, {r, t}, {l, b}},
        {3, {0.0f, 1.0f}, {r, b}, {l, t}},
        // Axes swapped: u from the vertex's y, v from its x, each through its own terms.
        {4, {0.5f, 0.5f}, {(16 + 64) / 256.0f, (-32 + 32) / 128.0f}, {(-16 + 64) / 256.0f, (32 + 32) / 128.0f}},
    };
    Texture2D* texture = NewTexture(256, 128);
    for (const Case& c : cases)
    {
        Sprite* sprite = CreateObject<Sprite>(kMemBaseObject);
        // NewSprite does not fit here, because it awakens the sprite before the rotation could be
        // set. The bits must go in between Initialize and the awake that turns them into
        // coordinates.
        sprite->Initialize(texture, Rectf(32, 16, 64, 32), c.pivot, 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0),
                           false, 100.0f);
        sprite->GetRenderData().settingsRaw |= c.rotation << SpriteRenderData::kRotationShift;
        sprite->AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_FALSE(sprite->GetRenderData().uvsDirty);
        const std::vector<SpriteVertex> vertices = VerticesOf(*sprite);
        ASSERT_EQ(vertices.size(), 4u);
        // Vertices 0 and 3 are opposite corners, enough to tell every mirrored or swapped case
        // from the others. For rotation 4, vertex 0 lies at (-32, 16) pixels from the pivot, and
        // the pivot at (64, 32) in the texture, so u = (16 + 64) / 256 and v = (-32 + 32) / 128.
        EXPECT_NEAR(vertices[0].uv.x, c.topLeft.x, 1e-6f) << c.rotation;
        EXPECT_NEAR(vertices[0].uv.y, c.topLeft.y, 1e-6f) << c.rotation;
        EXPECT_NEAR(vertices[3].uv.x, c.bottomRight.x, 1e-6f) << c.rotation;
        EXPECT_NEAR(vertices[3].uv.y, c.bottomRight.y, 1e-6f) << c.rotation;
    }

    Sprite* sprite = NewSprite(texture, Rectf(32, 16, 64, 32), Vector2f(0.5f, 0.5f));
    const std::vector<SpriteVertex> unrotated = VerticesOf(*sprite);
    // Values 5 to 15 have no mapping of their own: the awake must leave the coordinates alone and
    // still clear the stale flag.
    for (uint32_t rotation = 5; rotation <= 15; ++rotation)
    {
        SpriteRenderData& rd = sprite->GetRenderData();
        // The previous round's rotation has to be masked out first, or the bits of successive
        // values would pile up.
        rd.settingsRaw = (rd.settingsRaw & ~SpriteRenderData::kRotationMask) | (rotation << SpriteRenderData::kRotationShift);
        // A marker far outside the 0 to 1 range, so a recomputed coordinate could not be mistaken
        // for it.
        rd.GetSharedData().vertices[0].uv = Vector2f(7, 9);
        // The flag was cleared by the awake before; setting it again is what gives the check for a
        // cleared flag its meaning.
        rd.uvsDirty = true;
        sprite->AwakeFromLoad(kDefaultAwakeFromLoad);
        const std::vector<SpriteVertex> after = VerticesOf(*sprite);
        EXPECT_EQ(after[0].uv, Vector2f(7, 9)) << rotation;
        EXPECT_EQ(after[3].uv, unrotated[3].uv) << rotation;
        EXPECT_FALSE(rd.uvsDirty) << rotation;
    }
}

TEST_F(SpriteTest, OuterAndInnerCoordinatesFollowTheTextureRectangleAndBorder)
{
    Texture2D* texture = NewTexture(256, 128);
    Sprite* plain = NewSprite(texture, Rectf(32, 16, 64, 32), Vector2f(0.5f, 0.5f));
    // Left, bottom, right, top, each divided by the texture's width or height. Without a border
    // the inner coordinates coincide with these.
    const Vector4f outer(32 / 256.0f, 16 / 128.0f, 96 / 256.0f, 48 / 128.0f);
    ExpectVector4Near(plain->GetOuterUVs(), outer);
    ExpectVector4Near(plain->GetInnerUVs(), outer);
    ExpectVector4Near(plain->GetPadding(), Vector4f(0, 0, 0, 0));

    Sprite* bordered = NewSprite(texture, Rectf(32, 16, 64, 32), Vector2f(0.5f, 0.5f), Vector4f(4, 2, 8, 6));
    // The border, also in the order left, bottom, right, top, moves each side inwards: 32 + 4 =
    // 36, 16 + 2 = 18, 96 - 8 = 88 and 48 - 6 = 42.
    ExpectVector4Near(bordered->GetInnerUVs(), Vector4f(36 / 256.0f, 18 / 128.0f, 88 / 256.0f, 42 / 128.0f));

    // A trimmed texture rectangle: the padding is what it cut away.
    SpriteRenderData& rd = bordered->GetRenderData();
    rd.textureRect = Rectf(34, 17, 60, 28);
    rd.textureRectOffset = Vector2f(2, 1);
    // Left and bottom are the offset itself. Right is 64 - 2 - 60 = 2 and top is 32 - 1 - 28 = 3,
    // what remains of the full rectangle.
    ExpectVector4Near(bordered->GetPadding(), Vector4f(2, 1, 2, 3));

    Sprite* orphan = CreateObject<Sprite>(kMemBaseObject);
    orphan->Initialize(nullptr, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect,
                       Vector4f(1, 1, 1, 1), false, 100.0f);
    orphan->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(orphan->GetRenderData().uvsDirty) << "without a texture the coordinates stay stale";
    // With no texture size to divide by, both calls fall back to the whole unit square, and the
    // border of 1 has no effect.
    ExpectVector4Near(orphan->GetOuterUVs(), Vector4f(0, 0, 1, 1));
    ExpectVector4Near(orphan->GetInnerUVs(), Vector4f(0, 0, 1, 1));
}

TEST_F(SpriteTest, ASpriteSuppliesPositionColourAndOneCoordinateAndPassesNormalAndTangent)
{
    // Position, colour and one coordinate make up 0x0D and are present whatever is asked for. The
    // normal, 0x02, is added on request, and the tangent, 0x80, only along with it; bits 4 to 6
    // are dropped.
    EXPECT_EQ(GetSpriteChannelMask(0xFF), 0x8Fu);
    EXPECT_EQ(GetSpriteChannelMask(0), 0x0Du);
    EXPECT_EQ(GetSpriteChannelMask(0x02), 0x0Fu);
    EXPECT_EQ(GetSpriteChannelMask(0x80), 0x0Du) << "a tangent without a normal has no sprite layout";
}

// Writes one sprite with a distinct value in nearly every field, then reads it back through four
// routes: plain, byte-swapped, checked against a type tree, and checked with swapping. Each target
// is a new object, so nothing can match by being left over from an earlier read.
TEST_F(SpriteTest, TheStoredFormComesBackInTheReadSwappedAndCheckedKinds)
{
    Texture2D* texture = NewTexture(128, 128);
    Sprite* source = CreateObject<Sprite>(kMemBaseObject);
    source->SetName("avatar");
    source->Initialize(texture, Rectf(8, 4, 40, 24), Vector2f(0.25f, 0.75f), 3, kSpriteMeshTypeTight,
                       Vector4f(1, 2, 3, 4), true, 50.0f);
    // Bits without meaning are kept as read.
    source->GetRenderData().settingsRaw |= (1u << 9) | (2u << SpriteRenderData::kRotationShift);
    const std::vector<uint8_t> bytes = WriteRootToBytes(*source);
    const TypeTree tree = StoredTypeTree(*source);
    std::vector<uint8_t> swapped = bytes;
    // Reversing bytes needs the type tree, since only the tree tells how wide each stored value
    // is.
    ASSERT_TRUE(SwapStoredByteOrder(tree, swapped));

    Sprite* read = CreateObject<Sprite>(kMemBaseObject);
    // The byte count matters as much as the values: a read that stops short or runs on would shift
    // whatever follows it.
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(*read, bytes), bytes.size());
    ExpectSameSprite(*source, *read);
    Sprite* swappedRead = CreateObject<Sprite>(kMemBaseObject);
    EXPECT_EQ(ReadRootFromBytes<SwappedReadTransfer>(*swappedRead, swapped), swapped.size());
    ExpectSameSprite(*source, *swappedRead);
    Sprite* checked = CreateObject<Sprite>(kMemBaseObject);
    ReadRootCheckedFromBytes(*checked, tree, bytes, 0);
    ExpectSameSprite(*source, *checked);
    Sprite* checkedSwapped = CreateObject<Sprite>(kMemBaseObject);
    ReadRootCheckedFromBytes(*checkedSwapped, tree, swapped, kTransferSwapEndian);
    ExpectSameSprite(*source, *checkedSwapped);
    // Coordinates are not stored, so a freshly read sprite must say that its own are stale.
    EXPECT_TRUE(checked->GetRenderData().uvsDirty);
}

TEST_F(SpriteTest, TheStoredVertexHoldsOnlyItsPositionInTwelveBytes)
{
    Sprite* sprite = NewSprite(NewTexture(64, 64), Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f));
    const TypeTree tree = StoredTypeTree(*sprite);
    const TypeTreeCursor renderData = tree.Root().FindChildByPath("m_RD");
    ASSERT_TRUE(renderData);
    EXPECT_STREQ(renderData.Type(), "SpriteRenderData");
    const TypeTreeCursor vertex = renderData.FindChildByPath("vertices.Array.data");
    ASSERT_TRUE(vertex);
    EXPECT_STREQ(vertex.Type(), "SpriteVertex");
    EXPECT_EQ(vertex.GetNode().m_Version, 2);
    // Three floats of four bytes. The coordinates were stored in version 1 and can be recomputed
    // from the position, so a child for them must not appear.
    EXPECT_EQ(vertex.GetNode().m_ByteSize, 12);
    EXPECT_FALSE(vertex.FindChildByPath("uv"));
}

namespace
{
// Stand-alone types that write the older layout. The type strings and field names must match the
// sprite's own, because the checked read pairs stored data with the object by name.
struct VersionOneVertex
{
    Vector3f pos;
    Vector2f uv;
    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Marks the written tree as version 1, in which a coordinate pair follows each position.
        transfer.SetVersion(1);
        transfer.Transfer(pos, "pos");
        transfer.Transfer(uv, "uv");
    }
};

struct VersionOneRenderData
{
    std::vector<VersionOneVertex> vertices;
    std::vector<uint16_t> indices;
    Vector4f uvTransform{100, 32, 100, 32};
    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        // Three 16-bit indices take six bytes, so padding must follow before the floats; the
        // sprite's own layout has to pad at the same place.
        transfer.Align();
        transfer.Transfer(uvTransform, "uvTransform");
    }
};

// Holds just the rectangle and the render data. The sprite's remaining fields are absent from the
// stored tree, and the checked read must cope with that.
struct VersionOneSprite
{
    static constexpr const char* kClassName = "Sprite";
    Rectf rect{0, 0, 64, 64};
    VersionOneRenderData renderData;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(rect, "m_Rect");
        transfer.Transfer(renderData, "m_RD");
    }
};
} // namespace

TEST_F(SpriteTest, VersionOneVerticesBringTheirCoordinatesWhichTheAwakeRecomputes)
{
    VersionOneSprite stored;
    // The coordinates 0.1 and 0.9 differ from anything the awake computes for these corners, so
    // the checks can tell stored values from recomputed ones.
    stored.renderData.vertices = {{{-0.32f, 0.32f, 0}, {0.1f, 0.9f}},
                                  {{0.32f, 0.32f, 0}, {0.9f, 0.9f}},
                                  {{-0.32f, -0.32f, 0}, {0.1f, 0.1f}}};
    stored.renderData.indices = {0, 1, 2};
    Sprite* sprite = CreateObject<Sprite>(kMemBaseObject);
    ReadCheckedFromStored(stored, [&](CheckedReadTransfer& transfer) { transfer.TransferRoot(*sprite); });
    std::vector<SpriteVertex> vertices = VerticesOf(*sprite);
    ASSERT_EQ(vertices.size(), 3u);
    EXPECT_EQ(vertices[1].pos, Vector3f(0.32f, 0.32f, 0));
    EXPECT_EQ(vertices[0].uv, Vector2f(0.1f, 0.9f));
    EXPECT_EQ(vertices[2].uv, Vector2f(0.1f, 0.1f));

    // The stored data names no texture, and an awake without one would leave the old coordinates
    // in place.
    sprite->GetRenderData().texture = PPtr<Texture2D>(NewTexture(64, 64));
    sprite->AwakeFromLoad(kDefaultAwakeFromLoad);
    vertices = VerticesOf(*sprite);
    // x is -0.32 * 100 + 32 = 0 pixels, and y is 0.32 * 100 + 32 = 64 of 64, so (0.1, 0.9) has
    // become (0, 1).
    EXPECT_NEAR(vertices[0].uv.x, 0.0f, 1e-6f);
    EXPECT_NEAR(vertices[0].uv.y, 1.0f, 1e-6f);
    EXPECT_NEAR(vertices[2].uv.y, 0.0f, 1e-6f);
}

TEST_F(SpriteTest, StoredIndicesPastTheVerticesDropTheMeshWithOneError)
{
    Sprite* source = NewSprite(NewTexture(64, 64), Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f));
    // Four vertices allow indices 0 to 3, so 4 is the smallest value past the end.
    source->GetRenderData().GetSharedData().indices[5] = 4;
    const std::vector<uint8_t> bytes = WriteRootToBytes(*source);
    // Starts after the sprite is built and written, so that only messages from the read are
    // counted.
    LogCapture log;
    Sprite* read = CreateObject<Sprite>(kMemBaseObject);
    ReadRootFromBytes<ReadTransfer>(*read, bytes);
    // Both arrays go, not just the bad index, which leaves an empty mesh that cannot address a
    // missing vertex.
    EXPECT_TRUE(VerticesOf(*read).empty());
    EXPECT_TRUE(IndicesOf(*read).empty());
    const std::vector<CapturedLogMessage> messages = log.GetMessages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].message.find("indices past its vertices"), std::string::npos);
}

TEST_F(SpriteTest, ArraysADrawerHoldsNeverChangeUnderIt)
{
    Texture2D* texture = NewTexture(128, 128);
    Sprite* sprite = NewSprite(texture, Rectf(16, 16, 64, 64), Vector2f(0.5f, 0.5f));
    const std::vector<SpriteVertex> before = VerticesOf(*sprite);
    SpriteMeshReference held(sprite->GetRenderData());
    ASSERT_TRUE(held);
    // GetSharedData alone does not copy, even on a sprite that may be modified. The count of 2 is
    // the sprite plus the holder.
    EXPECT_EQ(held.Get(), &sprite->GetRenderData().GetSharedData());
    EXPECT_EQ(held.Get()->GetRefCount(), 2);

    // Writing copies first.
    WriteRootToBytes(*sprite);
    // The sprite now owns a new copy, and the holder is the sole owner of the old arrays.
    EXPECT_NE(held.Get(), &sprite->GetRenderData().GetSharedData());
    EXPECT_EQ(held.Get()->GetRefCount(), 1);
    EXPECT_EQ(sprite->GetRenderData().GetSharedData().GetRefCount(), 1);

    // So do mesh and coordinate generation.
    SpriteMeshReference second(sprite->GetRenderData());
    sprite->Initialize(texture, Rectf(0, 0, 32, 32), Vector2f(0, 0), 0, kSpriteMeshTypeFullRect, Vector4f(0, 0, 0, 0),
                       false, 10.0f);
    sprite->AwakeFromLoad(kDefaultAwakeFromLoad);
    for (const SpriteMeshReference* reference : {&held, &second})
    {
        ASSERT_EQ(reference->Get()->vertices.size(), before.size());
        for (size_t i = 0; i < before.size(); ++i)
        {
            EXPECT_EQ(reference->Get()->vertices[i].pos, before[i].pos) << i;
            EXPECT_EQ(reference->Get()->vertices[i].uv, before[i].uv) << i;
        }
    }
    // Proves that the sprite itself did change: 32 pixels at 10 to a unit put the top right corner
    // at 3.2.
    EXPECT_FLOAT_EQ(VerticesOf(*sprite)[1].pos.x, 3.2f);

    // The arrays outlive the sprite while held.
    Object::DestroySingle(sprite);
    // Reads through the holder only; the sprite pointer is dangling from here on.
    EXPECT_EQ(held.Get()->indices.size(), 6u);

    Sprite* empty = CreateObject<Sprite>(kMemBaseObject);
    EXPECT_FALSE(SpriteMeshReference(empty->GetRenderData())) << "nothing to draw, nothing held";
}

TEST_F(SpriteTest, ReloadingEveryTextureMarksEverySpriteStale)
{
    Texture2D* texture = NewTexture(64, 64);
    Sprite* first = NewSprite(texture, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f));
    Sprite* second = NewSprite(texture, Rectf(32, 32, 32, 32), Vector2f(0.5f, 0.5f));
    ASSERT_FALSE(first->GetRenderData().uvsDirty);
    ASSERT_FALSE(second->GetRenderData().uvsDirty);
    // Reloading only marks sprites stale. Each one recomputes its coordinates at its own next
    // awake, which is why just the second is awakened below.
    Texture::ReloadAll(true, true, false);
    EXPECT_TRUE(first->GetRenderData().uvsDirty);
    EXPECT_TRUE(second->GetRenderData().uvsDirty);
    second->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(second->GetRenderData().uvsDirty);
}
