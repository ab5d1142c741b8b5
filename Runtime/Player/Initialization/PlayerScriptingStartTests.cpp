// The player's start with player data that holds the assembly manager: its awake opens the
// script assemblies it names, and the player's clean-up ends with the manager gone.
#include <gtest/gtest.h>

#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"

namespace
{
TEST(PlayerScriptingStart, TheStoredAssemblyManagerOpensItsAssembliesDuringTheStart)
{
    TemporaryFolder bundle("scripting-start");
    PlayerDataDescription description = MinimalPlayerData();
    description.GlobalManager("AssemblyManager").configure = [](Object& object) {
        static_cast<AssemblyManager&>(object).SetAssemblyNames({"KolviEngine.dll", ""});
    };
    ASSERT_EQ(WriteBundleData(description, bundle.Path()), "");
    InstalledUserDefaults preferences;
    FakeShell::Get().Reset();
    ScopedRecordingGfxDeviceFactory devices;

    // Static: the engine keeps the argument list, as it keeps a program's own.
    static const char* arguments[] = {"kolvi-player"};
    AppParseCommandLine(1, arguments);
    AppInitNoGraphics(bundle.Path().c_str());
    AppInitGraphics();
    AssemblyManager* manager = FindAssemblyManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetAssemblyNames(), (std::vector<std::string>{"KolviEngine.dll", ""}));
    EXPECT_EQ(manager->GetAssemblyImage(1), nullptr) << "an empty name keeps its index without an image";
    EXPECT_EQ(manager->FindClass("KolviEngine", "Object"), &KolviEngine::Object::Class());
    EXPECT_EQ(manager->ClassToClassID(manager->GetCommonClasses().single), 100002);
    AppCleanup();
    EXPECT_EQ(FindAssemblyManager(), nullptr);
}
} // namespace
