/*
 * Drives the device and then inspects what the Metal double recorded: buffer bytes, encoder calls,
 * texture replaces and reads. Many cases turn on frame numbers: StartFrame raises the current
 * frame, while the completed frame stays at 0 until a test sets it, so a slot stamped with a later
 * frame counts as in flight. The value streams and the half conversion are built here by hand,
 * which gives the device's own parsing and conversion something separate to be compared with.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "Runtime/Core/Math/Half.h"
#include "Runtime/GfxDevice/Metal/MetalDeviceTestSupport.h"
#include "Runtime/Textures/ImageBlitter.h"

using mtl::Selector;

namespace
{
// Searching backwards from position 0 can match only at the very start of the text, and the
// comparison adds 0 or 1. A captured line can itself hold line breaks, which the expected starts
// spell out.
size_t CountLinesStartingWith(const LogCapture& log, const std::string& start)
{
    size_t count = 0;
    for (const CapturedConsoleLine& line : log.GetConsoleLines())
        count += line.text.rfind(start, 0) == 0;
    return count;
}

// A values stream: the empty value table, the constant-buffer entries, no textures, no buffers.
class ValueStream
{
public:
    // The -1 closes the value table at once, so the entries added next are read as constant-buffer
    // values.
    ValueStream() { Int(-1); }
    ValueStream& Vector(int32_t entry, std::initializer_list<float> values)
    {
        // An entry is its index in the parameter table, counted in the order of the Add calls,
        // then always four floats: Vector(1, {-3.0f}) appends 4 + 16 = 20 bytes, the last three
        // floats zero. More than four values would run past data.
        Int(entry);
        float data[4] = {};
        std::copy(values.begin(), values.end(), data);
        Bytes(data, sizeof(data));
        return *this;
    }
    ValueStream& Matrix(int32_t entry, float fill)
    {
        Int(entry);
        float data[16];
        std::fill(std::begin(data), std::end(data), fill);
        Bytes(data, sizeof(data));
        return *this;
    }
    // The pointer leads into m_Bytes, so the stream must outlive its use and take no further
    // entries meanwhile.
    const uint8_t* Finish()
    {
        Int(-1);
        Int(0);
        Int(-1);
        return m_Bytes.data();
    }

private:
    void Int(int32_t value) { Bytes(&value, sizeof(value)); }
    void Bytes(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + size);
    }
    std::vector<uint8_t> m_Bytes;
};

// The truncating half conversion, written from the format's definition.
uint16_t TruncatingHalf(float value)
{
    // Takes the float apart and rebuilds it with a 5-bit exponent and 10 mantissa bits. 1.5f is
    // 0x3FC00000, so the exponent is 0 and the mantissa 0x400000, which gives 15 << 10 | 0x200 =
    // 0x3E00.
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    const uint16_t sign = uint16_t((bits >> 16) & 0x8000);
    const int32_t exponent = int32_t((bits >> 23) & 0xFF) - 127;
    const uint32_t mantissa = bits & 0x7FFFFF;
    // Exponent 128 marks infinity and NaN. The added 0x200 keeps a NaN from turning into infinity
    // when its upper mantissa bits are zero.
    if (exponent == 128)
        return uint16_t(sign | 0x7C00 | (mantissa ? 0x200 | (mantissa >> 13) : 0));
    // 65536 has exponent 16 and becomes infinity, while 65535 has exponent 15 and is cut down to
    // 0x7BFF, which is 65504.
    if (exponent > 15)
        return uint16_t(sign | 0x7C00);
    if (exponent >= -14)
        return uint16_t(sign | uint32_t(exponent + 15) << 10 | mantissa >> 13);
    // Half subnormals count in steps of 2^-24 and have no implicit leading one, so it is put back
    // before the shift. 2^-15 shifts 0x800000 by 14 to 0x200; 2^-24 shifts it by 23 to 1.
    if (exponent >= -24)
        return uint16_t(sign | (mantissa | 0x800000) >> (-exponent - 1));
    // Anything smaller than 2^-24 is cut to a zero that keeps its sign.
    return sign;
}

void InstallBlitter(GfxDeviceMetal& device)
{
    AsyncUploadImageServices services;
    // The service receives the destination first and ImageBlitter::Blit takes the source first, so
    // the two are exchanged here.
    services.blit = [](const ImageReference& destination, const ImageReference& source, int32_t mode) {
        ImageBlitter::Blit(source, destination, mode);
    };
    device.SetImageServices(services);
}
} // namespace

// Follows one 64-byte buffer through static, dynamic and static use again. As a dynamic buffer it
// has four slots, and the first write of a frame moves on to the next: frame 1 takes slot 1, frame
// 4 slot 0, frame 5 slot 1 again.
TEST_F(MetalDeviceTest, StaticUpdatesMakeFreshBuffersAndDynamicWritesRotateOncePerFrame)
{
    VertexBuffer* buffer = device->CreateVertexBuffer();
    auto& metal = *static_cast<VertexBufferMetal*>(buffer);
    std::vector<uint8_t> bytes(64, 7);
    device->UpdateBuffer(buffer, kGfxBufferStatic, 0, 64, bytes.data());
    const mtl::BufferRef first = metal.GetCurrentBuffer();
    device->UpdateBuffer(buffer, kGfxBufferStatic, 0, 64, bytes.data());
    // The first buffer is still held here, so the comparison can't be fooled by a new buffer at
    // the same address.
    EXPECT_NE(metal.GetCurrentBuffer(), first);
    EXPECT_EQ(device->GetFrameStats().vertexBufferUploads, 2);

    device->UpdateBuffer(buffer, kGfxBufferDynamic, 0, 64, bytes.data());
    for (int i = 0; i < 4; ++i)
        EXPECT_NE(metal.slots[size_t(i)].buffer, nullptr) << i;
    // Null data with the same size and usage keeps the contents.
    device->UpdateBuffer(buffer, kGfxBufferDynamic, 0, 64, nullptr);
    EXPECT_EQ(metal.GetCurrentBuffer()->bytes[5], 7);

    StartFrame(); // frame 1
    auto* write1 = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 8, 8));
    EXPECT_EQ(metal.currentSlot, 1);
    EXPECT_EQ(metal.slots[1].writeOffset, 8);
    write1[0] = 42;
    device->EndBufferWrite(buffer, 8);
    // -1 in both fields means that no write is open on the slot.
    EXPECT_EQ(metal.slots[1].writeOffset, -1);
    EXPECT_EQ(metal.slots[1].writeSize, -1);
    auto* again = static_cast<uint8_t*>(device->BeginBufferWrite(buffer, 8, 8));
    // A second write in the same frame stays in slot 1 and so returns the same address.
    EXPECT_EQ(again, write1);
    device->EndBufferWrite(buffer, 8);
    MetalEndFrame();

    // Slot 1 is stamped 1 and in flight; slots 2 and 3 are stamped 0 and reused as they are.
    for (int frame = 2; frame <= 4; ++frame)
    {
        StartFrame();
        // frame % 4 names the slot this frame's write will move to; it is read beforehand to tell
        // reuse from replacement.
        const mtl::BufferRef before = metal.slots[size_t(frame % 4)].buffer;
        device->BeginBufferWrite(buffer, 0, 4);
        device->EndBufferWrite(buffer, 4);
        if (frame == 4)
        {
            EXPECT_EQ(metal.GetCurrentBuffer(), before); // slot 0 was stamped 0
        }
        MetalEndFrame();
    }
    StartFrame(); // frame 5 moves back to slot 1, still in flight: a copy keeps its bytes
    const mtl::BufferRef inFlight = metal.slots[1].buffer;
    device->BeginBufferWrite(buffer, 0, 4);
    // Slot 1 carries stamp 1 and the completed frame is still 0, so its buffer may not be written.
    // The 42 that frame 1 put at offset 8 must show up in the replacement.
    EXPECT_NE(metal.GetCurrentBuffer(), inFlight);
    EXPECT_EQ(metal.GetCurrentBuffer()->bytes[8], 42);
    device->EndBufferWrite(buffer, 4);
    MetalEndFrame();

    // From here the stamps up to 5 count as completed. Frame 9 comes to slot 1, stamped 5 in frame
    // 5, so a stamp equal to the completed frame is enough for reuse.
    GetMetalContext().lastCompletedFrame = 5;
    for (int frame = 6; frame <= 9; ++frame)
    {
        StartFrame();
        // Frames 6, 7, 8 and 9 give slots 2, 3, 0 and 1.
        const mtl::BufferRef before = metal.slots[size_t((frame - 4) % 4)].buffer;
        device->BeginBufferWrite(buffer, 0, 4);
        if (frame == 9)
        {
            EXPECT_EQ(metal.GetCurrentBuffer(), before); // completed: reused
        }
        device->EndBufferWrite(buffer, 4);
        MetalEndFrame();
    }
    // Static again: one slot left, the current slot back at 0.
    device->UpdateBuffer(buffer, kGfxBufferStatic, 0, 64, bytes.data());
    EXPECT_EQ(metal.currentSlot, 0);
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(metal.slots[size_t(i)].buffer, nullptr);
    // A write past the buffer is refused.
    EXPECT_EQ(device->BeginBufferWrite(buffer, 60, 8), nullptr);
    device->DeleteBuffer(buffer);
}

TEST_F(MetalDeviceTest, ConstantBlocksAreAlignedPerStage)
{
    MetalConstantBufferRing& ring = device->GetConstantRing();
    ring.BeginProgramBlock();
    ring.ReserveStage(1, 1);
    // One byte still takes a whole 256-byte step.
    EXPECT_EQ(ring.GetPendingSize(), 256);
    // Beginning a block drops the sizes reserved before; otherwise the 256 bytes above would be
    // counted in as well.
    ring.BeginProgramBlock();
    ring.ReserveStage(1, 300);
    ring.ReserveStage(2, 100);
    ring.EnsureSpace();
    EXPECT_EQ(ring.GetStageOffset(1), 0);
    // 300 bytes round up to 512, which is where stage 2 starts; its 100 bytes round up to 256, for
    // 768 in all.
    EXPECT_EQ(ring.GetStageOffset(2), 512);
    EXPECT_EQ(ring.GetPendingSize(), 768);
    // A draw carries the block forward as a copy.
    const int32_t position = ring.GetPosition();
    ring.StageData(2)[0] = 99;
    ring.CommitDrawBlock();
    EXPECT_EQ(ring.GetPosition(), position + 768);
    // This StageData call is what makes the copy: the commit only moved the position on by the
    // block's 768 bytes.
    EXPECT_EQ(ring.StageData(2)[0], 99);
}

// Three draws with one write between the second and the third. Draws 1 and 2 bind start, the write
// copies the block to start + 512, and draw 3 binds that copy.
TEST_F(MetalDeviceTest, ADrawThatChangesNoValueBindsTheBytesItWasCarriedFrom)
{
    MetalConstantBufferRing& ring = device->GetConstantRing();
    // BindStage takes the encoder as an argument, so a free-standing one records the binds without
    // a frame or a pass.
    mtl::RenderCommandEncoder encoder{mtl::RenderPassDescriptor{}};
    ring.BeginProgramBlock();
    ring.ReserveStage(1, 256);
    ring.EnsureSpace();
    const int32_t start = ring.GetPosition();
    ring.StageData(1)[0] = 7;
    ring.StageData(1)[1] = 5;
    auto draw = [&] {
        ring.BindStage(encoder, 1);
        ring.CommitDrawBlock();
    };
    draw();
    draw(); // nothing written in between
    // The block was carried forward, so StageData first copies the old bytes to the current
    // position and only then is the 9 written.
    ring.StageData(1)[0] = 9;
    draw();
    EXPECT_EQ(ring.GetPosition(), start + 3 * 256) << "every draw still moves the current block on";
    const std::vector<mtl::EncoderCall> binds = encoder.CallsOf(Selector::setVertexBuffer);
    ASSERT_EQ(binds.size(), 3u);
    // values[0] of a recorded bind is the buffer offset.
    EXPECT_EQ(binds[1].values[0], binds[0].values[0]);
    EXPECT_EQ(binds[2].values[0], start + 2 * 256);
    const uint8_t* contents = static_cast<const uint8_t*>(ring.GetCurrentBuffer()->Contents());
    // The first draws' bytes stay as they were bound; the write landed in a copy that kept the
    // value it did not rewrite.
    EXPECT_EQ(contents[binds[0].values[0]], 7);
    EXPECT_EQ(contents[binds[2].values[0]], 9);
    EXPECT_EQ(contents[binds[2].values[0] + 1], 5);
    EXPECT_EQ(ring.StageData(1)[0], 9);
}

// A block of 768 bytes fits at most 682 times into 524288 bytes, since 682 * 768 = 523776, so the
// loop must meet a commit that finds no room.
TEST_F(MetalDeviceTest, ABlockThatOverflowsContinuesInAFreshBufferWithItsValues)
{
    MetalConstantBufferRing& ring = device->GetConstantRing();
    // Even a frame the GPU has completed keeps its buffer: earlier blocks of it are bound.
    GetMetalContext().lastCompletedFrame = 1000;
    ring.BeginProgramBlock();
    ring.ReserveStage(1, 768);
    ring.EnsureSpace();
    const mtl::BufferRef first = ring.GetCurrentBuffer();
    ring.StageData(1)[0] = 17;
    while (ring.GetCurrentBuffer() == first)
    {
        // Stops the loop if the position ever ran past the end without a change of buffer.
        ASSERT_LE(ring.GetPosition(), kMetalConstantBufferSize);
        ring.CommitDrawBlock();
    }
    EXPECT_EQ(ring.GetPosition(), 0);
    // The 17 was written into the first buffer, so reading it back here shows that the values
    // crossed over.
    EXPECT_EQ(ring.StageData(1)[0], 17);
}

// With four slots, frame n returns to the slot of frame n - 4.
TEST_F(MetalDeviceTest, TheFirstAcquireOfAFrameReusesACompletedSlot)
{
    MetalConstantBufferRing& ring = device->GetConstantRing();
    std::vector<mtl::BufferRef> firstRound;
    for (int frame = 1; frame <= 4; ++frame)
    {
        StartFrame();
        firstRound.push_back(ring.GetCurrentBuffer());
        MetalEndFrame();
    }
    // Frames 1 to 4 took the slots after the one made at construction; frame 5 comes back to
    // the slot of frame 1, which has not completed.
    StartFrame();
    EXPECT_NE(ring.GetCurrentBuffer(), firstRound[0]);
    EXPECT_EQ(ring.GetCurrentBuffer()->label, "ConstBuffer_5");
    // Frame 2's slot now counts as completed, so frame 6 gets the very same buffer, where frame 5
    // had to be given another.
    GetMetalContext().lastCompletedFrame = 2;
    StartFrame(); // frame 6 comes back to the slot of frame 2, which has
    EXPECT_EQ(ring.GetCurrentBuffer(), firstRound[1]);
}

// One table entry for each case, at offsets far enough apart that no value overwrites another. The
// stream names the entries by the order in which they are added here, from 0 for _Flags to 5 for
// _Outside.
TEST_F(MetalDeviceTest, ValuesAreWrittenInTheirParameterTypes)
{
    GpuProgramParameters table;
    table.AddConstantBuffer("Globals", 256);
    table.AddVectorParam(0, 1, 3, "_Flags", 0, nullptr, kShaderParamBool);
    table.AddVectorParam(16, 1, 1, "_Short", 0, nullptr, kShaderParamShort);
    table.AddMatrixParam(32, 1, "_ShortMatrix", 4, 4, 0, nullptr, kShaderParamShort);
    table.AddVectorParam(96, 1, 2, "_Halves", 0, nullptr, kShaderParamHalf);
    table.AddVectorParam(112, 1, 1, "_Int", 0, nullptr, kShaderParamInt);
    // Reaches past the buffer: not written.
    table.AddVectorParam(254, 1, 4, "_Outside", 0, nullptr, kShaderParamFloat);
    // Called for the two programs it creates; the tables below then replace its parameter table
    // and leave the fragment stage empty.
    BindPrograms(256);
    GpuProgram* programs[6] = {nullptr, vertex.get(), nullptr, nullptr, nullptr, nullptr};
    const GpuProgramParameters* tables[6] = {nullptr, &table, nullptr, nullptr, nullptr, nullptr};
    ValueStream stream;
    stream.Vector(0, {1.0f, 0.0f, 2.5f}).Vector(1, {-3.0f}).Matrix(2, -3.0f).Vector(3, {1.5f, -2.0f});
    stream.Vector(4, {-7.9f}).Vector(5, {1, 2, 3, 4});
    const uint8_t* values[6] = {nullptr, stream.Finish(), nullptr, nullptr, nullptr, nullptr};
    device->SetShadersThreadable(programs, tables, values);
    const uint8_t* data = device->GetConstantRing().StageData(1);
    EXPECT_EQ(data[0], 1);
    EXPECT_EQ(data[1], 0);
    // A bool takes one byte, and any non-zero value is stored as 1, so 2.5 gives 1 and not 2.
    EXPECT_EQ(data[2], 1);
    int16_t shortValue;
    std::memcpy(&shortValue, data + 16, 2);
    EXPECT_EQ(shortValue, -3);
    uint16_t matrixValue;
    std::memcpy(&matrixValue, data + 32, 2);
    // The matrix is fed the same -3.0 as the vector above but is expected to hold 0: shorts in
    // matrices and in vectors are converted differently.
    EXPECT_EQ(matrixValue, 0);
    uint16_t halves[2];
    std::memcpy(halves, data + 96, 4);
    EXPECT_EQ(halves[0], FloatToHalf(1.5f));
    EXPECT_EQ(halves[1], FloatToHalf(-2.0f));
    int32_t intValue;
    std::memcpy(&intValue, data + 112, 4);
    // The conversion cuts towards zero: -7.9 gives -7, where rounding down would give -8.
    EXPECT_EQ(intValue, -7);
    EXPECT_EQ(data[254], 0);
}

// The fixed seed gives the same floats on every run, so a failure can be repeated.
TEST(MetalHalfFloats, EqualATruncatingReferenceOnTenThousandFloats)
{
    std::mt19937 random(127);
    std::uniform_int_distribution<uint32_t> bits;
    for (int i = 0; i < 10000; ++i)
    {
        // Even rounds get a biased exponent from 112 to 142, that is -15 to 15, which covers the
        // largest subnormals and all normal halves. Odd rounds keep the raw word and so bring in
        // values that overflow or vanish.
        uint32_t word = bits(random);
        // Keep the exponent in the half's range most of the time.
        if (i % 2 == 0)
            word = (word & 0x807FFFFF) | (uint32_t(112 + i % 31) << 23);
        float value;
        std::memcpy(&value, &word, 4);
        // Only a NaN differs from itself; NaNs are left out of the comparison.
        if (value != value)
            continue;
        ASSERT_EQ(FloatToHalf(value), TruncatingHalf(value)) << std::hex << word;
    }
}

// The matrices have no values in a stream: the device fills them in by name when a draw is
// prepared, from the world matrix set after the programs were bound.
TEST_F(MetalDeviceTest, BuiltInMatricesAreWrittenAtTheirOffsetsBeforeEachDraw)
{
    GpuProgramParameters table;
    table.AddConstantBuffer("Globals", 256);
    table.AddMatrixParam(0, 1, "_Object2World", 4, 4, 0, nullptr);
    table.AddMatrixParam(64, 1, "_World2Object", 4, 4, 0, nullptr);
    BindPrograms();
    StartFrame();
    GpuProgram* programs[6] = {nullptr, vertex.get(), fragment.get(), nullptr, nullptr, nullptr};
    const GpuProgramParameters* tables[6] = {nullptr, &table, parameters.get(), nullptr, nullptr, nullptr};
    const uint8_t* values[6] = {};
    device->SetShadersThreadable(programs, tables, values);
    Matrix4x4f world;
    world.SetIdentity();
    world.Get(0, 3) = 5.0f;
    device->SetWorldMatrix(world);
    uint8_t* data = device->GetConstantRing().StageData(1);
    device->BeforeDrawCall();
    // The block just committed lies before the current one; the copy carries it.
    float written[32];
    std::memcpy(written, device->GetConstantRing().StageData(1), sizeof(written));
    // Matrices are stored column by column, so row 0 of column 3 is float 12. The inverse starts
    // at byte 64, which is float 16, and moves by -5.
    EXPECT_FLOAT_EQ(written[12], 5.0f);
    EXPECT_FLOAT_EQ(written[16 + 12], -5.0f);
    // The address has changed because preparing the draw also committed the block.
    EXPECT_NE(data, device->GetConstantRing().StageData(1));
    EXPECT_EQ(Count(*Encoders().back(), Selector::setFragmentBuffer), 1u);
    // The view matrix resets the world.
    device->SetViewMatrix(Matrix4x4f::identity);
    EXPECT_FLOAT_EQ(device->GetWorldMatrix().Get(0, 3), 0.0f);
}

// Goes through the outcomes of a compilation: a good program, a source without the entry point, an
// error without a library and a warning with one. A failed program is still returned as an object
// and reports itself as unsupported.
TEST_F(MetalDeviceTest, ProgramsCompileAndReportMissingEntryPoints)
{
    GpuProgramOutput output;
    std::unique_ptr<GpuProgram> good(device->CreateGpuProgram(kGpuProgramMetalFragment, kProgramSource, output));
    EXPECT_TRUE(good->IsSupported());
    EXPECT_EQ(static_cast<GpuProgramMetal&>(*good).GetStage(), kMetalStageFragment);

    const char* other = "fragment half4 somethingElse() { return half4(0); }\n";
    std::unique_ptr<GpuProgram> missing(device->CreateGpuProgram(kGpuProgramMetalVertex, other, output));
    EXPECT_FALSE(missing->IsSupported());
    EXPECT_EQ(CountLinesStartingWith(log, "Metal: Failed to get shader entry point 'xlatMtlMain'\n"), 1u);

    // The failure is armed for one library only, so the compilation after the next one succeeds
    // again.
    shell.device->FailNextLibraries(1, {"syntax error", "line 1"});
    std::unique_ptr<GpuProgram> broken(device->CreateGpuProgram(kGpuProgramMetalVertex, kProgramSource, output));
    EXPECT_FALSE(broken->IsSupported());
    EXPECT_EQ(CountLinesStartingWith(log, "syntax error\nline 1\n\n"), 1u);

    // A warning still gives a library.
    shell.device->FailNextLibraries(1, {"", ""}, true);
    std::unique_ptr<GpuProgram> warned(device->CreateGpuProgram(kGpuProgramMetalVertex, kProgramSource, output));
    EXPECT_TRUE(warned->IsSupported());
    // The empty description is printed as <unknown>, and the empty reason leaves its line blank.
    EXPECT_EQ(CountLinesStartingWith(log, "<unknown>\n\n\n"), 1u);

    // Destroying the bound fragment program leaves its stage empty.
    BindPrograms();
    // The fixture's pointer lets go first, because the program is handed over to the device for
    // destruction.
    GpuProgram* bound = fragment.release();
    device->DestroyGpuProgram(bound);
    EXPECT_FALSE(device->IsShaderActive(kMetalStageFragment));
    EXPECT_TRUE(device->IsShaderActive(kMetalStageVertex));
}

// The call passes 9 levels, the full chain from 256 down to 1, but the texture ends at 16: 256,
// 128, 64, 32, 16 make five.
TEST_F(MetalDeviceTest, CompressedChainsStopAtTheFormatsMinimumSize)
{
    const TextureID id = device->CreateTextureID();
    std::vector<uint8_t> data(256 * 256 * 2 / 8 * 2, 0);
    ASSERT_TRUE(device->UploadTexture2D(id, 2, data.data(), data.size(), 256, 256, 31, 9, 0, 0, 0));
    const auto* texture = static_cast<mtl::Texture*>(device->GetNativeTexturePointer(id));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->descriptor.mipmapLevelCount, 5u);
    EXPECT_EQ(texture->descriptor.pixelFormat, mtl::kPixelFormatPVRTC_RGBA_2BPP);
    ASSERT_EQ(texture->replaces.size(), 5u);
    EXPECT_EQ(texture->replaces[4].region.size.width, 16u);
    // A compressed PVRTC image is passed with 0 bytes per row, as Metal requires.
    EXPECT_EQ(texture->replaces[0].bytesPerRow, 0u);
}

// Runs the same pixels with and without sRGB: the flag changes the pixel format, while the stored
// bytes stay equal.
TEST_F(MetalDeviceTest, RGB24IsConvertedToRGBA32AndStoredInTheColourSpace)
{
    InstallBlitter(*device);
    const uint8_t rgb[2 * 2 * 3] = {10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    for (const auto& [sRGB, format] : {std::pair{false, mtl::kPixelFormatRGBA8Unorm},
                                       std::pair{true, mtl::kPixelFormatRGBA8Unorm_sRGB}})
    {
        const TextureID id = device->CreateTextureID();
        ASSERT_TRUE(device->UploadMetalTexture(id, 2, rgb, sizeof(rgb), 2, 2, 1, 3, 1, sRGB));
        auto* texture = static_cast<mtl::Texture*>(device->GetNativeTexturePointer(id));
        EXPECT_EQ(texture->descriptor.pixelFormat, format);
        ASSERT_EQ(texture->replaces.size(), 1u);
        // Two pixels of four bytes, where the source row had 6.
        EXPECT_EQ(texture->replaces[0].bytesPerRow, 8u);
        const std::vector<uint8_t>& image = texture->Image(0, 0);
        // Byte 4 is the red of the second pixel, and byte 7 is its alpha, which the source lacks
        // and which is filled with 255.
        EXPECT_EQ(image[4], 40);
        EXPECT_EQ(image[7], 255);
    }
}

TEST_F(MetalDeviceTest, DataShorterThanTheImageUploadsNothing)
{
    const TextureID id = device->CreateTextureID();
    // 4 x 4 pixels of 4 bytes need 64, so this is one byte short.
    std::vector<uint8_t> data(4 * 4 * 4 - 1, 0);
    EXPECT_FALSE(device->UploadTexture2D(id, 2, data.data(), data.size(), 4, 4, 4, 1, 0, 0, 0));
    EXPECT_EQ(device->GetNativeTexturePointer(id), nullptr);
    EXPECT_EQ(CountLinesStartingWith(log, "Metal: texture data of 63 bytes is shorter"), 1u);
    // Without a converter a format that needs one is refused too.
    const uint8_t rgb[12] = {};
    // The 12 bytes are enough for 2 x 2 pixels of 3 bytes, so the refusal comes from the missing
    // blitter and not from the length.
    EXPECT_FALSE(device->UploadTexture2D(id, 2, rgb, sizeof(rgb), 2, 2, 3, 1, 0, 0, 0));
}

TEST_F(MetalDeviceTest, CubeDataHoldsTheSixFacesOneAfterAnother)
{
    // Two levels of a 2x2 RGBA32 face: 16 + 4 bytes; each face's bytes carry its index.
    constexpr size_t kFaceBytes = (2 * 2 + 1) * 4;
    std::vector<uint8_t> faces(6 * kFaceBytes);
    // A face takes 20 bytes, so bytes 0 to 19 hold 1 and bytes 100 to 119 hold 6. A wrong stride
    // between faces or levels would show as another face's number.
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i] = uint8_t(i / kFaceBytes + 1);
    const TextureID id = device->CreateTextureID();
    ASSERT_TRUE(device->UploadTextureCube(id, faces.data(), faces.size(), 2, 4, 2, 0));
    auto* texture = static_cast<mtl::Texture*>(device->GetNativeTexturePointer(id));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->descriptor.textureType, mtl::kTextureTypeCube);
    EXPECT_EQ(texture->replaces.size(), 12u);
    for (uint32_t face = 0; face < 6; ++face)
        for (uint32_t level = 0; level < 2; ++level)
        {
            const std::vector<uint8_t>& image = texture->Image(level, face);
            ASSERT_EQ(image.size(), level == 0 ? 16u : 4u);
            // First and last byte together show that the image lies wholly inside its own face's
            // data.
            EXPECT_EQ(image.front(), face + 1) << "face " << face << " level " << level;
            EXPECT_EQ(image.back(), face + 1) << "face " << face << " level " << level;
        }

    // One byte short of the sixth face's last level uploads nothing.
    const TextureID shortId = device->CreateTextureID();
    EXPECT_FALSE(device->UploadTextureCube(shortId, faces.data(), faces.size() - 1, 2, 4, 2, 0));
    EXPECT_EQ(device->GetNativeTexturePointer(shortId), nullptr);
}

TEST_F(MetalDeviceTest, SamplersFollowTheTextureParametersAndAreCachedByDescription)
{
    const TextureID id = device->CreateTextureID();
    const uint8_t pixels[16] = {};
    ASSERT_TRUE(device->UploadTexture2D(id, 2, pixels, sizeof(pixels), 2, 2, 4, 1, 0, 0, 0));
    StartFrame();
    // Textures are recorded on the render encoder, so a pass has to be open before they are set.
    device->EnsureRenderPass();
    const GfxTextureBinding binding{3, 3, id};
    device->SetTextures(kMetalStageFragment, 1, &binding);
    device->SetTextures(kMetalStageFragment, 1, &binding);
    const mtl::RenderCommandEncoder& encoder = *Encoders().back();
    // The second, identical call is filtered out and records nothing.
    ASSERT_EQ(Count(encoder, Selector::setFragmentTexture), 1u);
    const auto* sampler = static_cast<const mtl::SamplerState*>(encoder.CallsOf(Selector::setFragmentSamplerState)[0].object.get());
    EXPECT_EQ(sampler->descriptor.minFilter, mtl::kSamplerMinMagFilterNearest);
    EXPECT_EQ(sampler->descriptor.sAddressMode, mtl::kSamplerAddressModeRepeat);
    EXPECT_EQ(sampler->descriptor.maxAnisotropy, 1u);

    device->SetTextureParams(id, kTexDim2D, 2, 1, 32, true, 0, 2, 0.0f);
    const mtl::SamplerStateRef& trilinear = device->GetSamplerCache().Get(device->GetTextures().Find(id)->sampler);
    // 32 was passed in, but 16 is the largest anisotropy Metal accepts.
    EXPECT_EQ(trilinear->descriptor.maxAnisotropy, 16u);
    EXPECT_EQ(trilinear->descriptor.mipFilter, mtl::kSamplerMipFilterLinear);
    EXPECT_EQ(trilinear->descriptor.tAddressMode, mtl::kSamplerAddressModeClampToEdge);
    EXPECT_EQ(trilinear->descriptor.label, "Sampler_flt2_wrap1");
    // The changed parameters add a second sampler; the first, nearest and repeating, stays in the
    // cache.
    EXPECT_EQ(device->GetSamplerCache().Size(), 2u);
}

// Reading back needs the GPU's finished result, so the device closes the pass, commits, waits and
// goes on with a new command buffer.
TEST_F(MetalDeviceTest, AReadBackWaitsOnceReadsTheFlippedRowAndTheNextPassLoads)
{
    InstallBlitter(*device);
    StartFrame();
    const float clear[4] = {0, 0, 0, 1};
    device->Clear(kGfxClearColor, clear, 1.0f, 0);
    uint8_t row99[4] = {1, 2, 3, 4};
    // The display is 100 pixels high and flipped, so row 0 of the screenshot is texture row 99.
    // The test writes its pixel there directly.
    shell.color.texture->ReplaceRegion({{0, 99, 0}, {1, 1, 1}}, 0, 0, row99, 4, 4);
    // Holding a reference keeps the old command buffer alive for the checks after the device has
    // let go of it.
    const mtl::CommandBufferRef before = GetMetalContext().commandBuffer;
    uint8_t pixel[4] = {};
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 1, 1, pixel));
    // The display's BGRA pixel as RGBA.
    EXPECT_EQ(pixel[0], 3);
    EXPECT_EQ(pixel[2], 1);
    EXPECT_EQ(pixel[3], 4);
    ASSERT_EQ(shell.color.texture->reads.size(), 1u);
    EXPECT_EQ(shell.color.texture->reads[0].origin.y, 99u);
    EXPECT_TRUE(before->IsCommitted());
    EXPECT_EQ(before->WaitCount(), 1);
    EXPECT_TRUE(before->RenderEncoders()[0]->HasEnded());
    ASSERT_NE(GetMetalContext().commandBuffer, before);
    EXPECT_FALSE(device->IsPassOpen());
    device->EnsureRenderPass();
    const mtl::RenderPassDescriptor& pass = Encoders().back()->descriptor;
    // The pass continues a frame already begun; clearing again would wipe what was drawn before
    // the read-back.
    EXPECT_EQ(pass.colorAttachments[0].loadAction, mtl::kLoadActionLoad);
    EXPECT_EQ(pass.depthAttachment.loadAction, mtl::kLoadActionLoad);
    // A grab without an open pass does nothing.
    device->EndRenderPass();
    RenderSurfaceBase* grab = device->CreateRenderColorSurface(0, 8, 8, 1, 1, 2, 0, 0);
    const size_t blits = GetMetalContext().commandBuffer->BlitEncoders().size();
    device->GrabIntoRenderTexture(grab, nullptr, 0, 0, 8, 8);
    // An unchanged number of blit encoders shows that the grab recorded no copy.
    EXPECT_EQ(GetMetalContext().commandBuffer->BlitEncoders().size(), blits);
    device->DestroyRenderSurface(grab);
}
