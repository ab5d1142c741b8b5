#pragma once
// The animator's descriptions of a playing state and of a clip playing in it, as scripts and
// animation events receive them.
#include <cstdint>

struct AnimatorStateInfo
{
    int32_t m_Name = 0;     // hash of the short name
    int32_t m_Path = 0;     // hash of the path
    int32_t m_FullPath = 0; // hash of the full path
    float m_NormalizedTime = 0;
    float m_Length = 0;
    float m_Speed = 0;
    float m_SpeedMultiplier = 0;
    int32_t m_Tag = 0;
    int32_t m_Loop = 0;
};

struct AnimatorClipInfo
{
    int32_t m_ClipInstanceID = 0; // 0 when the clip does not resolve
    float m_Weight = 0;
};

struct AnimatorTransitionInfo
{
    int32_t m_FullPath = 0; // hash of the transition's full path
    int32_t m_UserName = 0;
    int32_t m_Name = 0;
    float m_NormalizedTime = 0;
    bool m_AnyState = false;
    int32_t m_TransitionType = 0; // bit 1 entry, bit 2 exit
};
