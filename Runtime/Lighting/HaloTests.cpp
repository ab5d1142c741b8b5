// Halo records and the halo component: identifiers, the records components keep, the fade
// within twice a halo's size and the fan each halo is built as.
#include "Runtime/Lighting/HaloManager.h"

#include <gtest/gtest.h>

#include <limits>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Lighting/EffectGeometry.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightingTestSupport.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Testing/ObjectModelEnvironment.h"

namespace halotest
{
void RegisterHaloTestClasses(ClassRegistry& registry)
{
    RegisterPlayerManagerClasses(registry);
    RegisterLightingClasses(registry);
}

class HaloTest : public ::testing::Test
{
protected:
    // m_Environment is a member, so it is constructed before this body runs and the object
    // environment is up when the halo manager starts.
    HaloTest() { InitializeHaloManager(); }
    ~HaloTest() override
    {
        // Objects go first: a component that gives its record back does so through the halo
        // manager, which must still exist then. m_Environment outlives this body.
        DestroyAllLiveObjects();
        CleanupHaloManager();
    }
    static HaloManager& Halos() { return *GetHaloManager(); }

    ObjectModelEnvironment m_Environment{&RegisterHaloTestClasses};
};

TEST_F(HaloTest, IdentifiersFollowTheLastRecord)
{
    HaloManager& halos = Halos();
    EXPECT_EQ(halos.AddHalo(), 1);
    EXPECT_EQ(halos.AddHalo(), 2);
    // A new identifier is one more than the last record's: with 2 gone the list is {1}, so the
    // next is 2 again.
    halos.DeleteHalo(2);
    EXPECT_EQ(halos.AddHalo(), 2) << "the last identifier is given out again";
    halos.AddHalo();
    // Deleting from the middle leaves {1, 3}, and the unknown identifier 7 changes nothing. The
    // next one comes from the last record, 3 + 1 = 4, and the gap at 2 stays unfilled.
    halos.DeleteHalo(2);
    halos.DeleteHalo(7);
    ASSERT_EQ(halos.GetHalos().size(), 2u);
    EXPECT_EQ(halos.GetHalos()[0].identifier, 1);
    EXPECT_EQ(halos.GetHalos()[1].identifier, 3) << "order kept";
    EXPECT_EQ(halos.AddHalo(), 4);
}

TEST_F(HaloTest, AHaloComponentKeepsItsRecordWhileEnabled)
{
    Kolvi::GameObject& gameObject = CreateGameObject("Glow", {"Transform", "Halo"});
    gameObject.SetLayer(4);
    Halo& halo = *gameObject.QueryComponent<Halo>();
    EXPECT_EQ(halo.GetColor().GetPacked(), 0xFF808080u);
    EXPECT_EQ(halo.GetSize(), 5.0f);
    // The move comes after the component was added, so the position checked below has to follow
    // the transform and cannot be the one at creation.
    gameObject.QueryTransform()->SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    ASSERT_NE(halo.GetHandle(), 0);
    ASSERT_EQ(Halos().GetHalos().size(), 1u);
    const HaloRecord& record = Halos().GetHalos()[0];
    EXPECT_EQ(record.position.z, 3.0f) << "the record follows the transform";
    EXPECT_EQ(record.size, 5.0f);
    EXPECT_EQ(record.color.GetPacked(), 0xFF808080u);
    halo.SetEnabled(false);
    EXPECT_EQ(halo.GetHandle(), 0);
    EXPECT_TRUE(Halos().GetHalos().empty());
}

TEST_F(HaloTest, TheStoredColourKeepsItsBytesInEveryByteOrder)
{
    Halo& written = *CreateObject<Halo>(kMemBaseObject);
    written.Reset();
    written.SetColor(ColorRGBA32(10, 20, 30, 40));
    written.SetSize(2.5f);
    // Bytes 0 to 15 belong to the behaviour, 16 to 19 hold r, g, b and a in that order, and 20 to
    // 23 hold the size.
    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    // The behaviour's part (aligned after its enabled byte), then the colour's bytes and the size.
    ASSERT_EQ(bytes.size(), 16u + 4u + 4u);
    EXPECT_EQ(bytes[16], 10);
    EXPECT_EQ(bytes[19], 40);
    Halo& read = *CreateObject<Halo>(kMemBaseObject);
    ReadObjectBytes<ReadTransfer>(read, bytes);
    EXPECT_EQ(read.GetColor().GetPacked(), ColorRGBA32(10, 20, 30, 40).GetPacked());
    EXPECT_EQ(read.GetSize(), 2.5f);
    // The byte swap needs the type tree to know how wide each field is: the four bytes of the size
    // are reversed, while the colour's single bytes stay in place.
    const TypeTree tree = TreeOf(written);
    const std::vector<uint8_t> other = OtherByteOrder(tree, bytes);
    EXPECT_EQ(other[16], 10) << "the packed colour is stored as its bytes";
    Halo& swapped = *CreateObject<Halo>(kMemBaseObject);
    // Two readers take the swapped bytes: one follows the current field order directly, the other
    // is guided by the tree and told to swap by a flag. Both must give the same colour and size.
    ReadObjectBytes<SwappedReadTransfer>(swapped, other);
    Halo& checked = *CreateObject<Halo>(kMemBaseObject);
    ReadObjectBytes<CheckedReadTransfer>(checked, other, kTransferSwapEndian, nullptr, &tree);
    for (Halo* halo : {&swapped, &checked})
    {
        EXPECT_EQ(halo->GetColor().GetPacked(), ColorRGBA32(10, 20, 30, 40).GetPacked());
        EXPECT_EQ(halo->GetSize(), 2.5f);
    }
}

TEST(HaloFade, HalosFadeWithinTwiceTheirSize)
{
    const ColorRGBA32 grey(128, 128, 128, 255);
    // The expected values follow channel * k / 256, rounded down. Depth -7.5 at size 5 is halfway
    // between one and two sizes away: 128 * 129 / 256 gives 64 and 255 * 129 / 256 gives 128. At k
    // = 1 both round to 0. Alpha fades along with the colour.
    const struct
    {
        float depth;
        uint8_t channel;
        uint8_t alpha;
    } cases[] = {
        {-7.5f, 64, 128},   // k = 129
        {-5.0f, 0, 0},      // at its own size: k = 1
        {-10.0f, 128, 255}, // twice its size: unchanged
        {-50.0f, 128, 255},
        {-9.0f, 102, 204},  // k = 205
    };
    for (const auto& c : cases)
    {
        const ColorRGBA32 faded = HaloManager::FadedColor(grey, c.depth, 5.0f);
        EXPECT_EQ(faded.r, c.channel) << c.depth;
        EXPECT_EQ(faded.b, c.channel) << c.depth;
        EXPECT_EQ(faded.a, c.alpha) << c.depth;
    }
}

TEST(HaloFade, AHaloWithoutSizeIsClearAndDepthsFarBehindASmallOneStayInRange)
{
    const ColorRGBA32 grey(128, 128, 128, 255);
    // Size 0 leaves no range to fade over, so the answer is transparent black in front of, at and
    // behind the eye. A NaN size ends the same way.
    for (const float depth : {-1.0f, 0.0f, 3.0f})
        EXPECT_EQ(HaloManager::FadedColor(grey, depth, 0.0f), ColorRGBA32(0, 0, 0, 0)) << depth;
    EXPECT_EQ(HaloManager::FadedColor(grey, 1.0f, std::numeric_limits<float>::quiet_NaN()), ColorRGBA32(0, 0, 0, 0));
    // Behind the eye, or in front of a halo of 1e-30, the fade factor leaves any integer's range.
    EXPECT_EQ(HaloManager::FadedColor(grey, 1e30f, 1e-30f), ColorRGBA32(0, 0, 0, 0));
    // This depth is one and a half sizes, the same ratio as -7.5 to 5, so alpha is 128 again
    // however tiny the numbers are.
    EXPECT_EQ(HaloManager::FadedColor(grey, -1.5e-30f, 1e-30f).a, 128);
}

TEST_F(HaloTest, EachHaloIsAStripOfEightWedgesJoinedByItsCentre)
{
    HaloRecord halo;
    halo.viewPosition = Vector3f(1.0f, 2.0f, -30.0f);
    halo.size = 3.0f;
    halo.color = ColorRGBA32(200, 100, 50, 255);
    EffectVertex vertices[HaloManager::kVerticesPerHalo];
    HaloManager::WriteHaloVertices(halo, EffectColorsAreLinear(), vertices);
    // View depths are negative in front, so the centre sits about a third of the size nearer the
    // eye than the ring: -30 + 0.999 = -29.001.
    const Vector3f centre(1.0f, 2.0f, -30.0f + 0.333f * 3.0f);
    // Indices 0 to 20 hold 12 centre vertices and 9 ring points. Ring points take the even places
    // 2 to 18 with a centre between neighbours. The doubled centre at each end means that halos
    // following each other in one strip are linked by triangles without area.
    for (int32_t i : {0, 1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 20})
    {
        EXPECT_EQ(vertices[i].position, centre) << i;
        EXPECT_EQ(vertices[i].uv, Vector2f(0.5f, 0.5f));
    }
    // W, SW, S, SE, E, NE, N, NW, W.
    const float ring[9][4] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0}, {0, -1, 0.5f, 0}, {1, -1, 1, 0}, {1, 0, 1, 0.5f},
                              {1, 1, 1, 1},     {0, 1, 0.5f, 1}, {-1, 1, 0, 1},    {-1, 0, 0, 0.5f}};
    for (int32_t k = 0; k < 9; ++k)
    {
        // For k = 3, SE, vertex 8 lies at (1 + 3, 2 - 3, -30) = (4, -1, -30) with uv (1, 0). West
        // comes first and last, so nine points close eight wedges.
        const EffectVertex& point = vertices[2 + 2 * k];
        EXPECT_EQ(point.position, Vector3f(1.0f + 3.0f * ring[k][0], 2.0f + 3.0f * ring[k][1], -30.0f)) << k;
        EXPECT_EQ(point.uv, Vector2f(ring[k][2], ring[k][3])) << k;
        EXPECT_EQ(point.color.GetPacked(), halo.color.GetPacked());
    }
    // The colour space is linear from here to the end of the test. 200 / 255 = 0.784 becomes about
    // 0.578 in linear space, and 0.578 * 255 gives 147.
    ScopedLinearColorSpace linear;
    HaloManager::WriteHaloVertices(halo, EffectColorsAreLinear(), vertices);
    EXPECT_EQ(vertices[0].color.r, 147) << "200 taken to linear space";
    EXPECT_EQ(vertices[0].color.a, 255) << "alpha stays";
}
} // namespace halotest
