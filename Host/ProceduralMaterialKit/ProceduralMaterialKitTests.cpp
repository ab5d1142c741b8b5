/*
 * Drives the kit end to end through its public calls: builds packages in memory, pushes them to
 * the linker, links chosen outputs and runs the linked data in the engine. The shared fixture owns
 * one linker handle and at most one engine handle. Its helpers are meant to run in the order push,
 * shuffle, link and open, compute. The engine and linker call back into free functions that record
 * what they saw in a log reached through a global pointer, so the fixture must set that pointer
 * before the first kit call. Computed pixels are compared with values worked out by hand from the
 * package's default inputs.
 */
#include "Host/ProceduralMaterialKit/ProceduralMaterialKit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/TextureDecompression.h"

namespace pmk = ProceduralMaterialKit;

namespace
{
// Identifiers as stored in the package, not positions. The engine's input calls take a position in
// the linked data, which InputIndex looks up from these.
constexpr uint32_t kColourInput = 10, kSecondColourInput = 11, kImageInput = 12, kSizeInput = 13, kSeedInput = 14,
                   kTimeInput = 15;
// The values 100 to 104 belong to the Stone graph and 200 to Moss; no identifier is shared between
// the two graphs, so one package can carry both.
constexpr uint32_t kConstantOutput = 100, kCheckerOutput = 101, kGradientOutput = 102, kCopyOutput = 103,
                   kTimeOutput = 104, kOtherGraphOutput = 200;

// What the callbacks saw, in order; the allocation callback has no user data, so one log per test.
struct CallLog
{
    // One digit per logged callback, equal to its slot number: 5 for an allocation, 2 for a
    // computed output, 9 for an image request. Comparing the string checks both the order and the
    // number of calls.
    std::string calls;
    // Pairs of old and new UID; entry i belongs to entry i of renameKinds, as Collision appends to
    // both together.
    std::vector<std::pair<uint32_t, uint32_t>> renames;
    std::vector<uint32_t> renameKinds;
    pmk::ImageData inputImage{};
    uint32_t lastImageIndex = 0xFFFFFFFF;
    size_t lastImageRequest = 0;
    uint32_t budgetCalls = 0;
};
// Set only between SetUp and TearDown. The logging callbacks dereference it unchecked, so no kit
// call that may reach them can run outside that span.
CallLog* g_Log = nullptr;

// aligned_alloc wants a size that is a multiple of the alignment, so the byte count is rounded up:
// 100 bytes at alignment 16 become (100 + 15) / 16 * 16 = 112.
void* Allocate(size_t bytes, size_t alignment)
{
    g_Log->calls += '5';
    return std::aligned_alloc(alignment, (bytes + alignment - 1) / alignment * alignment);
}
// Pairs with aligned_alloc in Allocate. Tests also call it directly on images they have taken
// over. It logs nothing, so frees do not show up in the expected call strings.
void Free(void* pointer)
{
    std::free(pointer);
}
void OutputComputed(pmk::Handle*, uint32_t, size_t, void*)
{
    g_Log->calls += '2';
}
// Hands out the address of the image inside the log, which lives as long as the test. A test that
// computes the copy output has to fill that image before the start.
void InputImage(pmk::Handle*, void*, uint32_t index, const pmk::ImageData** image, size_t request)
{
    g_Log->calls += '9';
    g_Log->lastImageIndex = index;
    g_Log->lastImageRequest = request;
    *image = &g_Log->inputImage;
}
// Passes the image through and logs nothing, which is why the expected call strings hold no digit
// for the lock.
const pmk::ImageData* LockImage(const pmk::ImageData* image)
{
    return image;
}
void Collision(pmk::LinkerHandle*, uint32_t kind, uint32_t oldUID, uint32_t newUID)
{
    g_Log->renameKinds.push_back(kind);
    g_Log->renames.emplace_back(oldUID, newUID);
}
// Lowers the budget by half on the first two calls and sets it to 0, meaning no limit, on the
// third. That ends the engine's repeated asking: 64 MiB goes to 32, then 16, then 0.
void HalveBudgetThenStop(pmk::Handle*, pmk::MemoryBudget* budget)
{
    ++g_Log->budgetCalls;
    budget->bytes = g_Log->budgetCalls == 3 ? 0 : budget->bytes / 2;
}

// The result refers to a graph the builder keeps in a vector, so finish using it before adding
// another graph, which may move the elements.
pmk::PackageGraph& AddStoneGraph(pmk::PackageBuilder& builder, uint64_t workingSet = 0)
{
    pmk::PackageGraph& graph = builder.AddGraph("Stone", workingSet);
    // The size input holds powers of two: the default 4, 3 gives images of 16 x 8. The time 2.75
    // has a fraction of 0.75, and the colour's blue of 0.25 differs from the second colour's 1.0,
    // so tests can tell the two apart by blue alone.
    graph.inputs = {{kColourInput, "colour", pmk::kInputFloat4, pmk::FloatBits(1.0f, 0.5f, 0.25f, 1.0f)},
                    {kSecondColourInput, "second", pmk::kInputFloat4, pmk::FloatBits(0.0f, 0.0f, 1.0f, 1.0f)},
                    {kImageInput, "picture", pmk::kInputImage, {}},
                    {kSizeInput, "$outputsize", pmk::kInputInteger2, {4, 3, 0, 0}},
                    {kSeedInput, "$randomseed", pmk::kInputInteger, {0, 0, 0, 0}},
                    {kTimeInput, "$time", pmk::kInputFloat1, pmk::FloatBits(2.75f, 0, 0, 0)}};
    // Parameters name inputs by identifier. The time generator takes none, because it finds
    // "$time" by name, so its two entries stay 0.
    graph.outputs = {{kConstantOutput, 1, pmk::Generator::ConstantColour, {kColourInput, 0}},
                     {kCheckerOutput, 2, pmk::Generator::Checker, {kColourInput, kSecondColourInput}},
                     {kGradientOutput, 3, pmk::Generator::HorizontalGradient, {kColourInput, kSecondColourInput}},
                     {kCopyOutput, 4, pmk::Generator::CopyImage, {kImageInput, 0}},
                     {kTimeOutput, 5, pmk::Generator::TimeRed, {0, 0}}};
    return graph;
}

// The second graph exists to show that linking takes along only the graph that a selected output
// needs.
std::vector<uint8_t> TwoGraphPackage(uint64_t workingSet = 0)
{
    pmk::PackageBuilder builder;
    AddStoneGraph(builder, workingSet);
    pmk::PackageGraph& other = builder.AddGraph("Moss");
    other.inputs = {{300, "tint", pmk::kInputFloat4, pmk::FloatBits(0, 1, 0, 1)}};
    other.outputs = {{kOtherGraphOutput, 1, pmk::Generator::ConstantColour, {300, 0}}};
    return builder.Build();
}

// GoogleTest makes a new fixture object for each test, so the log, the counters and all handles
// start fresh and no test depends on another.
class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first so that the log is in place before any callback can be registered or called.
        g_Log = &m_Log;
        ASSERT_EQ(pmk::LinkerContextInit(&m_Linker, pmk::kLinkerApiVersion, pmk::kLinkerContextNumber), 0);
        ASSERT_EQ(pmk::LinkerContextSetCallback(m_Linker, pmk::kLinkerCallbackUIDCollision,
                                                reinterpret_cast<void*>(&Collision)),
                  0);
        ASSERT_EQ(pmk::LinkerHandleInit(&m_LinkerHandle, m_Linker), 0);
        ASSERT_EQ(pmk::ContextInit(&m_Engine, this, pmk::kEngineApiVersion), 0);
        const std::pair<uint32_t, void*> callbacks[] = {
            {pmk::kCallbackMalloc, reinterpret_cast<void*>(&Allocate)},
            {pmk::kCallbackFree, reinterpret_cast<void*>(&Free)},
            {pmk::kCallbackOutputComputed, reinterpret_cast<void*>(&OutputComputed)},
            {pmk::kCallbackInputImage, reinterpret_cast<void*>(&InputImage)},
            {pmk::kCallbackInputImageLock, reinterpret_cast<void*>(&LockImage)}};
        for (const auto& [slot, callback] : callbacks)
            ASSERT_EQ(pmk::ContextSetCallback(m_Engine, slot, callback), 0);
    }
    void TearDown() override
    {
        // Tests that never link leave the handle null, for example those that only push bad
        // packages.
        if (m_Handle)
        {
            EXPECT_EQ(pmk::HandleRelease(m_Handle), 0);
        }
        // The engine side goes before the linker side: the linked bytes belong to the linker
        // handle and must outlive each engine handle that reads them.
        EXPECT_EQ(pmk::ContextRelease(m_Engine), 0);
        EXPECT_EQ(pmk::LinkerHandleRelease(m_LinkerHandle), 0);
        EXPECT_EQ(pmk::LinkerContextRelease(m_Linker), 0);
        g_Log = nullptr;
    }

    // A failed ASSERT here ends only this helper, not the test that called it; the failure is
    // still recorded.
    void Push(const std::vector<uint8_t>& package)
    {
        ASSERT_EQ(pmk::LinkerHandlePushAssemblyMemory(m_LinkerHandle, reinterpret_cast<const char*>(package.data()),
                                                      package.size()),
                  0);
    }
    // Maps each channel to the same channel of one source, so the shuffled output looks like the
    // source unless levels are on. The levels travel as raw float bits. A mipmap count of 0 asks
    // for the full chain down to 1 x 1. EXPECT is used because ASSERT cannot appear in a function
    // that returns a value.
    uint32_t Shuffle(uint32_t source, uint32_t format, uint32_t mipmaps, uint32_t levelsOn = 0, float minimum = 0.0f,
                     float maximum = 1.0f)
    {
        pmk::ShuffleChannel channels[4];
        for (uint32_t c = 0; c < 4; ++c)
            channels[c] = {source, c, pmk::FloatBits(minimum, 0, 0, 0)[0], pmk::FloatBits(maximum, 0, 0, 0)[0]};
        uint32_t uid = 0;
        EXPECT_EQ(pmk::LinkerHandleCreateOutputWithShuffle(m_LinkerHandle, &uid, format, mipmaps, 2, channels, levelsOn), 0);
        return uid;
    }
    // Links the selected outputs and opens an engine handle over the result.
    void LinkAndOpen(const std::vector<uint32_t>& selected)
    {
        // Clears earlier selections so that the link holds exactly the given outputs.
        ASSERT_EQ(pmk::LinkerHandleSelectOutputs(m_LinkerHandle, pmk::kSelectNone, 0), 0);
        for (uint32_t uid : selected)
            ASSERT_EQ(pmk::LinkerHandleSelectOutputs(m_LinkerHandle, pmk::kSelectOutput, uid), 0);
        ASSERT_EQ(pmk::LinkerHandleLink(m_LinkerHandle, &m_Linked, &m_LinkedSize), 0);
        // Call this helper once per test: TearDown releases only the handle stored here, so a
        // second call would lose the first one.
        ASSERT_EQ(pmk::HandleInit(&m_Handle, m_Engine, m_Linked, m_LinkedSize), 0);
    }
    // Computes one output and takes its image over.
    std::vector<uint8_t> Compute(uint32_t uid, pmk::ImageData& image, size_t request = 7)
    {
        // Outputs are queued first, then started, then flushed, and only then fetched. On return
        // the image's size, format and level count are valid, but its pixel pointer has been
        // freed; use the returned copy for the bytes.
        EXPECT_EQ(pmk::HandlePushOutputs(m_Handle, pmk::kPushOutputsFlags, &uid, 1, request), 0);
        EXPECT_EQ(pmk::HandleStart(m_Handle), 0);
        EXPECT_EQ(pmk::HandleFlush(m_Handle), 0);
        EXPECT_EQ(pmk::HandleGetOutputs(m_Handle, uid, &image), 0);
        size_t bytes = 0;
        // Adds up the levels, halving each side but never below 1: for 16 x 8 the fifth level is 1
        // x 1, although 8 >> 4 is 0. The 16-bit sizes promote to int in the shift, which matches
        // the literal 1 that std::max needs.
        for (uint32_t level = 0; level < image.levelCount; ++level)
            bytes += pmk::LevelByteCount(image.pixelFormat, std::max(1, image.width >> level),
                                         std::max(1, image.height >> level));
        const uint8_t* pixels = static_cast<const uint8_t*>(image.pixels);
        std::vector<uint8_t> copy(pixels, pixels + bytes);
        Free(image.pixels);
        return copy;
    }
    // Walks the positions until the engine returns a nonzero code, which marks the end of the
    // inputs. An identifier that is absent, for instance because it was fixed before the link,
    // fails the test and yields 0.
    uint32_t InputIndex(uint32_t identifier)
    {
        pmk::InputDescription description{};
        for (uint32_t index = 0; pmk::HandleGetInputDescription(m_Handle, index, &description) == 0; ++index)
            if (description.identifier == identifier)
                return index;
        ADD_FAILURE() << "no input " << identifier;
        return 0;
    }

    CallLog m_Log;
    pmk::LinkerContext* m_Linker = nullptr;
    pmk::LinkerHandle* m_LinkerHandle = nullptr;
    pmk::Context* m_Engine = nullptr;
    pmk::Handle* m_Handle = nullptr;
    // Points into memory owned by the linker handle; never freed here.
    const uint8_t* m_Linked = nullptr;
    size_t m_LinkedSize = 0;
};

