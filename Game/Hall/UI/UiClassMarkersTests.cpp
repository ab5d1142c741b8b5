// The markers of the hall's interface classes, read as the engine reads them: the message box's
// required component and the letter spacing's add-component menu entry; and every hall class's
// declaration of the references it holds, checked on an instance as the runtime checks it.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Hall/UI/LetterSpacing.h"
#include "Game/Hall/UI/MessageBox.h"
#include "ScriptAPI/Attributes.h"
#include "Testing/ScriptClassCoverage.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
namespace
{
class UiClassMarkersTest : public ::testing::Test
{
protected:
    UiClassMarkersTest() { sr::RegisterAllClasses(); }
    sr::PoolScope m_Pool;
};

TEST_F(UiClassMarkersTest, TheMessageBoxNeedsAText)
{
    const auto required = KolviEngine::AttributeHelperEngine::GetRequiredComponents(sr::TypeOf<MessageBox>());
    ASSERT_TRUE(required);
    ASSERT_GE(required->Length(), 1u);
    EXPECT_EQ((*required)[0].Get(), sr::TypeOf<KolviEngine::UI::Text>());
}

TEST_F(UiClassMarkersTest, TheLetterSpacingIsOfferedUnderItsMenuPathAtOrderFifteen)
{
    const auto entries = sr::Cast<sr::Array<sr::Ref<KolviEngine::ComponentMenuAttribute>>>(
        sr::TypeOf<LetterSpacing>()->GetCustomAttributes(sr::TypeOf<KolviEngine::ComponentMenuAttribute>(), false));
    ASSERT_EQ(entries->Length(), 1u);
    EXPECT_EQ((*entries)[0]->get_componentMenu()->ToUtf8(), "UI/Effects/Letter Spacing");
    EXPECT_EQ((*entries)[0]->get_componentOrder(), 15);
}

TEST_F(UiClassMarkersTest, EveryHallClassDeclaresEachReferenceItHoldsToTheCollector)
{
    const sr::Image* image = sr::OpenImage(GameCore::kGameAssembly);
    ASSERT_TRUE(image);
    const ::Testing::ScriptClassCoverage coverage = ::Testing::CheckScriptClassCoverage(*image, kUiNamespace);
    EXPECT_GT(coverage.classesMade, 100u) << "the hall's classes are in the game's assembly";
    for (const std::string& failure : coverage.failures)
        ADD_FAILURE() << failure;
}
} // namespace
} // namespace GameHall::UI
