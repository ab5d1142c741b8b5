/*
 * Exercises the archive codecs: which types have one, LZ4 round trips, LZMA decoding in one shot
 * and in pieces, memory use, size bounds and damaged input. LZMA blocks come from EncodeLzmaBlock,
 * because the codecs under test only decode that format. Size variables are both input and output,
 * so they are set again before each call that reuses them. The dictionary tests read the peak of
 * the kMemFile allocator, the label under which the decoder allocates.
 */
#include "Runtime/Files/Archive/Compressors.h"

#include "Runtime/Files/Archive/ArchiveTestSupport.h"

TEST(Compressors, FactoriesByCompressionType)
{
    struct Case
    {
        uint32_t type;
        bool compressor;
        bool decompressor;
        uint32_t decompressorType;
    };
    // Type 3 decodes through the LZ4 codec and therefore reports type 2. Type 4 lies below
    // kCompressionTypeCount but has no codec in either direction.
    const Case cases[] = {{0, false, false, 0}, {1, false, true, 1}, {2, true, true, 2}, {3, false, true, 2}, {4, false, false, 0}};
    for (const Case& c : cases)
    {
        ICompressor* compressor = CreateCompressor(c.type, kMemFile);
        IDecompressor* decompressor = CreateDecompressor(c.type, kMemFile);
        EXPECT_EQ(compressor != nullptr, c.compressor) << c.type;
        EXPECT_EQ(decompressor != nullptr, c.decompressor) << c.type;
        if (decompressor)
        {
            EXPECT_EQ(decompressor->GetCompressionType(), c.decompressorType);
        }
        // Either pointer may be null here, so the destroy functions have to accept null.
        DestroyCompressor(compressor, kMemFile);
        DestroyDecompressor(decompressor, kMemFile);
    }
}

TEST(Compressors, Lz4RoundTripAndBounds)
{
    Lz4Compressor compressor;
    Lz4Decompressor decompressor;
    // One byte above the largest input gives 0; the next line checks that the limit itself still
    // gets a real bound.
    EXPECT_EQ(compressor.GetMaxCompressedSize(0x7E000001), 0u);
    EXPECT_EQ(compressor.GetMaxCompressedSize(0x7E000000), 0x7E000000u + 0x7E000000u / 255 + 16);
    const Bytes data = MakeMixedBytes(100000);
    Bytes packed(compressor.GetMaxCompressedSize(uint32_t(data.size())));
    uint64_t packedSize = packed.size();
    ASSERT_TRUE(compressor.Compress(data.data(), data.size(), packed.data(), &packedSize, 5));
    EXPECT_LT(packedSize, data.size());
    uint64_t tooSmall = 10;
    EXPECT_FALSE(compressor.Compress(data.data(), data.size(), packed.data(), &tooSmall, 5)) << "never overflows the room";

    Bytes unpacked(data.size());
    uint64_t sourceSize = packedSize;
    uint64_t unpackedSize = unpacked.size();
    ASSERT_TRUE(decompressor.Decompress(packed.data(), &sourceSize, unpacked.data(), &unpackedSize));
    EXPECT_EQ(unpackedSize, data.size());
    EXPECT_EQ(unpacked, data);
    // The block decodes to 100000 bytes, so a room of 1000 must fail instead of returning a
    // truncated result.
    uint64_t shortRoom = 1000;
    sourceSize = packedSize;
    EXPECT_FALSE(decompressor.Decompress(packed.data(), &sourceSize, unpacked.data(), &shortRoom));

    // A lone zero token is a well-formed LZ4 block without literals. It decodes to nothing, which
    // the decompressor reports as failure.
    const uint8_t emptyBlock[] = {0x00};
    uint64_t emptySource = 1;
    uint64_t emptyRoom = 16;
    EXPECT_FALSE(decompressor.Decompress(emptyBlock, &emptySource, unpacked.data(), &emptyRoom)) << "0 bytes is a failure";
    // LZ4 has no streaming here. BeginStream refuses without creating a state, so there is nothing
    // to end.
    void* state = nullptr;
    EXPECT_FALSE(compressor.BeginStream(&state, 5));
    EXPECT_FALSE(decompressor.BeginStream(&state, data.size()));
}

