/*
 * Computes the two halves of a 128-bit hash from a byte range, taking them as seeds on entry and
 * overwriting them on exit. Both entry points load words by copying, so input may be unaligned,
 * and both fold the length into the state, so trailing zero bytes count. Neither checks the length
 * against the limit between the paths; that choice is left to the caller.
 */
#include "Runtime/Core/Hashing/SpookyHash.h"

#include <cstring>

// SpookyHash version 2 (Bob Jenkins, public domain), written from its published description:
// inputs shorter than two blocks take the four-word short path, longer ones run whole 96-byte
// blocks through the twelve-word mix and finish with the zero-padded last block.
namespace
{
constexpr size_t kWordCount = 12;
constexpr size_t kBlockSize = kWordCount * 8;
// Ties the limit in the header to the block size here: 2 * 96 = 192 bytes.
static_assert(kSpookyShortLimit == 2 * kBlockSize);
constexpr uint64_t kSpookyConstant = 0xdeadbeefdeadbeefull;

// k has to lie between 1 and 63, as a shift by 64 is undefined; the rotation tables below keep to
// this.
inline uint64_t Rotate(uint64_t x, int k)
{
    return (x << k) | (x >> (64 - k));
}

// The index counts 8-byte words, so index 2 reads bytes 16 to 23.
inline uint64_t Word(const unsigned char* bytes, size_t index)
{
    uint64_t value;
    std::memcpy(&value, bytes + index * 8, sizeof(value));
    return value;
}

inline uint64_t ByteAt(const unsigned char* bytes, size_t index, int shift)
{
    return uint64_t(bytes[index]) << shift;
}

// The index counts 4-byte words here, and the result is widened with zeros.
inline uint64_t Word32(const unsigned char* bytes, size_t index)
{
    uint32_t value;
    std::memcpy(&value, bytes + index * 4, sizeof(value));
    return value;
}

// The mixes below are written as loops over constant rotation tables; they are fully unrolled
// so the state stays in registers.
void ShortMix(uint64_t (&h)[4])
{
    static constexpr int kRotations[12] = {50, 52, 30, 41, 54, 48, 38, 37, 62, 34, 5, 36};
#pragma GCC unroll 12
    for (int step = 0; step < 12; ++step)
    {
        uint64_t& x = h[(step + 2) % 4];
        x = Rotate(x, kRotations[step]);
        x += h[(step + 3) % 4];
        h[step % 4] ^= x;
    }
}

// Final mix of the short path. Step 0 folds h[2] into h[3], rotates h[2] by 15 and adds it to
// h[3]; the next step moves on by one word, with h[3] as the source.
void ShortEnd(uint64_t (&h)[4])
{
    static constexpr int kRotations[11] = {15, 52, 26, 51, 28, 9, 47, 54, 32, 25, 63};
#pragma GCC unroll 11
    for (int step = 0; step < 11; ++step)
    {
        uint64_t& target = h[(step + 3) % 4];
        uint64_t& source = h[(step + 2) % 4];
        target ^= source;
        source = Rotate(source, kRotations[step]);
        target += source;
    }
}

// Feeds one 96-byte block into the state, one word per step. For i = 0, word 0 is added to s[0],
// s[10] goes into s[2], s[0] into s[11], then s[0] is rotated by 11 and s[1] is added to s[11].
// Reads exactly 96 bytes.
void Mix(const unsigned char* block, uint64_t (&s)[kWordCount])
{
    static constexpr int kRotations[kWordCount] = {11, 32, 43, 31, 17, 28, 39, 57, 55, 54, 22, 46};
#pragma GCC unroll 12
    for (size_t i = 0; i < kWordCount; ++i)
    {
        s[i] += Word(block, i);
        s[(i + 2) % kWordCount] ^= s[(i + 10) % kWordCount];
        s[(i + 11) % kWordCount] ^= s[i];
        s[i] = Rotate(s[i], kRotations[i]);
        s[(i + 11) % kWordCount] += s[(i + 1) % kWordCount];
    }
}

// Mixes the state without taking input. For i = 0, h[1] is added to h[11], h[11] goes into h[2],
// and h[1] is rotated by 44.
void EndPartial(uint64_t (&h)[kWordCount])
{
    static constexpr int kRotations[kWordCount] = {44, 15, 34, 21, 38, 33, 10, 13, 38, 53, 42, 54};
#pragma GCC unroll 12
    for (size_t i = 0; i < kWordCount; ++i)
    {
        h[(i + 11) % kWordCount] += h[(i + 1) % kWordCount];
        h[(i + 2) % kWordCount] ^= h[(i + 11) % kWordCount];
        h[(i + 1) % kWordCount] = Rotate(h[(i + 1) % kWordCount], kRotations[i]);
    }
}

} // namespace

