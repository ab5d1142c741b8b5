#pragma once
// For the lighting tests: player settings in their slot that ask for linear colour space on a
// device that reads and writes sRGB, for as long as the object lives.
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

class ScopedLinearColorSpace
{
public:
    ScopedLinearColorSpace()
    {
        SetPlayerGraphicsQueries({[] { return true; }, [] { return true; }});
        m_Settings = CreateObject<PlayerSettings>(kMemBaseObject);
        m_Settings->Reset();
        m_Settings->m_ActiveColorSpace = 1;
        SetManagerAt(kPlayerSettingsSlot, m_Settings);
    }
    ~ScopedLinearColorSpace()
    {
        SetManagerAt(kPlayerSettingsSlot, nullptr);
        Object::DestroySingle(m_Settings);
        SetPlayerGraphicsQueries({});
    }
    ScopedLinearColorSpace(const ScopedLinearColorSpace&) = delete;
    ScopedLinearColorSpace& operator=(const ScopedLinearColorSpace&) = delete;

private:
    PlayerSettings* m_Settings = nullptr;
};