TEST_F(KitTest, TwoGraphPackageLinksTheSelectedOutputIntoLinkedData)
{
    Push(TwoGraphPackage());
    const uint32_t uid = Shuffle(kConstantOutput, pmk::kFormatRGBA8, 1);
    LinkAndOpen({uid});
    ASSERT_GE(m_LinkedSize, 8u);
    EXPECT_EQ(std::memcmp(m_Linked, "KSBB", 4), 0);
    // The four bytes after the magic hold the size of the whole block. HandleInit relies on this
    // field when the caller passes a size of 0.
    uint32_t stored = 0;
    std::memcpy(&stored, m_Linked + 4, 4);
    EXPECT_EQ(stored, m_LinkedSize);
    ASSERT_EQ(pmk::HandleGetOutputCount(m_Handle), 1u);
    pmk::OutputDescription output{};
    ASSERT_EQ(pmk::HandleGetOutputDescription(m_Handle, 0, &output), 0);
    EXPECT_EQ(output.uid, uid);
    // The shuffled output carries the type of its source, which is 1 for the constant output.
    EXPECT_EQ(output.type, 1u);
    // Only the graph of the selected output came along: its six inputs, none of the other graph's.
    pmk::InputDescription input{};
    EXPECT_EQ(pmk::HandleGetInputDescription(m_Handle, 5, &input), 0);
    EXPECT_NE(pmk::HandleGetInputDescription(m_Handle, 6, &input), 0);
    const pmk::Counters& counters = pmk::LinkerContextGetCounters(m_Linker);
    EXPECT_EQ(counters.pushes, 1u);
    EXPECT_EQ(counters.links, 1u);
    EXPECT_EQ(pmk::ContextGetCounters(m_Engine).handleInits, 1u);
}

