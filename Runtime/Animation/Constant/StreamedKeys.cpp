/*
 * Steps through a key stream frame by frame: NextFrame checks a whole frame before it moves onto
 * it, and GetKey then decodes single keys of that frame from the raw words.
 */
#include "Runtime/Animation/Constant/StreamedKeys.h"

#include <bit>

namespace pelvaro::animation
{
bool StreamedKeyWalker::NextFrame()
{
    m_KeyCount = 0;
    if (m_Damaged || m_Next >= m_WordCount)
        return false;
    const size_t left = m_WordCount - m_Next;
    const uint32_t keyCount = left >= kStreamedFrameHeaderWords ? m_Words[m_Next + 1] : 0;
    // Dividing avoids a product that a huge stored count could overflow: with 12 words left, (12 -
    // 2) / 5 admits 2 keys. A cut header gave a count of 0, so the subtraction is not reached with
    // fewer than 2 words.
    if (keyCount == 0 || (left - kStreamedFrameHeaderWords) / kStreamedKeyWords < keyCount)
    {
        m_Damaged = true;
        return false;
    }
    const size_t keys = m_Next + kStreamedFrameHeaderWords;
    for (uint32_t k = 0; k < keyCount; ++k)
        if (m_Words[keys + k * kStreamedKeyWords] >= m_CurveCount)
        {
            m_Damaged = true;
            return false;
        }
    m_FrameTime = std::bit_cast<float>(m_Words[m_Next]);
    m_KeyCount = keyCount;
    m_Keys = keys;
    m_Next = keys + size_t(keyCount) * kStreamedKeyWords;
    return true;
}

StreamedKey StreamedKeyWalker::GetKey(uint32_t index) const
{
    StreamedKey key;
    // Before the first frame and after the last the count is 0, so any index gives a default key.
    if (index >= m_KeyCount)
        return key;
    const uint32_t* word = m_Words + m_Keys + size_t(index) * kStreamedKeyWords;
    key.m_CurveIndex = word[0];
    for (int i = 0; i < 4; ++i)
        key.m_Coefficients[i] = std::bit_cast<float>(word[1 + i]);
    return key;
}
} // namespace pelvaro::animation
