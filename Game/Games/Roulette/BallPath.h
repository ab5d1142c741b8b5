#pragma once
// A recorded spin: the ball's timed positions from the end of its free run until it rests in a
// pocket slot, the wheel's timed angles over the same span and the slot it ends in. Read from
// and written to the banks' little-endian layout (an optional 2, 38, 38 header with a version,
// the played range from version 3 on). Resampled once to 60 entries a second so that later
// lookups index instead of scanning. Main thread.
#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "ScriptAPI/ScriptTypes.h"

namespace Roulette
{
struct BallPathSample
{
    float time = 0;
    KolviEngine::Vector3 position;
    int32_t soundKind = 0;
    float volume = -1; // negative: no change
};

struct IndexRange
{
    int32_t start = 0;
    int32_t end = 0;
    bool operator==(const IndexRange&) const = default;
};

// Reads the banks' bytes; every read answers false instead of running past the end.
class ByteReader
{
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : m_Bytes(bytes) {}
    bool Int32(int32_t& value) { return Take(&value, sizeof value); }
    bool Float(float& value) { return Take(&value, sizeof value); }
    bool Bool(bool& value);
    bool PeekInt32(int32_t& value) const;
    // The next `size` bytes, consumed; null when fewer are left.
    const uint8_t* Block(size_t size)
    {
        if (Left() < size)
            return nullptr;
        const uint8_t* block = m_Bytes.data() + m_Position;
        m_Position += size;
        return block;
    }
    size_t Left() const { return m_Bytes.size() - m_Position; }
    size_t Position() const { return m_Position; }
    void Seek(size_t position) { m_Position = position < m_Bytes.size() ? position : m_Bytes.size(); }

private:
    bool Take(void* out, size_t size)
    {
        const uint8_t* block = Block(size);
        if (block)
            std::memcpy(out, block, size);
        return block != nullptr;
    }
    std::span<const uint8_t> m_Bytes;
    size_t m_Position = 0;
};

class ByteWriter
{
public:
    void Int32(int32_t value);
    void Float(float value);
    void Bool(bool value) { bytes.push_back(value ? 1 : 0); }
    std::vector<uint8_t> bytes;
};

class BallPath
{
public:
    static constexpr int32_t kVersion = 3;
    static constexpr float kStep = 0.016666668f;
    static constexpr float kRadiansToDegrees = 57.29578f;
    // No recording runs this long; later times are refused, which also bounds resampling.
    static constexpr float kMaxSeconds = 120;
    static constexpr size_t kSampleBytes = 24;
    static constexpr size_t kKeyBytes = 8;

    int32_t version = kVersion;
    std::array<int32_t, 3> signature{2, 38, 38};
    int32_t lastVolumeIndex = -1;
    int32_t endPocket = 0;
    std::vector<BallPathSample> samples;
    std::vector<KolviEngine::Vector2> wheelKeys; // x time, y angle in degrees
    float endWheelSpeed = 0;                    // radians per second after the last key
    bool resampled = false;
    IndexRange range;

    // False with the reason in `error` when the bytes do not hold a whole sound path; the reader
    // is then left wherever the fault was found.
    bool Read(ByteReader& reader, std::string& error);
    void Write(ByteWriter& writer) const;
    void Resample();

    // Play time t counts from the start of the played range.
    KolviEngine::Vector3 PositionAt(float t) const;
    int32_t SoundKindAt(float t) const;
    // A resampled path reports each entry's volume once, then -1 (no change).
    float VolumeAt(float t);
    KolviEngine::Vector3 VelocityAt(float t) const;
    float WheelAngleAt(float t) const;
    bool IsFinished(float t) const;
    bool IsWheelFinished(float t) const;

    float Duration() const;
    float Length() const;
    int32_t LastCommonIndex() const;
    KolviEngine::Vector3 StartPosition() const;
    float StartWheelAngle() const;

private:
    float SampleTime(int32_t index) const;
    float KeyTime(int32_t index) const;
    // The pair (i, i + 1) around path time ts; false when ts lies outside the list.
    bool FindSample(float ts, int32_t& i) const;
    bool FindKey(float tw, int32_t& i) const;
    KolviEngine::Vector3 LerpAt(float ts) const;
    float KeyAngleAt(float tw) const;
};
} // namespace Roulette