TEST_F(KitTest, HandleTakesTheSizeFromTheDataWhenGivenNone)
{
    Push(TwoGraphPackage());
    LinkAndOpen({kConstantOutput});
    // A second handle over the same bytes while the fixture's own is still open. It is released
    // here because TearDown knows only m_Handle.
    pmk::Handle* reused = nullptr;
    ASSERT_EQ(pmk::HandleInit(&reused, m_Engine, m_Linked, 0), 0);
    EXPECT_EQ(pmk::HandleGetOutputCount(reused), 1u);
    EXPECT_EQ(pmk::HandleRelease(reused), 0);
}

TEST_F(KitTest, BadOrMisalignedLinkedDataReturnsACode)
{
    Push(TwoGraphPackage());
    LinkAndOpen({kConstantOutput});
    // 64-bit words give an 8-byte aligned start, so adding 4 is certain to misalign it. The two
    // spare words leave room for the shift: 100 bytes get 14 words, or 112 bytes, and 104 are
    // needed.
    std::vector<uint64_t> words(m_LinkedSize / 8 + 2);
    uint8_t* misaligned = reinterpret_cast<uint8_t*>(words.data()) + 4;
    std::memcpy(misaligned, m_Linked, m_LinkedSize);
    pmk::Handle* other = nullptr;
    EXPECT_EQ(pmk::HandleInit(&other, m_Engine, misaligned, m_LinkedSize), pmk::kErrorMisaligned);
    // A block cut short, and one that claims more than it holds.
    uint8_t* aligned = reinterpret_cast<uint8_t*>(words.data());
    std::memcpy(aligned, m_Linked, m_LinkedSize);
    // The stored size is still the full one, so it exceeds the size passed in and the block is
    // refused.
    EXPECT_EQ(pmk::HandleInit(&other, m_Engine, aligned, m_LinkedSize - 8), pmk::kErrorBadData);
    const uint32_t huge = 0xFFFFFF00u;
    std::memcpy(aligned + 4, &huge, 4);
    EXPECT_EQ(pmk::HandleInit(&other, m_Engine, aligned, m_LinkedSize), pmk::kErrorBadData);
    // Only the handle opened by LinkAndOpen counts; refused calls leave the counter alone.
    EXPECT_EQ(pmk::ContextGetCounters(m_Engine).handleInits, 1u);
}

