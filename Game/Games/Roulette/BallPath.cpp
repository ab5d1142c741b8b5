/*
 * Decodes a recorded spin from bytes, encodes it again and answers where ball and wheel are at a
 * play time. The timed lookups add the start time of the played range to the play time, find the
 * two neighbouring entries around the result and blend or read them. Samples and wheel keys carry
 * their own times but share one index range. A successful Read leaves that range inside both
 * lists, which the direct indexing by its ends relies on. Resample may follow, after which lookups
 * compute an index instead of scanning.
 */
#include "Game/Games/Roulette/BallPath.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ScriptAPI/Math/Mathf.h"

namespace Roulette
{
using KolviEngine::Mathf;
using KolviEngine::Vector2;
using KolviEngine::Vector3;

bool ByteReader::Bool(bool& value)
{
    uint8_t byte = 0;
    if (!Take(&byte, 1))
        return false;
    // Any non-zero byte counts as true.
    value = byte != 0;
    return true;
}

// Leaves the position alone, so Read can test for a header value before consuming it.
bool ByteReader::PeekInt32(int32_t& value) const
{
    if (Left() < sizeof value)
        return false;
    std::memcpy(&value, m_Bytes.data() + m_Position, sizeof value);
    return true;
}

void ByteWriter::Int32(int32_t value)
{
    // The bytes go out in the machine's own order, which matches the banks' layout on a
    // little-endian platform.
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

void ByteWriter::Float(float value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof value);
}

namespace
{
// With times held to 0 to 120 s, Resample makes about 7,200 entries a list at most.
bool IsTime(float t) { return std::isfinite(t) && t >= 0 && t <= BallPath::kMaxSeconds; }
} // namespace

bool BallPath::Read(ByteReader& reader, std::string& error)
{
    // The header is optional: on the first mismatch the reader returns here and the same bytes are
    // read as the body, with readVersion still -1.
    const size_t start = reader.Position();
    int32_t readVersion = -1;
    bool headed = true;
    for (const int32_t expected : signature)
    {
        int32_t value = 0;
        if (!reader.PeekInt32(value) || value != expected)
        {
            headed = false;
            break;
        }
        reader.Int32(value);
    }
    if (!headed)
        reader.Seek(start);
    else if (!reader.Int32(readVersion))
        return error = "cut in the header", false;
    // Only a header with exactly this version is followed by a stored range.
    if (readVersion == kVersion && !(reader.Int32(range.start) && reader.Int32(range.end)))
        return error = "cut in the range", false;

    int32_t count = 0;
    if (!reader.Bool(resampled) || !reader.Int32(endPocket) || !reader.Int32(count))
        return error = "cut before the samples", false;
    // A count is never trusted beyond the bytes that could hold it.
    if (count < 0 || size_t(count) > reader.Left() / kSampleBytes)
        return error = "sample count " + std::to_string(count) + " beyond the bytes left", false;
    std::vector<BallPathSample> readSamples(static_cast<size_t>(count));
    // The count check above ensures that the block is not null. It divides the bytes left instead
    // of multiplying the count, so it can't overflow: 50 bytes left allow 50 / 24 = 2 samples.
    const uint8_t* block = reader.Block(readSamples.size() * kSampleBytes);
    for (BallPathSample& s : readSamples)
    {
        // Copied field by field because the block may start at any address, and the offsets fix
        // the stored layout whatever the struct's own is.
        std::memcpy(&s.time, block, 4);
        std::memcpy(&s.position.x, block + 4, 4);
        std::memcpy(&s.position.y, block + 8, 4);
        std::memcpy(&s.position.z, block + 12, 4);
        std::memcpy(&s.soundKind, block + 16, 4);
        std::memcpy(&s.volume, block + 20, 4);
        block += kSampleBytes;
        if (!IsTime(s.time))
            return error = "a sample time out of range", false;
    }
    if (!reader.Int32(count))
        return error = "cut before the wheel keys", false;
    if (count < 0 || size_t(count) > reader.Left() / kKeyBytes)
        return error = "wheel key count " + std::to_string(count) + " beyond the bytes left", false;
    std::vector<Vector2> readKeys(static_cast<size_t>(count));
    block = reader.Block(readKeys.size() * kKeyBytes);
    for (Vector2& key : readKeys)
    {
        std::memcpy(&key.x, block, 4);
        std::memcpy(&key.y, block + 4, 4);
        block += kKeyBytes;
        if (!IsTime(key.x) || !std::isfinite(key.y))
            return error = "a wheel key out of range", false;
    }
    if (!reader.Float(endWheelSpeed) || !std::isfinite(endWheelSpeed))
        return error = "cut at the end speed", false;
    if (endPocket < 0 || endPocket > 37)
        return error = "end pocket " + std::to_string(endPocket) + " off the wheel", false;

    // The lists are replaced only here, after the last check, so a failed read keeps the old ones.
    samples = std::move(readSamples);
    wheelKeys = std::move(readKeys);
    if (readVersion != kVersion)
        range = {0, LastCommonIndex()};
    // A stored range indexes both lists: keep it inside them.
    const int32_t last = std::max(0, LastCommonIndex());
    // With 20 samples and 15 keys the last common index is 14, so a stored range of 3 to 19
    // becomes 3 to 14. If either list is empty the range is 0 to 0.
    range.start = std::clamp(range.start, 0, last);
    range.end = std::clamp(range.end, range.start, last);
    lastVolumeIndex = -1;
    return true;
}

// Must keep the order and sizes that Read expects. The header and range are written even for a
// path that was read without them.
void BallPath::Write(ByteWriter& writer) const
{
    for (const int32_t value : signature)
        writer.Int32(value);
    writer.Int32(kVersion);
    writer.Int32(range.start);
    writer.Int32(range.end);
    writer.Bool(resampled);
    writer.Int32(endPocket);
    writer.Int32(int32_t(samples.size()));
    for (const BallPathSample& s : samples)
    {
        writer.Float(s.time);
        writer.Float(s.position.x);
        writer.Float(s.position.y);
        writer.Float(s.position.z);
        writer.Int32(s.soundKind);
        writer.Float(s.volume);
    }
    writer.Int32(int32_t(wheelKeys.size()));
    for (const Vector2& key : wheelKeys)
    {
        writer.Float(key.x);
        writer.Float(key.y);
    }
    writer.Float(endWheelSpeed);
}

float BallPath::SampleTime(int32_t index) const
{
    // A missing index gives time 0, so callers can pass -1 for an empty list.
    return index >= 0 && size_t(index) < samples.size() ? samples[size_t(index)].time : 0.0f;
}

float BallPath::KeyTime(int32_t index) const
{
    return index >= 0 && size_t(index) < wheelKeys.size() ? wheelKeys[size_t(index)].x : 0.0f;
}

// Each pair covers its first time but not its second, so two samples with equal times form an
// empty pair that the scan skips. i is meaningful only when the answer is true.
bool BallPath::FindSample(float ts, int32_t& i) const
{
    const int32_t count = int32_t(samples.size());
    if (resampled)
    {
        // Infinity and NaN have no integer value, so they are refused before the conversion.
        if (!std::isfinite(ts))
            return false;
        // Resampled entries lie 1/60 s apart: 0.51 s gives 30.6, hence the pair 30 and 31.
        i = Mathf::FloorToInt(ts * 60);
        return i >= 0 && i < count - 1;
    }
    for (i = 1; i < count; ++i)
        if (samples[size_t(i - 1)].time <= ts && ts < samples[size_t(i)].time)
        {
            --i;
            return true;
        }
    return false;
}

bool BallPath::FindKey(float tw, int32_t& i) const
{
    const int32_t count = int32_t(wheelKeys.size());
    if (resampled)
    {
        if (!std::isfinite(tw))
            return false;
        i = Mathf::FloorToInt(tw * 60);
        return i >= 0 && i < count - 1;
    }
    for (i = 1; i < count; ++i)
        if (wheelKeys[size_t(i - 1)].x <= tw && tw < wheelKeys[size_t(i)].x)
        {
            --i;
            return true;
        }
    return false;
}

namespace
{
// Pairs with equal or falling times give 0, which selects the first entry and avoids a division by
// zero.
float Fraction(float t, float from, float to) { return to > from ? Mathf::Clamp01((t - from) / (to - from)) : 0.0f; }
} // namespace

Vector3 BallPath::LerpAt(float ts) const
{
    int32_t i = 0;
    // Outside the list the ball stays at the nearer end: the first position up to the first time,
    // otherwise the last.
    if (!FindSample(ts, i))
        return samples.empty() ? Vector3() : samples[ts <= samples.front().time ? 0 : samples.size() - 1].position;
    const BallPathSample& a = samples[size_t(i)];
    const BallPathSample& b = samples[size_t(i) + 1];
    return Vector3::Lerp(a.position, b.position, Fraction(ts, a.time, b.time));
}

Vector3 BallPath::PositionAt(float t) const
{
    if (samples.empty())
        return Vector3();
    const float ts = t + SampleTime(range.start);
    // Past the played range the ball rests at the range's last sample, even if the recording goes
    // on.
    if (ts >= SampleTime(range.end))
        return samples[size_t(range.end)].position;
    return LerpAt(ts);
}

int32_t BallPath::SoundKindAt(float t) const
{
    const float ts = t + SampleTime(range.start);
    int32_t i = 0;
    if (samples.empty() || ts >= SampleTime(range.end) || !FindSample(ts, i))
        return 0;
    // In a recording the later sample of a pair holds the sound for the stretch before it.
    // Resample has already copied that value into the entry itself, so there i is right and i + 1
    // would be one step early.
    return samples[size_t(resampled ? i : i + 1)].soundKind;
}

float BallPath::VolumeAt(float t)
{
    const float ts = t + SampleTime(range.start);
    int32_t i = 0;
    if (samples.empty() || ts >= SampleTime(range.end) || !FindSample(ts, i))
        return 0;
    if (!resampled)
        return samples[size_t(i) + 1].volume;
    // A second call within the same 1/60 s entry answers "no change". This memory is why the
    // method isn't const, and two callers would take volumes from each other.
    if (i == lastVolumeIndex)
        return -1;
    lastVolumeIndex = i;
    return samples[size_t(i)].volume;
}

Vector3 BallPath::VelocityAt(float t) const
{
    const float ts = t + SampleTime(range.start);
    int32_t i = 0;
    if (samples.empty() || ts >= SampleTime(range.end) || !FindSample(ts, i))
        return Vector3();
    const BallPathSample& a = samples[size_t(i)];
    const BallPathSample& b = samples[size_t(i) + 1];
    // Guards the division below. Normally a move of 0.5 in 0.25 s gives a speed of 2.
    if (Mathf::Approximately(a.time, b.time))
        return Vector3();
    return (b.position - a.position) * (1.0f / (b.time - a.time));
}

float BallPath::KeyAngleAt(float tw) const
{
    int32_t i = 0;
    if (!FindKey(tw, i))
        return wheelKeys.empty() ? 0.0f : wheelKeys[tw <= wheelKeys.front().x ? 0 : wheelKeys.size() - 1].y;
    const Vector2& a = wheelKeys[size_t(i)];
    const Vector2& b = wheelKeys[size_t(i) + 1];
    // The angle wraps at 360: a later, smaller angle has turned past it.
    const float to = a.y > b.y ? b.y + 360 : b.y;
    // From 350 to 10 degrees, the target becomes 370 and the halfway angle 360. The result isn't
    // wrapped back below 360.
    return a.y + (to - a.y) * Fraction(tw, a.x, b.x);
}

float BallPath::WheelAngleAt(float t) const
{
    if (wheelKeys.empty())
        return 0;
    const float tw = t + KeyTime(range.start);
    const float endTime = KeyTime(range.end);
    if (tw < endTime)
        return KeyAngleAt(tw);
    // After the range the wheel turns on at constant speed: 1 radian per second adds about 114.6
    // degrees in 2 s.
    return wheelKeys[size_t(range.end)].y + endWheelSpeed * kRadiansToDegrees * (tw - endTime);
}

bool BallPath::IsFinished(float t) const { return t + SampleTime(range.start) >= SampleTime(range.end); }

bool BallPath::IsWheelFinished(float t) const
{
    // Measured to the last key of the whole list, not to the key at range.end where WheelAngleAt
    // starts to extrapolate.
    return t + KeyTime(range.start) >= KeyTime(int32_t(wheelKeys.size()) - 1);
}

float BallPath::Duration() const
{
    // The later of the two lists counts at both ends: ends of 6 and 6.5 s with starts of 1 s give
    // 5.5 s.
    const float end = std::max(SampleTime(range.end), KeyTime(range.end));
    const float start = std::max(SampleTime(range.start), KeyTime(range.start));
    return std::max(0.0f, end - start);
}

float BallPath::Length() const
{
    return std::max(SampleTime(int32_t(samples.size()) - 1), KeyTime(int32_t(wheelKeys.size()) - 1));
}

// Gives -1 when either list is empty.
int32_t BallPath::LastCommonIndex() const { return int32_t(std::min(samples.size(), wheelKeys.size())) - 1; }

Vector3 BallPath::StartPosition() const
{
    return samples.empty() ? Vector3() : samples[size_t(range.start)].position;
}

float BallPath::StartWheelAngle() const { return wheelKeys.empty() ? 0.0f : wheelKeys[size_t(range.start)].y; }

void BallPath::Resample()
{
    // A second pass would take its sounds from i + 1 again and shift them by an entry.
    if (resampled)
        return;
    // Taken before the lists are replaced, because the range is rescaled from the old index span
    // to the new one.
    const int32_t oldLast = LastCommonIndex();
    // The new lists hold the whole recording at path time, independent of the played range
    // (looking up through the range would shift every entry by the range's start time).
    if (!samples.empty())
    {
        // Built aside, since FindSample and LerpAt still read the old samples while it fills.
        std::vector<BallPathSample> next;
        const float last = samples.back().time;
        for (float t = 0; t <= last; t += kStep)
        {
            int32_t i = 0;
            const bool found = FindSample(t, i);
            next.push_back({t, LerpAt(t), found ? samples[size_t(i) + 1].soundKind : 0, found ? samples[size_t(i) + 1].volume : 0.0f});
        }
        samples = std::move(next);
    }
    if (!wheelKeys.empty())
    {
        std::vector<Vector2> next;
        const float last = wheelKeys.back().x;
        for (float t = 0; t <= last; t += kStep)
            next.emplace_back(t, KeyAngleAt(t));
        wheelKeys = std::move(next);
    }
    const int32_t newLast = LastCommonIndex();
    const auto rescale = [&](int32_t index) {
        if (oldLast <= 0 || newLast <= 0)
            return 0;
        return std::clamp(Mathf::RoundToInt(float(index) * float(newLast) / float(oldLast)), 0, newLast);
    };
    // With a last index of 4 before and 60 now, index 2 becomes 2 * 60 / 4 = 30.
    range = {rescale(range.start), rescale(range.end)};
    // Set only after both lists are rebuilt: earlier, the lookups above would index the unevenly
    // timed recording as if it had 60 entries a second.
    resampled = true;
    lastVolumeIndex = -1;
}
} // namespace Roulette
