// Vertex formats: one per layout, declarations cached per requested mask and additional format,
// texture coordinates fed from the last present one, and default streams for required channels.
#include "Runtime/Meshes/MeshVertexFormat.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Meshes/Mesh.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// Channel indices turned into the mask bits that requests and GetAvailableChannels use.
constexpr uint32_t kVertex = 1u << kShaderChannelVertex;
constexpr uint32_t kNormal = 1u << kShaderChannelNormal;
constexpr uint32_t kColor = 1u << kShaderChannelColor;
constexpr uint32_t kUV0 = 1u << kShaderChannelTexCoord0;
constexpr uint32_t kUV1 = 1u << kShaderChannelTexCoord1;
constexpr uint32_t kTangent = 1u << kShaderChannelTangent;

struct ChannelEntry
{
    int32_t channel;
    ChannelInfo info;
};

// Channels that aren't listed stay value-initialised and don't count as present, so a format made
// from the result offers only the listed ones.
ChannelLayout MakeLayout(std::initializer_list<ChannelEntry> entries)
{
    ChannelLayout layout{};
    for (const ChannelEntry& entry : entries)
        layout[size_t(entry.channel)] = entry.info;
    return layout;
}

struct DescEntry
{
    int32_t channel;
    VertexChannelDesc desc;
};

// Channels that aren't listed keep the default description, just as BuildVertexDeclaration leaves
// a channel it can't feed. That makes the two layouts comparable in full.
VertexChannelsLayout MakeDeclarationLayout(std::initializer_list<DescEntry> entries)
{
    VertexChannelsLayout layout;
    for (const DescEntry& entry : entries)
        layout.channels[entry.channel] = entry.desc;
    return layout;
}

// Positions (3 floats) and one set of texture coordinates (2 floats) in stream 0.
const ChannelLayout kPositionsAndUV =
    MakeLayout({{kShaderChannelVertex, {0, 0, kChannelFormatFloat, 3}}, {kShaderChannelTexCoord0, {0, 12, kChannelFormatFloat, 2}}});
// Lacks colour, normal, tangent and texture coordinates, so anything requested beyond position
// must come from an additional format or a default stream, or stay unfed.
const ChannelLayout kPositionsOnly = MakeLayout({{kShaderChannelVertex, {0, 0, kChannelFormatFloat, 3}}});
// Colours of its own in its stream 0.
const ChannelLayout kColorsOnly = MakeLayout({{kShaderChannelColor, {0, 0, kChannelFormatColor, 4}}});

// Gives each test a recording device and a manager of its own, so IDs start at 1 again and no
// cached declaration carries over from another test.
class MeshVertexFormatTest : public ::testing::Test
{
protected:
    MeshVertexFormatTest()
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        // Makes normal, colour and tangent required, while texture coordinates stay optional. The
        // default stream cases depend on this split.
        GetGraphicsCaps().optionalVertexChannels = kNormal | kColor | kTangent;
    }
    ~MeshVertexFormatTest() override
    {
        // The capabilities are global, so they are put back for later tests, after the device is
        // gone so that the saved values are the last ones written.
        DestroyGfxDevice();
        GetGraphicsCaps() = m_SavedCaps;
    }
    GfxDevice& Device() { return GetGfxDevice(); }

    // A member initialiser runs before the constructor body, so this holds the capabilities from
    // before the fixture installs its device and changes them.
    GraphicsCaps m_SavedCaps = GetGraphicsCaps();
    // Separate from the process-wide manager, whose IDs and count would depend on what ran
    // earlier.
    MeshVertexFormatManager m_Formats;
};

TEST_F(MeshVertexFormatTest, EqualLayoutsShareOneFormatAndNewLayoutsTakeTheNextID)
{
    const MeshVertexFormat* first = m_Formats.GetMeshVertexFormat(kPositionsAndUV);
    // Passes a copy, so the match has to come from the layout's contents and not from its address.
    const MeshVertexFormat* same = m_Formats.GetMeshVertexFormat(ChannelLayout(kPositionsAndUV));
    const MeshVertexFormat* other = m_Formats.GetMeshVertexFormat(kPositionsOnly);
    EXPECT_EQ(first, same);
    EXPECT_EQ(first->GetID(), 1u);
    EXPECT_EQ(other->GetID(), 2u);
    EXPECT_EQ(first->GetAvailableChannels(), kVertex | kUV0);
    EXPECT_EQ(m_Formats.GetCount(), 2u);
    // Both pointers name one format, so the second request must be answered by the entry the first
    // one made.
    VertexDeclaration* declaration = first->GetVertexDeclaration(Device(), kVertex | kUV0, nullptr);
    EXPECT_EQ(same->GetVertexDeclaration(Device(), kVertex | kUV0, nullptr), declaration) << "one cache";

    // The default layout of a mask packs the channels into stream 0 in channel order.
    const MeshVertexFormat* byMask = m_Formats.GetMeshVertexFormat(kVertex | kColor);
    EXPECT_EQ(byMask->GetAvailableChannels(), kVertex | kColor);
    // Colour follows the position, which takes three floats of 4 bytes: 3 * 4 = 12.
    EXPECT_EQ(byMask->GetLayout()[kShaderChannelColor].offset, 12);
    EXPECT_EQ(byMask->GetLayout()[kShaderChannelColor].format, kChannelFormatColor);
    EXPECT_EQ(m_Formats.GetMeshVertexFormat(kVertex | kColor), byMask);
}