TEST_F(KitTest, BadPackagesAreRefused)
{
    std::vector<uint8_t> package = TwoGraphPackage();
    // Cuts at nothing at all, inside the four-byte magic, right after the graph count at offset 8,
    // halfway, and one byte short of the end.
    const std::vector<size_t> cuts = {0, 3, 12, package.size() / 2, package.size() - 1};
    for (size_t cut : cuts)
        EXPECT_EQ(pmk::LinkerHandlePushAssemblyMemory(m_LinkerHandle, reinterpret_cast<const char*>(package.data()), cut),
                  pmk::kErrorBadData)
            << cut;
    // A graph count far beyond the bytes.
    const uint32_t count = 0x7FFFFFFF;
    std::memcpy(package.data() + 8, &count, 4);
    EXPECT_EQ(pmk::LinkerHandlePushAssemblyMemory(m_LinkerHandle, reinterpret_cast<const char*>(package.data()),
                                                  package.size()),
              pmk::kErrorBadData);
    // A refused push is not counted.
    EXPECT_EQ(pmk::LinkerContextGetCounters(m_Linker).pushes, 0u);
}

TEST_F(KitTest, StartAllocatesFetchesImageInputsThenReportsEachOutput)
{
    Push(TwoGraphPackage());
    const uint32_t copy = Shuffle(kCopyOutput, pmk::kFormatRGBA8, 1);
    const uint32_t constant = Shuffle(kConstantOutput, pmk::kFormatRGBA8, 1);
    LinkAndOpen({copy, constant});
    const uint8_t picture[4] = {9, 8, 7, 6};
    // A single pixel as the source: scaled up to 16 x 8, each of the 128 result pixels must equal
    // it, whatever the sampling. The cast is needed because ImageData holds a non-const pointer.
    m_Log.inputImage = {const_cast<uint8_t*>(picture), 1, 1, pmk::kFormatRGBA8, 0, 1, 0};
    const uint32_t both[2] = {copy, constant};
    ASSERT_EQ(pmk::HandlePushOutputs(m_Handle, pmk::kPushOutputsFlags, both, 2, 77), 0);
    ASSERT_EQ(pmk::HandleStart(m_Handle), 0);
    // One group per output. The copy output allocates, asks for its image and reports; the
    // constant one reads no image, so it only allocates and reports.
    EXPECT_EQ(m_Log.calls, "592" "52");
    EXPECT_EQ(m_Log.lastImageIndex, InputIndex(kImageInput));
    EXPECT_EQ(m_Log.lastImageRequest, 77u);
    pmk::ImageData image{};
    ASSERT_EQ(pmk::HandleGetOutputs(m_Handle, copy, &image), 0);
    ASSERT_EQ(image.width, 16);
    ASSERT_EQ(image.height, 8);
    const uint8_t* pixels = static_cast<const uint8_t*>(image.pixels);
    for (size_t i = 0; i < 16 * 8; ++i)
        ASSERT_EQ(std::memcmp(pixels + i * 4, picture, 4), 0) << i;
    Free(image.pixels);
    // Taken over: a second fetch finds nothing.
    EXPECT_EQ(pmk::HandleGetOutputs(m_Handle, copy, &image), pmk::kErrorNotComputed);
    const pmk::Counters& counters = pmk::ContextGetCounters(m_Engine);
    // Both outputs were pushed in one call and computed by one start, so the two counters differ.
    EXPECT_EQ(counters.starts, 1u);
    EXPECT_EQ(counters.outputs, 2u);
}

