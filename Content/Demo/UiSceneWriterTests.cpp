// The writer's direct stores into a script behaviour's reflected fields: a value lands in the
// field of its name and type (a base class's too); a field of another type or name is refused; a
// behaviour whose class is in none of the writing's assemblies is refused, not stored empty.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "Content/Demo/DemoScriptScene.h"
#include "Content/Demo/UiSceneWriter.h"
#include "Game/Hall/UI/Lobby/RewardClaimPanel.h"
#include "Runtime/Player/Initialization/EngineClasses.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Testing/ObjectModelEnvironment.h"
#include "UI/Controls/InputField.h"
#include "UI/Controls/Slider.h"

namespace
{
namespace ui = KolviEngine::UI;
using UiContent::UiWriting;

void RegisterScriptClasses(ClassRegistry& registry)
{
    RegisterScriptingClasses(registry);
    RegisterUserBehaviourClass(registry);
}

TEST(UiWritingTest, AValueLandsInTheReflectedFieldOfItsTypeAndAnyOtherFieldIsRefused)
{
    ObjectModelEnvironment environment(&RegisterScriptClasses);
    ScopedScriptContentWriting scripts;
    const sr::Ref<ui::Slider> slider = sr::New<ui::Slider>();
    UiWriting::StoreValue(*slider, "m_Interactable", false);
    UiWriting::StoreValue(*slider, "m_MaxValue", 4.5f);
    EXPECT_FALSE(slider->get_interactable());
    EXPECT_EQ(slider->get_maxValue(), 4.5f);
    const sr::Ref<ui::InputField> field = sr::New<ui::InputField>();
    UiWriting::StoreValue(*field, "m_CharacterLimit", int32_t(12));
    UiWriting::StoreValue(*field, "m_Text", std::string("name"));
    EXPECT_EQ(field->get_characterLimit(), 12);
    EXPECT_EQ(field->get_text()->ToUtf8(), "name");

    EXPECT_THROW(UiWriting::StoreValue(*slider, "m_Interactable", int32_t(1)), std::invalid_argument);
    EXPECT_THROW(UiWriting::StoreValue(*slider, "m_FillRect", true), std::invalid_argument);
    EXPECT_THROW(UiWriting::StoreValue(*slider, "m_NoSuchField", 1.0f), std::invalid_argument);
    EXPECT_THROW(UiWriting::StoreReference(*slider, "m_MaxValue", nullptr), std::invalid_argument);
    EXPECT_FALSE(slider->get_interactable()) << "a refused store changes nothing";
    EXPECT_EQ(slider->get_maxValue(), 4.5f);
}
TEST(UiWritingTest, ABehaviourWhoseClassTheWritingsAssembliesLackIsRefusedWithItsName)
{
    ObjectModelEnvironment environment(&RegisterPlayerClasses);
    // The writing's own assemblies: the engine's and the widgets', not the hall's.
    ScopedScriptContentWriting scripts;
    PlayerDataDescription description;
    UiContent::UiSceneWriter writer(description, UiContent::UiFile::BuiltinResources, 100);
    writer.AddScripts({&GameHall::UI::RewardClaimPanel::Class()});
    writer.AddGameObject("Claim", "", UiContent::kRect,
                         {UiContent::Behave<GameHall::UI::RewardClaimPanel>(
                             [](GameHall::UI::RewardClaimPanel& panel, UiWriting&) { panel.kind = 3; })});
    try
    {
        BuildPlayerDataFiles(description);
        ADD_FAILURE() << "written without its class";
    }
    catch (const std::logic_error& refused)
    {
        EXPECT_STREQ(refused.what(), "the script class RewardClaimPanel is not in the writing's assemblies");
    }
}
} // namespace
