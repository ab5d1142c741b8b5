#pragma once
// The three descriptions the engine's animator fills for scripts: a state, a clip and a
// transition, laid out as the engine writes them. Names are compared as the engine's hashes of
// them (Animator::StringToHash).
//
// The animator's descriptions as the engine fills them: AnimatorStateInfo (36 bytes; IsName
// compares the name's hash with the full path, the short name, then the path), AnimatorClipInfo (8
// bytes) and AnimatorTransitionInfo (24 bytes; IsName takes the name or the full path, never the
// user name; entry and exit are bits 1 and 2 of the type). Animator.cpp: Animator (declared in
// ScriptTypes.h: parameters and triggers by name, StringToHash, Play by hash or name with layer -1
// and time negative infinity when left out, the controller) and the registrations.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

// One state (36 bytes).
struct AnimatorStateInfo
{
    KV_VALUE_TYPE(AnimatorStateInfo)

    // The full path is compared first, then the short name, then the path.
    bool IsName(sr::String* name) const;
    bool IsTag(sr::String* tag) const;
    int32_t get_fullPathHash() const { return m_FullPath; }
    [[deprecated("Use AnimatorStateInfo.fullPathHash instead.")]] int32_t get_nameHash() const { return m_Path; }
    int32_t get_shortNameHash() const { return m_Name; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    float get_length() const { return m_Length; }
    float get_speed() const { return m_Speed; }
    float get_speedMultiplier() const { return m_SpeedMultiplier; }
    int32_t get_tagHash() const { return m_Tag; }
    bool get_loop() const { return m_Loop != 0; }

    int32_t m_Name = 0;     // hash of the short name
    int32_t m_Path = 0;     // hash of the path
    int32_t m_FullPath = 0; // hash of the full path
    float m_NormalizedTime = 0;
    float m_Length = 0;
    float m_Speed = 0;
    float m_SpeedMultiplier = 0;
    int32_t m_Tag = 0;  // hash of the tag
    int32_t m_Loop = 0; // non-zero when the state loops
};

// One clip playing in a state (8 bytes).
struct AnimatorClipInfo
{
    KV_VALUE_TYPE(AnimatorClipInfo)

    int32_t m_ClipInstanceID = 0;
    float m_Weight = 0;
};

// One transition between states (24 bytes; the any-state flag is one byte in a 32-bit slot).
struct AnimatorTransitionInfo
{
    KV_VALUE_TYPE(AnimatorTransitionInfo)

    static constexpr int32_t kEntryBit = 1 << 1;
    static constexpr int32_t kExitBit = 1 << 2;

    // The name is compared first, then the full path; the user name never.
    bool IsName(sr::String* name) const;
    bool IsUserName(sr::String* name) const;
    int32_t get_fullPathHash() const { return m_FullPath; }
    int32_t get_nameHash() const { return m_Name; }
    int32_t get_userNameHash() const { return m_UserName; }
    float get_normalizedTime() const { return m_NormalizedTime; }
    bool get_anyState() const { return m_AnyState; }
    bool get_entry() const { return (m_TransitionType & kEntryBit) != 0; }
    bool get_exit() const { return (m_TransitionType & kExitBit) != 0; }

    int32_t m_FullPath = 0;
    int32_t m_UserName = 0;
    int32_t m_Name = 0;
    float m_NormalizedTime = 0;
    bool m_AnyState = false;
    int32_t m_TransitionType = 0;
};

} // namespace KolviEngine