TEST_F(KitTest, ConstantOutputHoldsItsColourInBothFormats)
{
    Push(TwoGraphPackage());
    const uint32_t rgba = Shuffle(kConstantOutput, pmk::kFormatRGBA8, 1);
    const uint32_t pvrtc = Shuffle(kConstantOutput, pmk::kFormatPVRTC4, 1);
    LinkAndOpen({rgba, pvrtc});
    pmk::ImageData image{};
    // Channels round to the nearest byte: 0.5 * 255 = 127.5 gives 128 and 0.25 * 255 = 63.75 gives
    // 64.
    const std::vector<uint8_t> plain = Compute(rgba, image);
    ASSERT_EQ(plain.size(), 16u * 8u * 4u);
    for (size_t i = 0; i < plain.size(); i += 4)
        ASSERT_EQ((std::vector<uint8_t>(plain.begin() + i, plain.begin() + i + 4)),
                  (std::vector<uint8_t>{255, 128, 64, 255}));

    const std::vector<uint8_t> compressed = Compute(pvrtc, image);
    EXPECT_EQ(image.pixelFormat, pmk::kFormatPVRTC4);
    ASSERT_EQ(compressed.size(), 16u * 8u / 2u);
    // The runtime's own decoder checks the kit's encoder. Green 0.5 becomes 16 of 31 and blue 0.25
    // becomes 4 of 15; repeating the top bits widens them to 132 and 68, so the decoded colour is
    // not quite the plain one.
    std::vector<uint8_t> decoded(16 * 8 * 4);
    ASSERT_TRUE(DecompressNativeTextureFormat(kTexFormatPVRTC_RGBA4, 16, 8, compressed.data(), compressed.size(), 16,
                                              8, decoded.data()));
    // Red and green keep 5 bits, blue 4 (the end colour modulation 0 picks).
    const uint8_t expected[4] = {uint8_t((31 << 3) | (31 >> 2)), uint8_t((16 << 3) | (16 >> 2)),
                                 uint8_t((4 << 4) | 4), 255};
    for (size_t i = 0; i < decoded.size(); i += 4)
        ASSERT_EQ(std::memcmp(decoded.data() + i, expected, 4), 0) << i;
}

