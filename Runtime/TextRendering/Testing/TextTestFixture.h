#pragma once
// The text tests' fixture: an object model with the texture and font classes, FreeType started,
// a frame counter the tests step, a texture limit of 4096 (restored afterwards) and captured
// logs; fonts made here: a dynamic one over an installed family and a static grid font whose
// every glyph is 10 wide.
#include <gtest/gtest.h>

#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextMeshGenerator.h"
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

    TextTest()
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

    Font& MakeDynamicFont(const char* family, int32_t size)
    {
        Font* font = CreateObject<Font>(kMemFont);
        font->Reset();
        font->SetName(family);
        font->m_ConvertCase = TextRenderingPrivate::kDynamicFontConvertCase;
        font->m_FontSize = size;
        font->m_FontNames = {family};
        Texture2D* texture = CreateObject<Texture2D>(kMemFont);
        texture->Reset();
        font->m_Texture = PPtr<Texture>(texture);
        font->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *font;
    }

    // Codes 0-127, each 10 wide, its quad (0, 0, 10, -10); size 10, line spacing 10, ascent 8.
    Font& MakeGridFont()
    {
        Font* font = CreateObject<Font>(kMemFont);
        font->Reset();
        font->m_FontSize = 10;
        font->m_LineSpacing = 10;
        font->m_Ascent = 8;
        for (uint32_t code = 0; code < 128; ++code)
        {
            TextRenderingPrivate::CharacterInfo glyph;
            glyph.index = code;
            glyph.uv = Rectf(float(code) / 128.0f, 0, 1.0f / 128.0f, 1);
            glyph.vert = Rectf(0, 0, 10, -10);
            glyph.advance = 10;
            font->m_CharacterRects.push_back(glyph);
        }
        font->RebuildCharacterCache();
        return *font;
    }

    ObjectModelEnvironment m_Environment{&RegisterTextTestClasses};
    SteppedFrames m_Frames;
    LogCapture m_Log;
    int32_t m_SavedLimit = 0;
};
} // namespace texttest