// Each case builds a declaration through the format and compares it with one the device gives for
// a layout written out by hand, so stream, offset, format and dimension are checked together.
TEST_F(MeshVertexFormatTest, DeclarationsFeedEachRequestedChannelFromItsSource)
{
    struct DeclarationCase
    {
        const char* name;
        ChannelLayout base;
        // Empty means the draw has no additional streams, and a null format is passed.
        std::optional<ChannelLayout> additional;
        uint32_t requested;
        VertexChannelsLayout expected;
    };
    const VertexChannelDesc position{0, 0, kChannelFormatFloat, 3};
    const VertexChannelDesc uv{0, 12, kChannelFormatFloat, 2};
    // In the colour and tangent case the mesh uses stream 0, so colour opens kind 0 as stream 1
    // and tangent opens kind 1 as stream 2, at offset 4. With kColorsOnly added, its stream 0
    // moves to 1, and the default stream for the normal is pushed to 2.
    const DeclarationCase cases[] = {
        {"TEXCOORD1 reads the TEXCOORD data", kPositionsAndUV, std::nullopt, kVertex | kUV0 | kUV1,
         MakeDeclarationLayout({{kShaderChannelVertex, position},
                                {kShaderChannelTexCoord0, uv},
                                {kShaderChannelTexCoord1, uv}})},
        {"COLOR then TANGENT take default kinds 0 and 1", kPositionsOnly, std::nullopt, kVertex | kColor | kTangent,
         MakeDeclarationLayout({{kShaderChannelVertex, position},
                                {kShaderChannelColor, {1, 0, kChannelFormatColor, 4}},
                                {kShaderChannelTangent, {2, 4, kChannelFormatColor, 4}}})},
        {"an optional TEXCOORD stays unfed, NORMAL reads kind 1 at offset 0", kPositionsOnly, std::nullopt,
         kVertex | kNormal | kUV0,
         MakeDeclarationLayout({{kShaderChannelVertex, position}, {kShaderChannelNormal, {1, 0, kChannelFormatColor, 4}}})},
        {"the additional streams follow the format's", kPositionsOnly, kColorsOnly, kVertex | kColor,
         MakeDeclarationLayout({{kShaderChannelVertex, position}, {kShaderChannelColor, {1, 0, kChannelFormatColor, 4}}})},
        {"defaults come after the additional streams", kPositionsOnly, kColorsOnly, kVertex | kColor | kNormal,
         MakeDeclarationLayout({{kShaderChannelVertex, position},
                                {kShaderChannelNormal, {2, 0, kChannelFormatColor, 4}},
                                {kShaderChannelColor, {1, 0, kChannelFormatColor, 4}}})},
        {"the additional format wins a channel both have", kPositionsAndUV,
         MakeLayout({{kShaderChannelTexCoord0, {0, 4, kChannelFormatFloat, 2}}}), kVertex | kUV0,
         MakeDeclarationLayout({{kShaderChannelVertex, position}, {kShaderChannelTexCoord0, {1, 4, kChannelFormatFloat, 2}}})},
        {"a channel outside the request is left out", kPositionsAndUV, std::nullopt, kVertex,
         MakeDeclarationLayout({{kShaderChannelVertex, position}})},
    };
    for (const DeclarationCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The manager lives through all cases, so cases with the same base layout reuse one format
        // and its cache. The differing masks and additional IDs keep their entries apart.
        const MeshVertexFormat* format = m_Formats.GetMeshVertexFormat(c.base);
        const MeshVertexFormat* additional = c.additional ? m_Formats.GetMeshVertexFormat(*c.additional) : nullptr;
        VertexDeclaration* declaration = format->GetVertexDeclaration(Device(), c.requested, additional);
        // Stops at a null declaration, which would otherwise be compared with the device's answer
        // below.
        ASSERT_NE(declaration, nullptr);
        // The device keeps one declaration per layout: the expected layout gives the same one.
        EXPECT_EQ(declaration, Device().GetVertexDeclaration(c.expected));
    }
}

