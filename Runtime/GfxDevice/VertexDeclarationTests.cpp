/*
 * Checks the declaration cache through a counting subclass that stands in for a device, and then
 * through the recording device. The subclass logs creations and destroyed layouts, so the tests
 * can tell a cache hit from a second creation and see what Clear released.
 */
#include "Runtime/GfxDevice/VertexDeclaration.h"

#include <gtest/gtest.h>

#include <vector>

#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
struct LayoutDeclaration final : VertexDeclaration
{
    explicit LayoutDeclaration(const VertexChannelsLayout& layout) : layout(layout) {}
    VertexChannelsLayout layout;
};

// Counts what the cache asks of its device; refuses to create while `refuse` is set.
class CountingDeclarationCache final : public VertexDeclarationCache
{
public:
    // Clears here because DestroyDeclaration is virtual: by the time the base destructor runs,
    // this class's override is gone.
    ~CountingDeclarationCache() override { Clear(); }

    int created = 0;
    std::vector<VertexChannelsLayout> destroyed;
    bool refuse = false;

protected:
    VertexDeclaration* CreateDeclaration(const VertexChannelsLayout& layout) override
    {
        if (refuse)
            return nullptr;
        ++created;
        return new LayoutDeclaration(layout);
    }
    void DestroyDeclaration(VertexDeclaration* declaration) override
    {
        auto* own = static_cast<LayoutDeclaration*>(declaration);
        // Copies the layout out before the delete, as the tests read it afterwards.
        destroyed.push_back(own->layout);
        delete own;
    }
};

VertexChannelsLayout PositionAndUV(uint8_t uvOffset)
{
    VertexChannelsLayout layout;
    layout.channels[kVertexChannelPosition] = {0, 0, 0, 3};
    layout.channels[kVertexChannelTexCoord0] = {0, uvOffset, 0, 2};
    return layout;
}

// A hit must return the same pointer, and two distinct layouts must make two creations out of
// three requests.
TEST(VertexDeclarationCacheTests, EqualLayoutsShareOneDeclarationAndClearDestroysEach)
{
    CountingDeclarationCache cache;
    VertexDeclaration* first = cache.GetVertexDeclaration(PositionAndUV(12));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache.GetVertexDeclaration(PositionAndUV(12)), first);
    VertexDeclaration* other = cache.GetVertexDeclaration(PositionAndUV(16));
    EXPECT_NE(other, first);
    EXPECT_EQ(static_cast<LayoutDeclaration*>(other)->layout, PositionAndUV(16));
    EXPECT_EQ(cache.created, 2);
    EXPECT_EQ(cache.GetCount(), 2u);

    cache.Clear();
    // The map is walked in layout order, so offset 12 comes before offset 16.
    EXPECT_EQ(cache.destroyed, (std::vector<VertexChannelsLayout>{PositionAndUV(12), PositionAndUV(16)}));
    EXPECT_EQ(cache.GetCount(), 0u);
    EXPECT_NE(cache.GetVertexDeclaration(PositionAndUV(12)), nullptr);
    // Clear forgot the layout, so asking for it again is a third creation.
    EXPECT_EQ(cache.created, 3);
}

TEST(VertexDeclarationCacheTests, ARefusedDeclarationIsAskedForAgain)
{
    CountingDeclarationCache cache;
    cache.refuse = true;
    EXPECT_EQ(cache.GetVertexDeclaration(PositionAndUV(12)), nullptr);
    // The null was not stored; a cached null would make the second request fail too.
    EXPECT_EQ(cache.GetCount(), 0u);
    cache.refuse = false;
    EXPECT_NE(cache.GetVertexDeclaration(PositionAndUV(12)), nullptr);
    EXPECT_EQ(cache.created, 1);
}

TEST(VertexDeclarationCacheTests, TheRecordingDeviceAnswersFromItsCache)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    const VertexDeclaration* declaration = device.GetVertexDeclaration(PositionAndUV(12));
    ASSERT_NE(declaration, nullptr);
    EXPECT_EQ(device.GetVertexDeclaration(PositionAndUV(12)), declaration);
    EXPECT_NE(device.GetVertexDeclaration(PositionAndUV(20)), declaration);
}
} // namespace
