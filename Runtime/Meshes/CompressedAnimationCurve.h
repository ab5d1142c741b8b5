#pragma once
// The stored form of a rotation curve: key times as integer steps of 0.01 s (each the difference
// to the key before), the rotations in 32 bits each and the slopes in 6-bit floats. Stored clips
// are untrusted, so decompression checks every item count against the others and the data before
// it allocates the keys.
//
// A rotation curve's stored form: key times as deltas of truncated hundredths from min(0, first
// time) (PackKeyTimes, UnpackKeyTimes), rotations in 32 bits, slopes in 6-bit floats of the clips'
// quantiser (the in slopes only when every key's out slope equals its in slope, a NaN differing
// from itself: else in and out), wrap modes and the path. Decompression checks the values against
// their bytes before allocating keys and refuses counts that do not fit (false, the curve
// unchanged).
#include <cstdint>
#include <string>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Meshes/PackedBitVector.h"

// Key times are stored in hundredths of a second.
inline constexpr float kKeyTimeSteps = 100.0f;
// Bits a stored slope component takes.
inline constexpr int32_t kCompressedSlopeBits = 6;

// Each key's time from the smaller of 0 and the first key time, truncated to hundredths, as the
// difference to the key before. A negative first time is not stored: the keys come back shifted.
void PackKeyTimes(PackedBitVector& vector, const AnimationCurveQuat& curve);
// Sets the times of keyCount keys from the running sum of the deltas; false, changing nothing,
// when the vector does not hold exactly keyCount readable items.
bool UnpackKeyTimes(const PackedBitVector& vector, KeyframeTpl<Quaternionf>* keys, uint32_t keyCount);

struct CompressedAnimationCurve
{
    std::string m_Path;
    PackedBitVector m_Times;
    PackedBitVector m_Values;
    PackedBitVector m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    // The path is the animated object's, which the clip keeps beside its curve. Only the in slopes
    // are kept when every key's out slope equals its in slope; otherwise both sets. Slopes take
    // the clips' quantiser, so a curve without keys keeps 0 slopes of range -infinity.
    void CompressQuaternionCurve(const std::string& path, const AnimationCurveQuat& curve);
    // Replaces the curve's keys and wrap modes (the clip takes the path from m_Path). False, leaving the curve as it was, when the item
    // counts do not fit together (values one a key, slopes four or eight floats a key) or the data
    // are short.
    bool DecompressQuaternionCurve(AnimationCurveQuat& curve) const;

    // The stored form (PackedBitVectorTransfer.h): path, times, rotations, slopes, wrap modes.
    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