// The additional format's ID is part of the key. Without it, the second request would find the
// first one's entry and lose its texture coordinates.
TEST_F(MeshVertexFormatTest, AMaskWithAndWithoutAnAdditionalFormatIsCachedTwice)
{
    const MeshVertexFormat* format = m_Formats.GetMeshVertexFormat(kPositionsOnly);
    const MeshVertexFormat* uvs = m_Formats.GetMeshVertexFormat(MakeLayout({{kShaderChannelTexCoord0, {0, 0, kChannelFormatFloat, 2}}}));
    // Nothing feeds the texture coordinate here: it is not required and the format has none. In
    // the joined declaration below it reads stream 1, so the two must differ.
    VertexDeclaration* alone = format->GetVertexDeclaration(Device(), kVertex | kUV0, nullptr);
    VertexDeclaration* joined = format->GetVertexDeclaration(Device(), kVertex | kUV0, uvs);
    EXPECT_EQ(format->GetCachedDeclarationCount(), 2u);
    EXPECT_NE(alone, joined);
    EXPECT_EQ(format->GetVertexDeclaration(Device(), kVertex | kUV0, nullptr), alone);
    EXPECT_EQ(format->GetVertexDeclaration(Device(), kVertex | kUV0, uvs), joined);
    // Requested bits the format can never feed share the entry of the mask without them.
    EXPECT_EQ(format->GetVertexDeclaration(Device(), kVertex | kUV0 | (1u << 8), nullptr), alone);
    // Still 2 after three more requests: each was answered from the cache, the one with the extra
    // bit included.
    EXPECT_EQ(format->GetCachedDeclarationCount(), 2u);
}

// The format outlives the device its declarations came from, and must drop them when it is next
// asked with another device.
TEST_F(MeshVertexFormatTest, ANewDeviceStartsANewCache)
{
    const MeshVertexFormat* format = m_Formats.GetMeshVertexFormat(kPositionsOnly);
    format->GetVertexDeclaration(Device(), kVertex, nullptr);
    // A second entry, so that the count of 1 further down shows the old entries were cleared and
    // not merely joined by a new one.
    format->GetVertexDeclaration(Device(), kVertex | kColor, nullptr);
    DestroyGfxDevice();
    SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
    // The same required channels as in the fixture's constructor, so the request is cut in the
    // same way on the new device.
    GetGraphicsCaps().optionalVertexChannels = kNormal | kColor | kTangent;
    VertexDeclaration* fresh = format->GetVertexDeclaration(Device(), kVertex, nullptr);
    EXPECT_EQ(format->GetCachedDeclarationCount(), 1u);
    // The new device returns this same pointer for the written-out layout, which shows that the
    // declaration was made by it.
    EXPECT_EQ(fresh, Device().GetVertexDeclaration(MakeDeclarationLayout({{kShaderChannelVertex, {0, 0, 0, 3}}})));
}

// Checks which default buffers are appended, in which order, and that a refusal leaves the stream
// count as it was.
TEST_F(MeshVertexFormatTest, DefaultStreamsAreAppendedOncePerKindInChannelOrder)
{
    struct StreamCase
    {
        const char* name;
        uint32_t requested;
        uint32_t available;
        uint32_t streamsBefore;
        bool accepted;
        // The kinds expected after the existing streams, in order. Empty both when nothing is
        // needed and when the request is refused.
        std::vector<int32_t> kinds;
    };
    // Starting from 3 streams, colour and normal need both kinds, and 3 + 2 = 5 is over the limit
    // of four. Colour alone makes 3 + 1 = 4 and fits. Normal with tangent adds a single stream
    // because both read kind 1.
    const StreamCase cases[] = {
        {"colour then tangent", kVertex | kColor | kTangent, kVertex, 1, true, {0, 1}},
        {"normal and tangent share kind 1", kNormal | kTangent, kVertex, 1, true, {1}},
        {"texture coordinates are not required", kUV0 | kUV1, kVertex, 1, true, {}},
        {"present channels need nothing", kColor | kNormal, kVertex | kColor | kNormal, 1, true, {}},
        {"a fifth stream is refused", kColor | kNormal, kVertex, 3, false, {}},
        {"four streams are accepted", kColor, kVertex, 3, true, {0}},
    };
    for (const StreamCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeshBuffers buffers;
        buffers.streamCount = c.streamsBefore;
        EXPECT_EQ(AddDefaultVertexStreams(Device(), buffers, 5, c.requested, c.available), c.accepted);
        // Must hold before the loop reads the appended streams by index. For the refused case it
        // also proves that nothing was added.
        ASSERT_EQ(buffers.streamCount, c.streamsBefore + c.kinds.size());
        for (size_t i = 0; i < c.kinds.size(); ++i)
        {
            uint32_t stride = 0;
            // Asks with the same kind and the same 5 vertices as the call above, so the device
            // should hand back the very buffer that was appended.
            EXPECT_EQ(buffers.streams[c.streamsBefore + i].buffer, Device().GetDefaultVertexBuffer(c.kinds[i], 5, stride));
            // Two values of 4 bytes per vertex, matching the offsets 0 and 4 that the declarations
            // use for default streams.
            EXPECT_EQ(buffers.streams[c.streamsBefore + i].stride, 8u);
        }
    }
}
} // namespace
