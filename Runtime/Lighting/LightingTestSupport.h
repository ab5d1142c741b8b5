#pragma once
// For the lighting tests: player settings in their slot that ask for a colour space (linear on a
// device that reads and writes sRGB), for as long as the object lives.
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

class ScopedActiveColorSpace
{
public:
    // 0 gamma, 1 linear.
    explicit ScopedActiveColorSpace(int32_t colorSpace)
    {
        SetPlayerGraphicsQueries({[] { return true; }, [] { return true; }});
        m_Settings = CreateObject<PlayerSettings>(kMemBaseObject);
        m_Settings->Reset();
        m_Settings->m_ActiveColorSpace = colorSpace;
        SetManagerAt(kPlayerSettingsSlot, m_Settings);
    }
    ~ScopedActiveColorSpace()
    {
        SetManagerAt(kPlayerSettingsSlot, nullptr);
        Object::DestroySingle(m_Settings);
        SetPlayerGraphicsQueries({});
    }
    ScopedActiveColorSpace(const ScopedActiveColorSpace&) = delete;
    ScopedActiveColorSpace& operator=(const ScopedActiveColorSpace&) = delete;

private:
    PlayerSettings* m_Settings = nullptr;
};

class ScopedLinearColorSpace : public ScopedActiveColorSpace
{
public:
    ScopedLinearColorSpace() : ScopedActiveColorSpace(1) {}
};