TEST_F(KitTest, CheckerFollowsTheRandomSeed)
{
    Push(TwoGraphPackage());
    const uint32_t uid = Shuffle(kCheckerOutput, pmk::kFormatRGBA8, 1);
    LinkAndOpen({uid});
    const uint32_t seedIndex = InputIndex(kSeedInput);
    const auto checkerFor = [&](uint32_t seed) {
        EXPECT_EQ(pmk::HandlePushSetInput(m_Handle, 0, seedIndex, pmk::kInputInteger, &seed, 0), 0);
        pmk::ImageData image{};
        return Compute(uid, image);
    };
    // Declarators are evaluated from left to right, so seed 1 runs twice before seed 2. The equal
    // pair shows that the pattern depends on the seed and not on how many times the output was
    // computed.
    const std::vector<uint8_t> first = checkerFor(1), again = checkerFor(1), second = checkerFor(2);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, second);
    // Every pixel is one of the two colours.
    for (size_t i = 0; i < first.size(); i += 4)
        ASSERT_TRUE(first[i + 2] == 64 || first[i + 2] == 255) << i;
}

TEST_F(KitTest, LevelsAndMipmapsOfAShuffledGradient)
{
    Push(TwoGraphPackage());
    const uint32_t uid = Shuffle(kGradientOutput, pmk::kFormatRGBA8, 0, 1, 0.5f, 1.0f);
    LinkAndOpen({uid});
    pmk::ImageData image{};
    // With levels on, a value v becomes minimum + v * (maximum - minimum). Red 0 at the right edge
    // gives 0.5, stored as 128, and red 1 at the left stays 255.
    const std::vector<uint8_t> pixels = Compute(uid, image);
    ASSERT_EQ(image.levelCount, 5); // 16 x 8 down to 1 x 1
    // Red runs from 1 to 0 across the row; the levels squeeze it into 0.5 to 1.
    EXPECT_EQ(pixels[0], 255);
    EXPECT_EQ(pixels[15 * 4], 128);
    // Level 1 starts after 16 x 8 pixels; its first pixel is the box of the top-left two by two.
    const size_t level1 = 16 * 8 * 4;
    // A row is 16 * 4 = 64 bytes, so offsets 0, 4, 64 and 68 are the red bytes of the top-left
    // block. Adding 2 before dividing by 4 rounds to nearest.
    EXPECT_EQ(pixels[level1], uint8_t((pixels[0] + pixels[4] + pixels[64] + pixels[68] + 2) / 4));
    // 128 + 32 + 8 + 2 + 1 = 171 pixels, or 684 bytes.
    EXPECT_EQ(pixels.size(), (16 * 8 + 8 * 4 + 4 * 2 + 2 * 1 + 1) * 4u);
}

