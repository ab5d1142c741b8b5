// The small rendering and settings wrappers: what each adds to its internal calls.
#include <gtest/gtest.h>

#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/Rendering/RenderingWrappers.h"
#include "ScriptAPI/Rendering/Settings.h"

namespace {

using namespace KolviEngine;

std::vector<float> g_WrapperLine;
std::vector<int32_t> g_WrapperResolution;

void RecordWrapperLine(Vector3* from, Vector3* to)
{
    g_WrapperLine = {from->x, from->y, from->z, to->x, to->y, to->z};
}
void RecordWrapperResolution(int32_t width, int32_t height, bool fullScreen, int32_t refreshRate)
{
    g_WrapperResolution = {width, height, fullScreen, refreshRate};
}
Resolution WrapperResolution()
{
    return {640, 480, 60};
}

class RenderingWrappersTest : public ScriptApiTesting::EngineTest
{
protected:
    RenderingWrappersTest()
    {
        // Recorders in place of the engine sides, before their slots resolve.
        static const bool recorders = [] {
            sr::RegisterInternalCall("KolviEngine.Gizmos::INTERNAL_CALL_DrawLine", &RecordWrapperLine);
            sr::RegisterInternalCall("KolviEngine.Screen::SetResolution", &RecordWrapperResolution);
            sr::RegisterInternalCall("KolviEngine.Screen::get_currentResolution", &WrapperResolution);
            return true;
        }();
        (void)recorders;
    }
};

TEST_F(RenderingWrappersTest, ARayIsTheLineFromItsStartToStartPlusDirection)
{
    Gizmos::DrawRay({1, 2, 3}, {1, 0, 0});
    EXPECT_EQ(g_WrapperLine, (std::vector<float>{1, 2, 3, 2, 2, 3}));
}

TEST_F(RenderingWrappersTest, EveryOtherGizmoCallIsHarmless)
{
    Gizmos::DrawWireSphere({0, 0, 0}, 1);
    Gizmos::DrawSphere({0, 0, 0}, 1);
    Gizmos::DrawWireCube({0, 0, 0}, {1, 1, 1});
    Gizmos::DrawIcon({0, 0, 0}, Text("icon"));
    Gizmos::set_color(Color{1, 0, 0, 1});
    Gizmos::set_matrix(Matrix4x4{});
    Gizmos::DrawFrustum({0, 0, 0}, 60, 100, 0.3f, 1.5f);
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(RenderingWrappersTest, TheThreeArgumentResolutionPassesRefreshRateZero)
{
    Screen::SetResolution(800, 600, true);
    EXPECT_EQ(g_WrapperResolution, (std::vector<int32_t>{800, 600, 1, 0}));
    const Resolution current = Screen::get_currentResolution();
    EXPECT_EQ(current.get_width(), 640);
    EXPECT_EQ(current.get_height(), 480);
    EXPECT_EQ(current.ToString()->View(), u"640 x 480 @ 60Hz");
}

TEST_F(RenderingWrappersTest, QuaternionElementsByIndex)
{
    Quaternion q{1, 2, 3, 4};
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(q.get_Item(i), float(i + 1));
    q.set_Item(3, 9);
    EXPECT_EQ(q.w, 9);
    for (const int32_t index : {4, -1})
    {
        EXPECT_EQ(sr::RaisedClassName([&] { q.get_Item(index); }), "System.IndexOutOfRangeException");
        EXPECT_EQ(sr::RaisedClassName([&] { q.set_Item(index, 0); }), "System.IndexOutOfRangeException");
    }
}

TEST_F(RenderingWrappersTest, AttributesKeepWhatTheirConstructorsGive)
{
    EXPECT_EQ(sr::New<SpacingAttribute>()->m_Height, 8.0f);
    EXPECT_EQ(sr::New<SpacingAttribute>(3.0f)->m_Height, 3.0f);
    const sr::Ref<TextAreaLinesAttribute> lines = sr::New<TextAreaLinesAttribute>(2, 5);
    EXPECT_EQ(lines->m_MinimumLines, 2);
    EXPECT_EQ(lines->m_MaximumLines, 5);
    EXPECT_TRUE(sr::IsSubclassOf(&SpacingAttribute::Class(), &PropertyAttribute::Class()));
    sr::RuntimeType* type = sr::TypeOf<Light>();
    EXPECT_EQ(sr::New<ComponentRequirementAttribute>(type)->m_Type.Get(), type);
}

TEST_F(RenderingWrappersTest, AGradientOwnsAnEngineRampUntilItIsCleanedUp)
{
    const sr::Ref<Gradient> gradient = sr::New<Gradient>();
    EXPECT_NE(gradient->m_Native, sr::IntPtr(0));
    InternalCalls::Gradient_Cleanup(gradient.Get());
    EXPECT_EQ(gradient->m_Native, sr::IntPtr(0));
    InternalCalls::Gradient_Cleanup(gradient.Get()); // nothing left to free
}

TEST_F(RenderingWrappersTest, TheSortingLayerOfIdentifierZeroOrAnUnknownOneIsZero)
{
    EXPECT_EQ(SortingLayer::GetLayerValueFromID(0), 0);
    EXPECT_EQ(SortingLayer::GetLayerValueFromID(12345), 0);
}

TEST_F(RenderingWrappersTest, TheProcessorCountComesFromTheEngine)
{
    EXPECT_GE(SystemInfo::get_processorCount(), 1);
}

} // namespace