// Decodes the same block whole and then through windows of at most 64 KiB on both sides, and
// expects identical bytes. The two paths differ inside: one-shot decoding knows the size in
// advance, while streaming starts the decoder without it.
TEST(Compressors, LzmaStreamingInPiecesMatchesOneShot)
{
    const Bytes data = MakeMixedBytes(400000, 9);
    const Bytes block = EncodeLzmaBlock(data);
    ASSERT_FALSE(block.empty());
    LzmaDecompressor decompressor;

    Bytes whole(data.size());
    uint64_t sourceSize = block.size();
    uint64_t wholeSize = whole.size();
    ASSERT_TRUE(decompressor.Decompress(block.data(), &sourceSize, whole.data(), &wholeSize));
    EXPECT_EQ(wholeSize, data.size());
    EXPECT_EQ(whole, data);

    void* state = nullptr;
    ASSERT_TRUE(decompressor.BeginStream(&state, data.size()));
    uint64_t consumed = 3;
    uint64_t produced = 100;
    Bytes out(data.size());
    EXPECT_FALSE(decompressor.DecompressStream(state, block.data(), &consumed, out.data(), &produced, false))
        << "the properties need 5 bytes";
    // The failed call above started no decoder. Passing the non-null state resets it and keeps the
    // allocation, so the single EndStream at the end is enough.
    ASSERT_TRUE(decompressor.BeginStream(&state, data.size())) << "the state is reset for reuse";
    size_t inPosition = 0;
    size_t outPosition = 0;
    while (outPosition < out.size())
    {
        const size_t piece = std::min<size_t>(65536, block.size() - inPosition);
        uint64_t used = piece;
        uint64_t room = std::min<size_t>(65536, out.size() - outPosition);
        // True once the offered piece reaches the end of the block. It then stays true, because
        // later rounds offer exactly the unread rest, as liblzma requires while finishing.
        const bool final = inPosition + piece == block.size();
        ASSERT_TRUE(decompressor.DecompressStream(state, block.data() + inPosition, &used, out.data() + outPosition, &room, final));
        // Without progress on either side the loop would never end, so a stalled decoder fails the
        // test instead of hanging it.
        ASSERT_TRUE(used > 0 || room > 0);
        inPosition += size_t(used);
        outPosition += size_t(room);
    }
    decompressor.EndStream(state);
    EXPECT_EQ(out, data);
}

// One-shot decoding stops at the size given as room. The streamed decoder is told no size, so
// there the full output buffer ends the loop, with or without a mark.
TEST(Compressors, LzmaEndMarkIsOptional)
{
    const Bytes data = MakeMixedBytes(20000, 4);
    LzmaDecompressor decompressor;
    for (const bool withEndMark : {true, false})
    {
        const Bytes block = EncodeLzmaBlock(data, withEndMark);
        ASSERT_FALSE(block.empty());
        Bytes out(data.size());
        uint64_t sourceSize = block.size();
        uint64_t outSize = out.size();
        ASSERT_TRUE(decompressor.Decompress(block.data(), &sourceSize, out.data(), &outSize)) << withEndMark;
        EXPECT_EQ(outSize, data.size());
        EXPECT_EQ(out, data);

        void* state = nullptr;
        ASSERT_TRUE(decompressor.BeginStream(&state, data.size()));
        uint64_t consumed = block.size();
        uint64_t produced = out.size();
        // Clears the one-shot result, which would otherwise satisfy the comparison even if
        // streaming wrote nothing.
        std::fill(out.begin(), out.end(), 0);
        ASSERT_TRUE(decompressor.DecompressStream(state, block.data(), &consumed, out.data(), &produced, true));
        EXPECT_EQ(produced, data.size());
        EXPECT_EQ(out, data);
        decompressor.EndStream(state);
    }
}

// Shows that the memory reserved follows the output size and not the properties. The request is
// cut to 20000 bytes, and the data must still decode correctly, both in one shot and streamed.
TEST(Compressors, LzmaDictionaryIsCutToTheDecodedSize)
{
    const Bytes data = MakeMixedBytes(20000, 6);
    Bytes block = EncodeLzmaBlock(data);
    ASSERT_FALSE(block.empty());
    // Properties that ask for a dictionary of 4 GiB.
    std::fill(block.begin() + 1, block.begin() + 5, 0xFF);
    LzmaDecompressor decompressor;
    // The peak only ever grows and may already be high from earlier tests, so growth is measured
    // from here, after the block has been encoded.
    const uint64_t peakBefore = PeakBytesOf(kMemFile);

    Bytes whole(data.size());
    uint64_t sourceSize = block.size();
    uint64_t wholeSize = whole.size();
    ASSERT_TRUE(decompressor.Decompress(block.data(), &sourceSize, whole.data(), &wholeSize));
    EXPECT_EQ(whole, data);

    void* state = nullptr;
    ASSERT_TRUE(decompressor.BeginStream(&state, data.size()));
    Bytes streamed(data.size());
    uint64_t consumed = block.size();
    uint64_t produced = streamed.size();
    ASSERT_TRUE(decompressor.DecompressStream(state, block.data(), &consumed, streamed.data(), &produced, true));
    decompressor.EndStream(state);
    EXPECT_EQ(streamed, data);
    // Honouring the properties even once would raise the peak by about 4 GiB, far beyond the 64
    // MiB allowed.
    EXPECT_LT(PeakBytesOf(kMemFile), peakBefore + kSmallFixtureBytes);
}