void SpookyHashShort(const unsigned char* bytes, size_t length, uint64_t& hash1, uint64_t& hash2)
{
    size_t remainder = length % 32;
    uint64_t h[4] = {hash1, hash2, kSpookyConstant, kSpookyConstant};
    // References into the array, so the mixing functions and the named words work on the same
    // state.
    uint64_t& a = h[0];
    uint64_t& b = h[1];
    uint64_t& c = h[2];
    uint64_t& d = h[3];

    // Takes whole 32-byte groups, then at most one 16-byte half. For 50 bytes, one group leaves
    // 18, the half takes 16, and 2 bytes go on to the switch.
    if (length > 15)
    {
        const unsigned char* end = bytes + (length / 32) * 32;
        for (; bytes < end; bytes += 32)
        {
            c += Word(bytes, 0);
            d += Word(bytes, 1);
            ShortMix(h);
            // The second half of the group enters after the mix, and is stirred by the next mix or
            // by ShortEnd.
            a += Word(bytes, 2);
            b += Word(bytes, 3);
        }
        if (remainder >= 16)
        {
            c += Word(bytes, 0);
            d += Word(bytes, 1);
            ShortMix(h);
            bytes += 16;
            remainder -= 16;
        }
    }

    // The last 0 to 15 bytes, and the length in the top byte of d.
    d += uint64_t(length) << 56;
    // Cases fall through from the highest leftover byte down to a whole word that is read at once.
    // With 13 bytes, byte 12 goes into d at bit 32, then bytes 8 to 11 fill the bits below it and
    // bytes 0 to 7 go into c.
    switch (remainder)
    {
    case 15:
        d += ByteAt(bytes, 14, 48);
        [[fallthrough]];
    case 14:
        d += ByteAt(bytes, 13, 40);
        [[fallthrough]];
    case 13:
        d += ByteAt(bytes, 12, 32);
        [[fallthrough]];
    case 12:
        d += Word32(bytes, 2);
        c += Word(bytes, 0);
        break;
    case 11:
        d += ByteAt(bytes, 10, 16);
        [[fallthrough]];
    case 10:
        d += ByteAt(bytes, 9, 8);
        [[fallthrough]];
    case 9:
        d += ByteAt(bytes, 8, 0);
        [[fallthrough]];
    case 8:
        c += Word(bytes, 0);
        break;
    case 7:
        c += ByteAt(bytes, 6, 48);
        [[fallthrough]];
    case 6:
        c += ByteAt(bytes, 5, 40);
        [[fallthrough]];
    case 5:
        c += ByteAt(bytes, 4, 32);
        [[fallthrough]];
    case 4:
        c += Word32(bytes, 0);
        break;
    case 3:
        c += ByteAt(bytes, 2, 16);
        [[fallthrough]];
    case 2:
        c += ByteAt(bytes, 1, 8);
        [[fallthrough]];
    case 1:
        c += ByteAt(bytes, 0, 0);
        break;
    // Nothing is left over, as with lengths 0, 16 or 32; the constant takes the place of the
    // missing bytes.
    default:
        c += kSpookyConstant;
        d += kSpookyConstant;
        break;
    }
    ShortEnd(h);
    hash1 = a;
    hash2 = b;
}

void SpookyHashLong(const unsigned char* bytes, size_t length, uint64_t& hash1, uint64_t& hash2)
{
    uint64_t h[kWordCount];
    // The two seeds and the constant fill the twelve words four times over, so h[0], h[3], h[6]
    // and h[9] all start as the first seed.
    for (size_t i = 0; i < kWordCount; i += 3)
    {
        h[i] = hash1;
        h[i + 1] = hash2;
        h[i + 2] = kSpookyConstant;
    }

    const size_t wholeBlocks = length / kBlockSize;
    for (size_t block = 0; block < wholeBlocks; ++block)
        Mix(bytes + block * kBlockSize, h);

    // The last partial block, zero-padded, with its own length in its last byte.
    const size_t remainder = length - wholeBlocks * kBlockSize;
    // The rest is at most 95 bytes, so the last byte is free for its length. An input of 400 bytes
    // leaves 16 after four blocks; one of 192 leaves none, and the block holds zeros alone.
    unsigned char last[kBlockSize] = {};
    std::memcpy(last, bytes + wholeBlocks * kBlockSize, remainder);
    last[kBlockSize - 1] = static_cast<unsigned char>(remainder);

    // The last block is simply added to the state rather than run through Mix.
    for (size_t i = 0; i < kWordCount; ++i)
        h[i] += Word(last, i);
    // Three passes, so that the words added last reach the two that are returned.
    EndPartial(h);
    EndPartial(h);
    EndPartial(h);
    hash1 = h[0];
    hash2 = h[1];
}
