#pragma once
// For the lighting tests: player settings in their slot that ask for a colour space (linear on a
// device that reads and writes sRGB), for as long as the object lives; the device's built-in
// vectors by name.
#include <gtest/gtest.h>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Player/Settings/PlayerSettings.h"

// The current device's built-in vector of that name, to read or write; a test failure (and vector
// 0) when there is no such built-in vector.
inline Vector4Values& BuiltinVector(const char* name)
{
    int32_t index = -1;
    EXPECT_TRUE(FindBuiltinVector(name, index)) << name;
    return GetGfxDevice().GetBuiltinValues().vectors[index < 0 ? 0 : index];
}

inline void ExpectBuiltinVector(const char* name, float x, float y, float z, float w)
{
    SCOPED_TRACE(name);
    const Vector4Values value = BuiltinVector(name);
    EXPECT_FLOAT_EQ(value.x, x);
    EXPECT_FLOAT_EQ(value.y, y);
    EXPECT_FLOAT_EQ(value.z, z);
    EXPECT_FLOAT_EQ(value.w, w);
}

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