// Covers the case where the decoded size is no useful limit, leaving only the fixed cap on the
// dictionary.
TEST(Compressors, LzmaDictionaryNeverExceedsWhatAnEncoderWrites)
{
    // A damaged streamed block: properties asking for 4 GiB and a decoded size of almost as much.
    const Bytes data = MakeMixedBytes(20000, 7);
    Bytes block = EncodeLzmaBlock(data);
    ASSERT_FALSE(block.empty());
    std::fill(block.begin() + 1, block.begin() + 5, 0xFF);
    LzmaDecompressor decompressor;
    const uint64_t peakBefore = PeakBytesOf(kMemFile);

    void* state = nullptr;
    // This limit is above 1.5 GiB, so the cap decides. The 20000-byte room passed later plays no
    // part in sizing the dictionary, so the test may really reserve 1.5 GiB under kMemFile.
    ASSERT_TRUE(decompressor.BeginStream(&state, 3813004615u));
    Bytes streamed(data.size());
    uint64_t consumed = block.size();
    uint64_t produced = streamed.size();
    ASSERT_TRUE(decompressor.DecompressStream(state, block.data(), &consumed, streamed.data(), &produced, true));
    decompressor.EndStream(state);
    EXPECT_EQ(streamed, data);
    // The bound includes the full cap, plus an allowance for the decoder's other memory.
    EXPECT_LE(PeakBytesOf(kMemFile), peakBefore + (uint64_t(1536) << 20) + kSmallFixtureBytes);
}

// Checks fixed values, then that the minimum and maximum functions are inverses, then the LZMA
// bound against a real stream.
TEST(Compressors, MaxDecodedSizeBoundsEachCodec)
{
    EXPECT_EQ(GetMaxDecodedSize(kCompressionLz4, 0), 16u) << "LZ4 output needs input";
    EXPECT_EQ(GetMaxDecodedSize(kCompressionLz4HC, 100), 100u * 255 + 16);
    for (const uint32_t compression : {kCompressionNone, kCompressionLz4, kCompressionLzma})
        for (const uint64_t decoded : {uint64_t(0), uint64_t(1), uint64_t(70000), uint64_t(64) << 20, uint64_t(0x60000000)})
        {
            // The result must be enough, and one byte less must not be. For LZMA, 70000 gives 6: 6
            // bytes allow 8192 + 65536 = 73728, while 5 allow only 65536.
            const uint64_t stored = GetMinStoredSize(compression, decoded);
            EXPECT_GE(GetMaxDecodedSize(compression, stored), decoded) << compression << " " << decoded;
            // A result of 0 is excused, since stored - 1 would wrap around to the largest 64-bit
            // value.
            EXPECT_TRUE(stored == 0 || GetMaxDecodedSize(compression, stored - 1) < decoded) << compression << " " << decoded;
        }
    EXPECT_EQ(GetMaxDecodedSize(kCompressionLzma, 4), 0u) << "no properties, no output";
    // (115 - 5) * 8192 + 65536 = 966656, so a stored size this small cannot justify a claim of 2
    // MiB.
    EXPECT_LT(GetMaxDecodedSize(kCompressionLzma, 115), 2u << 20);
    EXPECT_EQ(GetMaxDecodedSize(kCompressionNone, 77), 77u);

    // The densest LZMA stream there is, a long run of one byte, stays inside the bound.
    const Bytes zeros(8u << 20, 0);
    const Bytes block = EncodeLzmaBlock(zeros);
    ASSERT_FALSE(block.empty());
    EXPECT_LE(zeros.size(), GetMaxDecodedSize(kCompressionLzma, block.size()));
    // A bound four times smaller would already reject this stream, so the ratio cannot be lowered
    // much.
    EXPECT_GT(zeros.size(), GetMaxDecodedSize(kCompressionLzma, block.size()) / 4) << "and the bound is not loose";
}

TEST(Compressors, CorruptLzmaNeverDecodesToTheOriginal)
{
    const Bytes data = MakeMixedBytes(20000, 4);
    Bytes corrupt = EncodeLzmaBlock(data);
    // Starts behind the 5 property bytes, so the decoder still starts and meets the damage inside
    // the stream.
    for (size_t i = 5; i < corrupt.size(); i += 7)
        corrupt[i] ^= 0x5A;
    LzmaDecompressor decompressor;
    Bytes out(data.size());
    uint64_t sourceSize = corrupt.size();
    uint64_t outSize = out.size();
    const bool decoded = decompressor.Decompress(corrupt.data(), &sourceSize, out.data(), &outSize);
    // The raw stream carries no checksum, so damage may go unnoticed by the decoder. Both a
    // failure and wrong bytes are accepted, but not the original data.
    EXPECT_TRUE(!decoded || out != data);
    Bytes badProperties = corrupt;
    // The first property byte packs three small parameters and is at most 224 in a valid block, so
    // 255 is rejected before any decoding.
    badProperties[0] = 0xFF;
    sourceSize = badProperties.size();
    outSize = out.size();
    EXPECT_FALSE(decompressor.Decompress(badProperties.data(), &sourceSize, out.data(), &outSize));
}
