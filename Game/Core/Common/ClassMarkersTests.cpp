// The markers the game's script classes carry, read as the engine reads them: the required
// component types and the add-component menu entry (the walk along the bases is the script
// API's, tested there).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Common/CameraShake.h"
#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GuiDemos.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/AttributesTestSupport.h"
#include "UI/Controls/Button.h"

namespace GameCore
{
namespace
{
class ClassMarkersTest : public ::testing::Test
{
protected:
    ClassMarkersTest() { sr::RegisterAllClasses(); }
    sr::PoolScope m_Pool;
};

TEST_F(ClassMarkersTest, TheTextButtonNeedsItsButtonTheVideoDemoItsPlayerAndTheCameraShakeNothing)
{
    struct Case
    {
        const char* what;
        sr::RuntimeType* type;
        std::vector<sr::RuntimeType*> expected;
    };
    const Case cases[] = {
        {"the text button needs its button", sr::TypeOf<TextButton>(), {sr::TypeOf<KolviEngine::UI::Button>()}},
        {"the camera shake needs nothing", sr::TypeOf<CameraShake>(), {}},
        {"the video demo needs its player", sr::TypeOf<VideoPlayerDemo>(), {sr::TypeOf<GamePlatform::VideoTexturePlayer>()}},
    };
    for (const Case& test : cases)
        EXPECT_EQ(RequiredComponentTypes(test.type), test.expected) << test.what;
}

TEST_F(ClassMarkersTest, TheCameraShakeIsOfferedUnderItsMenuPathAtOrderZero)
{
    const auto entries = sr::Cast<sr::Array<sr::Ref<KolviEngine::ComponentMenuAttribute>>>(
        sr::TypeOf<CameraShake>()->GetCustomAttributes(sr::TypeOf<KolviEngine::ComponentMenuAttribute>(), false));
    ASSERT_EQ(entries->Length(), 1u);
    EXPECT_EQ((*entries)[0]->get_componentMenu()->ToUtf8(), "Utilities/Camera Shake");
    EXPECT_EQ((*entries)[0]->get_componentOrder(), 0);
}
} // namespace
} // namespace GameCore
