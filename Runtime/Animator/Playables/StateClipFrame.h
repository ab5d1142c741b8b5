#pragma once
// What a state machine sets on the clips of one of its states each frame, in the block of the
// state's mixer, right after the mixer: the state's times and information once, and per clip (by
// input port) its length and the leaf parameters the state's blend tree gave it last. The clips
// read their frame from it, so a frame writes one contiguous record a state instead of visiting
// every clip playable.
#include <cstdint>

#include "Runtime/Animator/AnimatorInfo.h"

struct StateClipLeafFrame
{
    float m_Length = 0;
    float m_Speed = 1;
    float m_CycleOffset = 0;
    bool m_Mirror = false;
};

// A clip's event window: the first frame its time moved, and after.
struct ClipEventFrame
{
    // First-move states: the time has not moved yet, it moved this frame, it moved earlier.
    static constexpr int32_t kNotMoved = 0;
    static constexpr int32_t kMovedThisFrame = 1;
    static constexpr int32_t kMovedEarlier = 2;
    // Flag bit 0: the first frame the time moved; bit 1: the window moves by the loop
    // information; 128 an ordinary frame.
    static constexpr uint32_t kFirstMove = 1;
    static constexpr uint32_t kMoveByLoop = 2;
    static constexpr uint32_t kOrdinaryFrame = 128;

    uint32_t m_Flags = kOrdinaryFrame;
    int32_t m_FirstMoveState = kNotMoved;

    // A new frame: ordinary, except the first frame the time moves (bit 0).
    void Begin(bool timeMoved)
    {
        m_Flags = kOrdinaryFrame;
        if (m_FirstMoveState == kMovedThisFrame)
            m_FirstMoveState = kMovedEarlier;
        else if (m_FirstMoveState == kNotMoved && timeMoved)
        {
            m_Flags = kFirstMove;
            m_FirstMoveState = kMovedThisFrame;
        }
    }
};

struct StateClipFrame
{
    // The clip at port p plays p's length times these.
    float m_NormalizedTime = 0;
    float m_PreviousNormalizedTime = 0;
    bool m_UsesContextDefaults = true;
    // The state's clips are made together and step together, so they share one window.
    ClipEventFrame m_Events;
    AnimatorStateInfo m_StateInfo;
    int32_t m_LayerIndex = 0;
    uint32_t m_LeafCount = 0;
    // Follows the record in its block.
    StateClipLeafFrame* m_Leaves = nullptr;
};
