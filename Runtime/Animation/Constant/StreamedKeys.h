#pragma once
// The layout of a streamed clip's key stream: frames in ascending time, each a time (float), a
// key count (at least 1) and that many 20-byte keys: the curve index (below the clip's streamed
// curve count) and the cubic's a, b, c, d, so the curve's value x seconds after the frame is
// ((a x + b) x + c) x + d until its next key. The stream ends with a frame later than any
// sampled time (positive infinity).
//
// The walker reads frame after frame from the words and stops at the end of the data, at a
// frame cut short, at a frame without keys or at a key naming a curve the clip does not have:
// stored words are never trusted beyond themselves.
#include <cstddef>
#include <cstdint>

#include "Runtime/Animation/Constant/Clip.h"

namespace pelvaro::animation
{
inline constexpr size_t kStreamedFrameHeaderWords = 2;
inline constexpr size_t kStreamedKeyWords = 5;

struct StreamedKey
{
    uint32_t m_CurveIndex = 0;
    float m_Coefficients[4] = {}; // a, b, c, d
};

class StreamedKeyWalker
{
public:
    StreamedKeyWalker(const uint32_t* words, size_t wordCount, uint32_t curveCount)
        : m_Words(words), m_WordCount(words ? wordCount : 0), m_CurveCount(curveCount)
    {
    }
    explicit StreamedKeyWalker(const StreamedClip& clip)
        : StreamedKeyWalker(clip.data.Get(), clip.m_DataSize, clip.curveCount)
    {
    }
    // Resumes a walk at the frame that starts at that word (one a walk reached before), taking
    // only keys of the curves below curveCount.
    StreamedKeyWalker(const StreamedClip& clip, size_t startWord, uint32_t curveCount)
        : StreamedKeyWalker(clip.data.Get(), clip.m_DataSize, curveCount)
    {
        m_Next = startWord;
    }

    // Moves onto the next frame; false (and the walk over) when none is whole and sound.
    bool NextFrame();
    float GetFrameTime() const { return m_FrameTime; }
    uint32_t GetKeyCount() const { return m_KeyCount; }
    StreamedKey GetKey(uint32_t index) const;
    // The word where the next frame starts.
    size_t GetPosition() const { return m_Next; }
    // Whether the walk stopped at damage rather than at the end of the words.
    bool IsDamaged() const { return m_Damaged; }

private:
    const uint32_t* m_Words;
    size_t m_WordCount;
    uint32_t m_CurveCount;
    size_t m_Next = 0;
    size_t m_Keys = 0;
    float m_FrameTime = 0;
    uint32_t m_KeyCount = 0;
    bool m_Damaged = false;
};
} // namespace pelvaro::animation
