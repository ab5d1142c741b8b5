// The scripts' display list: the default display, rebuilds by the engine and the update event.
#include "ScriptAPI/Core/Display.h"

#include <gtest/gtest.h>

#include <vector>

#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Host/ScriptRuntime/Core/Reflect.h"

namespace {

using KolviEngine::Display;

class DisplayListTest : public ::testing::Test
{
protected:
    DisplayListTest() { Display::ResetDisplayList(); }
    ~DisplayListTest() override { Display::ResetDisplayList(); }

    static sr::Ref<sr::Array<sr::IntPtr>> Pointers(std::vector<intptr_t> values)
    {
        sr::Ref<sr::Array<sr::IntPtr>> pointers = sr::Array<sr::IntPtr>::New(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            (*pointers)[i] = sr::IntPtr(values[i]);
        return pointers;
    }

    sr::PoolScope m_Pool;
};

TEST_F(DisplayListTest, BeforeTheFirstRebuildThereIsOneMainDisplayOverPointerZero)
{
    const sr::Ref<sr::Array<sr::Ref<Display>>> displays = Display::get_displays();
    ASSERT_EQ(displays->Length(), 1u);
    EXPECT_EQ((*displays)[0]->m_NativeDisplay, sr::IntPtr(0));
    EXPECT_EQ(Display::get_main().Get(), (*displays)[0].Get());
}

TEST_F(DisplayListTest, ARebuildMakesOneDisplayPerPointerAndTheFirstTheMain)
{
    Display::RecreateDisplayList(Pointers({0x10, 0x20, 0x30}).Get());
    const sr::Ref<sr::Array<sr::Ref<Display>>> displays = Display::get_displays();
    ASSERT_EQ(displays->Length(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ((*displays)[i]->m_NativeDisplay, sr::IntPtr(0x10 * intptr_t(i + 1)));
    EXPECT_EQ(Display::get_main().Get(), (*displays)[0].Get());
}

TEST_F(DisplayListTest, AnEmptyRebuildRaisesAndKeepsTheMainDisplay)
{
    const sr::Ref<Display> main = Display::get_main();
    EXPECT_EQ(sr::RaisedClassName([] { Display::RecreateDisplayList(Pointers({}).Get()); }),
              "System.IndexOutOfRangeException");
    EXPECT_EQ(Display::get_displays()->Length(), 0u);
    EXPECT_EQ(Display::get_main().Get(), main.Get());
}

TEST_F(DisplayListTest, TheEventRunsItsSubscribersInOrderAndNothingWithoutThem)
{
    Display::FireDisplaysUpdated(); // no subscriber: nothing happens
    std::vector<int> calls;
    const auto first = KolviEngine::DisplaysUpdatedDelegate::FromLambda([&calls] { calls.push_back(1); });
    const auto second = KolviEngine::DisplaysUpdatedDelegate::FromLambda([&calls] { calls.push_back(2); });
    Display::add_onDisplaysUpdated(first);
    Display::add_onDisplaysUpdated(second);
    Display::FireDisplaysUpdated();
    Display::remove_onDisplaysUpdated(first);
    Display::FireDisplaysUpdated();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 2}));
}

TEST_F(DisplayListTest, TheEngineFindsBothStaticMethodsByName)
{
    sr::RegisterAllClasses();
    const sr::ClassInfo& display = Display::Class();
    EXPECT_STREQ(display.ns, "KolviEngine");
    EXPECT_NE(sr::FindMethod(&display, "RecreateDisplayList", 1, sr::kFindSkipInstance), nullptr);
    EXPECT_NE(sr::FindMethod(&display, "FireDisplaysUpdated", 0, sr::kFindSkipInstance), nullptr);
}

} // namespace