TEST_F(KitTest, TimeOutputIsTheFractionOfTime)
{
    Push(TwoGraphPackage());
    // A package output can be selected by its own UID, without a shuffle.
    LinkAndOpen({kTimeOutput});
    pmk::ImageData image{};
    const std::vector<uint8_t> pixels = Compute(kTimeOutput, image);
    // The fraction 0.75 * 255 = 191.25 rounds to 191.
    EXPECT_EQ((std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4)), (std::vector<uint8_t>{191, 0, 0, 255}));
}

TEST_F(KitTest, FixedInputsLeaveTheHandleAndKeepTheirValue)
{
    Push(TwoGraphPackage());
    const uint32_t bigger[4] = {2, 1, 0, 0};
    // Inputs are fixed on the linker handle before the link. The values 2, 1 stand for 4 x 2,
    // unlike the default 16 x 8, so the final size check proves that the fixed value was used.
    ASSERT_EQ(pmk::LinkerHandleFixInput(m_LinkerHandle, kSizeInput, bigger), 0);
    EXPECT_EQ(pmk::LinkerHandleFixInput(m_LinkerHandle, 999, bigger), pmk::kErrorUnknownUID);
    LinkAndOpen({kConstantOutput});
    pmk::InputDescription description{};
    for (uint32_t index = 0; pmk::HandleGetInputDescription(m_Handle, index, &description) == 0; ++index)
        EXPECT_NE(description.identifier, kSizeInput);
    pmk::ImageData image{};
    Compute(kConstantOutput, image);
    EXPECT_EQ(image.width, 4);
    EXPECT_EQ(image.height, 2);
}

