// Quality levels through their internal calls: the level is clamped into the list and saved, and
// a negative shadow distance is stored as 0.
#include <gtest/gtest.h>

#include <vector>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Player/Bindings/PlayerBindings.h"
#include "Runtime/Player/Preferences/PlayerPrefs.h"
#include "Runtime/Player/Preferences/PreferencesTestSupport.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
namespace Calls = KolviEngine::InternalCalls;

class QualityBindingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        LinkPlayerInternalCalls();
        RegisterAllInternalCalls();
        sr::RegisterAllClasses();
        m_Quality = CreateObject<QualitySettings>(kMemBaseObject);
        m_Quality->Reset();
        SetManagerAt(kQualitySettingsSlot, m_Quality);
    }
    void TearDown() override
    {
        SetManagerAt(kQualitySettingsSlot, nullptr);
        Object::DestroySingle(m_Quality);
    }

    InstalledUserDefaults m_Preferences;
    ObjectModelEnvironment m_Environment{&RegisterPlayerManagerClasses};
    sr::PoolScope m_Pool;
    QualitySettings* m_Quality = nullptr;
};

TEST_F(QualityBindingsTest, ALevelIsClampedIntoTheListAndSaved)
{
    struct LevelCase
    {
        int32_t asked;
        int32_t selected;
    };
    const int32_t last = QualitySettings::kLevelCount - 1;
    const LevelCase cases[] = {{-3, 0}, {2, 2}, {last + 4, last}};
    for (const LevelCase& level : cases)
    {
        SCOPED_TRACE(level.asked);
        Calls::QualitySettings_SetQualityLevel(level.asked, false);
        EXPECT_EQ(m_Quality->GetCurrentIndex(), level.selected);
        EXPECT_EQ(PlayerPrefsGetInt(QualitySettings::kPreferenceKey, -1), level.selected);
    }
    sr::Ref<sr::Array<sr::Ref<sr::String>>> names = Calls::QualitySettings_get_names();
    ASSERT_EQ(names->Length(), size_t(QualitySettings::kLevelCount));
    EXPECT_EQ((*names)[0]->ToUtf8(), m_Quality->GetNames()[0]);
}

TEST_F(QualityBindingsTest, ANegativeShadowDistanceIsStoredAsZero)
{
    Calls::QualitySettings_set_shadowDistance(40.0f);
    EXPECT_EQ(m_Quality->GetShadowDistance(), 40.0f);
    Calls::QualitySettings_set_shadowDistance(-1.0f);
    EXPECT_EQ(m_Quality->GetShadowDistance(), 0.0f);
}

} // namespace

namespace
{
std::vector<int32_t> g_PluginEvents;

TEST(PluginEventBindingTest, TheEventNumberReachesEveryRenderingPlugin)
{
    LinkPlayerInternalCalls();
    RegisterAllInternalCalls();
    ClearRenderingPlugins();
    int handles[2] = {};
    for (int& handle : handles)
    {
        RenderingPluginRecord record;
        record.handle = &handle;
        record.renderEvent = [](int32_t eventId) { g_PluginEvents.push_back(eventId); };
        RegisterRenderingPlugin(&handle, record);
    }
    Calls::GL_IssuePluginEvent(7);
    ClearRenderingPlugins();
    EXPECT_EQ(g_PluginEvents, (std::vector<int32_t>{7, 7}));
}
} // namespace
