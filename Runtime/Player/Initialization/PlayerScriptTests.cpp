// The demo's script behaviours in the running player: a bundle holding the demo assembly's
// behaviour, started through the shell's entry points and run for frames of the player loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Content/Demo/DemoScriptScene.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Initialization/RuntimeInitialize.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"
#include "Tools/DemoScripts/DemoBehaviours.h"

namespace
{
constexpr int32_t kFrames = 5;

class PlayerScriptTest : public ::testing::Test
{
protected:
    // Writes the bundle with the demo's scripted scene, then starts the player on it.
    void StartPlayer(const PlayerDataDescription& description)
    {
        {
            ObjectModelEnvironment environment(&RegisterPlayerClasses);
            ScopedScriptContentWriting scripts;
            ASSERT_EQ(WritePlayerDataFolder(description, m_Bundle.Path() + "/Data"), "");
        }
        FakeShell::Get().Reset();
        const char* arguments[] = {"kolvi-player"};
        AppParseCommandLine(1, arguments);
        AppInitNoGraphics(m_Bundle.Path().c_str());
        AppInitGraphics();
        AppLoadFirstScene();
    }
    void TearDown() override
    {
        if (IsRuntimeInitialized())
            AppCleanup();
    }

    static void RunFrames(int32_t count)
    {
        for (int32_t frame = 0; frame < count; ++frame)
        {
            AppInputProcess();
            AppStartFrameRendering(nullptr, nullptr);
            AppPlayerLoop();
        }
    }

    // The loaded script behaviour of the demo's game object.
    static UserBehaviour* FindMoverBehaviour()
    {
        dynamic_array<Object*> behaviours(kMemTempAlloc);
        FindObjectsOfClass(UserBehaviour::kClassID, behaviours, true);
        for (Object* object : behaviours)
        {
            auto* behaviour = static_cast<UserBehaviour*>(object);
            if (behaviour->GetGameObjectPtr() && std::string(behaviour->GetGameObjectPtr()->GetName()) ==
                                                     kDemoMoverObjectName)
                return behaviour;
        }
        return nullptr;
    }

    TemporaryFolder m_Bundle{"player-scripts"};
    ScopedRecordingGfxDeviceFactory m_Devices;
    InstalledUserDefaults m_Preferences;
};

std::vector<std::string> CallNames(const KolviDemo::DemoMover& mover)
{
    std::vector<std::string> names;
    for (int32_t index = 0; mover.calls && index < mover.calls->Count(); ++index)
        names.push_back((*mover.calls)[index]->ToUtf8());
    return names;
}

TEST_F(PlayerScriptTest, TheDemoBehaviourWakesStartsAndUpdatesWithItsStoredFields)
{
    struct Case
    {
        const char* name;
        DemoMoverFields fields;
    };
    const Case cases[] = {
        {"moves for fewer frames than run", {"Lobby mover", 0.5f, 3}},
        {"moves every frame run", {"", -4.0f, kFrames + 1}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        PlayerDataDescription description = MinimalPlayerData();
        AddDemoScriptScene(description, 1, test.fields);
        LogCapture log;
        StartPlayer(description);
        ASSERT_TRUE(IsRuntimeInitialized());

        UserBehaviour* behaviour = FindMoverBehaviour();
        ASSERT_NE(behaviour, nullptr);
        ASSERT_EQ(behaviour->GetScriptClass(), &KolviDemo::DemoMover::Class());
        const auto& mover = *static_cast<KolviDemo::DemoMover*>(behaviour->GetInstance());
        EXPECT_EQ(mover.label ? mover.label->ToUtf8() : std::string("<null>"), test.fields.label);
        EXPECT_EQ(mover.framesToMove, test.fields.framesToMove);
        EXPECT_EQ(CallNames(mover), std::vector<std::string>{"Awake"}) << "the scene's load wakes the behaviour";

        RunFrames(kFrames);
        std::vector<std::string> expected = {"Awake", "Start"};
        expected.insert(expected.end(), size_t(kFrames), "Update");
        EXPECT_EQ(CallNames(mover), expected);
        const int32_t moved = std::min(kFrames, test.fields.framesToMove);
        EXPECT_EQ(mover.framesMoved, moved);
        const Vector3f position = behaviour->GetGameObjectPtr()->QueryTransform()->GetPosition();
        EXPECT_FLOAT_EQ(position.x, 0.0f);
        EXPECT_FLOAT_EQ(position.y, test.fields.heightPerFrame * float(moved));
        EXPECT_FLOAT_EQ(position.z, 0.0f);
        // The script API does not have every class the assembly manager looks for yet; those
        // searches log, nothing about the behaviour may.
        for (const CapturedLogMessage& message : log.GetMessages())
            if (message.type == kLogTypeException || message.message.find("DemoMover") != std::string::npos ||
                message.message.find("script ") != std::string::npos)
                ADD_FAILURE() << "logged: " << message.message;
        AppCleanup();
    }
}
} // namespace