TEST_F(KitTest, SecondPushRenamesEveryUIDByTheStep)
{
    pmk::PackageBuilder builder;
    pmk::PackageGraph& graph = builder.AddGraph("Plain");
    graph.inputs = {{1, "colour", pmk::kInputFloat4, pmk::FloatBits(1, 0, 0, 1)}};
    graph.outputs = {{2, 1, pmk::Generator::ConstantColour, {1, 0}}};
    const std::vector<uint8_t> package = builder.Build();
    Push(package);
    EXPECT_TRUE(m_Log.renames.empty());
    Push(package);
    Push(package);
    // Each push after the first adds another 0x10000 to the package's own UID, so the third turns
    // 2 into 0x20002. The old UID reported is the one in the package, not an earlier rename, and a
    // graph's outputs are reported before its inputs.
    const std::vector<std::pair<uint32_t, uint32_t>> renames = {
        {2, 0x10002}, {1, 0x10001}, {2, 0x20002}, {1, 0x20001}};
    EXPECT_EQ(m_Log.renames, renames);
    EXPECT_EQ(m_Log.renameKinds, (std::vector<uint32_t>{pmk::kCollisionOutput, pmk::kCollisionInput,
                                                        pmk::kCollisionOutput, pmk::kCollisionInput}));
    // The renamed output still reads its renamed input.
    LinkAndOpen({0x20002});
    pmk::ImageData image{};
    const std::vector<uint8_t> pixels = Compute(0x20002, image);
    EXPECT_EQ((std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4)), (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST_F(KitTest, CallsOutsideTheContractReturnCodes)
{
    Push(TwoGraphPackage());
    pmk::ShuffleChannel channels[4] = {{kConstantOutput, 0, 0, 0}, {kConstantOutput, 1, 0, 0},
                                       {kConstantOutput, 2, 0, 0}, {kConstantOutput, 3, 0, 0}};
    uint32_t uid = 0;
    EXPECT_EQ(pmk::LinkerHandleCreateOutputWithShuffle(m_LinkerHandle, &uid, 1, 1, 2, channels, 0),
              pmk::kErrorUnsupportedFormat);
    EXPECT_NE(pmk::LinkerHandleCreateOutputWithShuffle(m_LinkerHandle, &uid, pmk::kFormatRGBA8, 1, 3, channels, 0), 0);
    // One unknown source among four is enough to refuse the whole shuffle.
    channels[2].sourceUID = 12345;
    EXPECT_EQ(pmk::LinkerHandleCreateOutputWithShuffle(m_LinkerHandle, &uid, pmk::kFormatRGBA8, 1, 2, channels, 0),
              pmk::kErrorUnknownUID);
    EXPECT_EQ(pmk::LinkerHandleSelectOutputs(m_LinkerHandle, pmk::kSelectOutput, 12345), pmk::kErrorUnknownUID);
    pmk::LinkerContext* wrong = nullptr;
    EXPECT_EQ(pmk::LinkerContextInit(&wrong, 0x10000, pmk::kLinkerContextNumber), pmk::kErrorApiVersion);
    pmk::Context* wrongEngine = nullptr;
    // The linker and the engine have different version numbers, so the linker's is refused here.
    EXPECT_EQ(pmk::ContextInit(&wrongEngine, nullptr, pmk::kLinkerApiVersion), pmk::kErrorApiVersion);
    EXPECT_NE(pmk::ContextSetCallback(m_Engine, 7, nullptr), 0);

    LinkAndOpen({kConstantOutput});
    const float value = 1.0f;
    EXPECT_EQ(pmk::HandlePushSetInput(m_Handle, 0, InputIndex(kColourInput), pmk::kInputFloat1, &value, 0),
              pmk::kErrorInputKind);
    // The value holds a single float while the kind means four, so the index has to be refused
    // before the value is read.
    EXPECT_NE(pmk::HandlePushSetInput(m_Handle, 0, 1000, pmk::kInputFloat4, &value, 0), 0);
    const uint32_t unknown = 4242;
    EXPECT_EQ(pmk::HandlePushOutputs(m_Handle, pmk::kPushOutputsFlags, &unknown, 1, 0), pmk::kErrorUnknownUID);
    pmk::ImageData image{};
    // The output exists in the linked data, but nothing has been started yet.
    EXPECT_EQ(pmk::HandleGetOutputs(m_Handle, kConstantOutput, &image), pmk::kErrorNotComputed);
}

TEST_F(KitTest, BudgetCallbackRunsWhileTheWorkingSetExceedsTheBudget)
{
    ASSERT_EQ(pmk::ContextSetCallback(m_Engine, pmk::kCallbackMemoryBudgetExceeded,
                                      reinterpret_cast<void*>(&HalveBudgetThenStop)),
              0);
    // A working set of 1 GiB against a budget of 64 MiB stays too large after both halvings, so
    // the callback reaches its third call.
    Push(TwoGraphPackage(uint64_t(1) << 30));
    LinkAndOpen({kConstantOutput});
    pmk::MemoryBudget budget{};
    budget.bytes = uint64_t(64) << 20;
    ASSERT_EQ(pmk::HandleSetMemoryBudget(m_Handle, &budget), 0);
    pmk::ImageData image{};
    Compute(kConstantOutput, image);
    EXPECT_EQ(m_Log.budgetCalls, 3u);
    // Counts budgets set by the caller; the changes made inside the callback are not added.
    EXPECT_EQ(pmk::ContextGetCounters(m_Engine).budgetRecords, 1u);
    // Budget 0 sets no limit: a second start asks nothing.
    Compute(kConstantOutput, image);
    EXPECT_EQ(m_Log.budgetCalls, 3u);
}
} // namespace

namespace
{
TEST_F(KitTest, ALinkSelectsAtMostTheLimitOfOutputs)
{
    Push(TwoGraphPackage());
    // One more than the limit, so the last entry serves as the selection that does not fit.
    // Creating the outputs is not limited, only selecting them.
    std::vector<uint32_t> shuffled(pmk::kMaxSelectedOutputs + 1);
    for (uint32_t& uid : shuffled)
        uid = Shuffle(kConstantOutput, pmk::kFormatRGBA8, 1);
    for (uint32_t i = 0; i < pmk::kMaxSelectedOutputs; ++i)
        ASSERT_EQ(pmk::LinkerHandleSelectOutputs(m_LinkerHandle, pmk::kSelectOutput, shuffled[i]), 0);
    // Selecting one again adds nothing; one more is refused, and clearing makes room.
    EXPECT_EQ(pmk::LinkerHandleSelectOutputs(m_LinkerHandle, pmk::kSelectOutput, shuffled[0]), 0);
    EXPECT_EQ(pmk::LinkerHandleSelectOutputs(m_LinkerHandle, pmk::kSelectOutput, shuffled.back()),
              pmk::kErrorTooManyOutputs);
    ASSERT_EQ(pmk::LinkerHandleSelectOutputs(m_LinkerHandle, pmk::kSelectNone, 0), 0);
    EXPECT_EQ(pmk::LinkerHandleSelectOutputs(m_LinkerHandle, pmk::kSelectOutput, shuffled.back()), 0);
}
} // namespace
