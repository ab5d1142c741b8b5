#include "Game/Platform/Bridge/PlatformUtil.h"

#include <gtest/gtest.h>

#include "ScriptAPI/EngineTestFixture.h"

namespace GamePlatform {
namespace {

struct FormatCase
{
    int64_t amount;
    int64_t limit;
    std::u16string expected;
};

TEST(PlatformUtilTest, LargeNumbersAtTheirBoundaries)
{
    const std::u16string u8 = PlatformUtil::kUnit8, u7 = PlatformUtil::kUnit7, u4 = PlatformUtil::kUnit4;
    for (const FormatCase& c : {FormatCase{0, 0, u"0"}, FormatCase{-5, 0, u"-5"}, FormatCase{10000, 0, u"10000"},
                                FormatCase{10001, 0, u"1" + u4}, FormatCase{15550, 0, u"1.56" + u4},
                                FormatCase{10000000, 0, u"1000" + u4}, FormatCase{10000001, 0, u"1" + u7},
                                FormatCase{100000000, 0, u"10" + u7}, FormatCase{100000001, 0, u"1" + u8},
                                FormatCase{250000000, 0, u"2.5" + u8}})
        EXPECT_EQ(PlatformUtil::FormatLargeNumber(c.amount), c.expected) << c.amount;
}

TEST(PlatformUtilTest, ChipValuesTakeTheLargestUnitThatDividesThem)
{
    for (const FormatCase& c : {FormatCase{500, 100, u"5\u767e"}, FormatCase{550, 100, u"550"},
                                FormatCase{100000, 100, u"\u5341\u4e07"}, FormatCase{300000, 100, u"3\u5341\u4e07"},
                                FormatCase{200000000, 100, u"2\u4ebf"}, FormatCase{30000000, 100, u"3\u5343\u4e07"},
                                FormatCase{5000000, 100, u"5\u767e\u4e07"}, FormatCase{20000, 100, u"2\u4e07"},
                                FormatCase{7000, 100, u"7\u5343"}, FormatCase{150000, 100, u"15\u4e07"},
                                FormatCase{99, 10, u"99"}, FormatCase{500, 500, u"500"}, FormatCase{100000, 100000, u"100000"}})
        EXPECT_EQ(PlatformUtil::FormatChipValue(c.amount, c.limit), c.expected) << c.amount << " over " << c.limit;
}

class PlatformUtilEngineTest : public ScriptApiTesting::EngineTest
{
};

struct PlatformCase
{
    int32_t platform;
    bool editor;
    bool windowsPlayer;
    bool mobile;
};

TEST(PlatformUtilTest, PlatformCodesAnswerEachTest)
{
    static constexpr PlatformCase kCases[] = {
        {0, true, false, false}, {7, true, false, false}, {2, false, true, false}, {8, false, false, true},
        {11, false, false, true}, {1, false, false, false}, {-1, false, false, false},
    };
    for (const PlatformCase& c : kCases)
    {
        EXPECT_EQ(PlatformUtil::IsEditor(c.platform), c.editor) << c.platform;
        EXPECT_EQ(PlatformUtil::IsWindowsPlayer(c.platform), c.windowsPlayer) << c.platform;
        EXPECT_EQ(PlatformUtil::IsMobilePlatform(c.platform), c.mobile) << c.platform;
    }
}

TEST_F(PlatformUtilEngineTest, LayersReachGrandchildrenAndTransformsReset)
{
    KolviEngine::GameObject* root = NewGameObject("root");
    KolviEngine::GameObject* child = NewGameObject("child");
    KolviEngine::GameObject* grandchild = NewGameObject("grandchild");
    TransformOf(child)->SetParent(TransformOf(root));
    TransformOf(grandchild)->SetParent(TransformOf(child));
    PlatformUtil::SetLayerRecursively(TransformOf(root), 5);
    EXPECT_EQ(root->get_layer(), 5);
    EXPECT_EQ(child->get_layer(), 5);
    EXPECT_EQ(grandchild->get_layer(), 5);

    KolviEngine::Transform* transform = TransformOf(child);
    transform->set_localPosition({1, 2, 3});
    transform->set_localScale({2, 2, 2});
    PlatformUtil::ResetLocalTransform(transform);
    EXPECT_EQ(transform->get_localPosition(), (KolviEngine::Vector3{0, 0, 0}));
    EXPECT_EQ(transform->get_localScale(), (KolviEngine::Vector3{1, 1, 1}));
    EXPECT_THROW(PlatformUtil::SetLayerRecursively(nullptr, 1), sr::ManagedException);
}

} // namespace
} // namespace GamePlatform
