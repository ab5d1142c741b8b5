#pragma once
// The text tests' fixture: an object model with the texture and font classes, FreeType started,
// a frame counter the tests step, a texture limit of 4096 (restored afterwards) and captured
// logs; the fonts of TextTestFonts.h.
#include <gtest/gtest.h>

#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace texttest
{
class SteppedFrames final : public ITimeClocks
{
public:
    double GetFixedStepTime() const override { return 0; }
    double GetFrameClockTime() const override { return 0; }
    double GetCurTime() const override { return 0; }
    int32_t GetFrameCount() const override { return frame; }
    int32_t frame = 1;
};

inline void RegisterTextTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterTextRenderingClasses(registry);
}

class TextTest : public ::testing::Test
{
protected:
    using Font = TextRenderingPrivate::Font;

    // The registration may add classes to the text classes.
    explicit TextTest(ObjectModelEnvironment::ExtraRegistration registration = &RegisterTextTestClasses)
        : m_Environment(registration)
    {
        Font::StaticInitialize();
        SetTimeClocks(&m_Frames);
        m_SavedLimit = GetGraphicsCaps().maxTextureSize;
        GetGraphicsCaps().maxTextureSize = 4096;
    }
    ~TextTest() override
    {
        TextRenderingPrivate::ClearTextMeshGenerators();
        DestroyAllLiveObjects();
        SetTimeClocks(nullptr);
        GetGraphicsCaps().maxTextureSize = m_SavedLimit;
    }

    Font& MakeDynamicFont(const char* family, int32_t size) { return texttest::MakeDynamicFont(family, size); }
    Font& MakeGridFont() { return texttest::MakeGridFont(); }

    ObjectModelEnvironment m_Environment;
    SteppedFrames m_Frames;
    LogCapture m_Log;
    int32_t m_SavedLimit = 0;
};
} // namespace texttest
