// Localization documents and tables: reading, the two-way index, unknown keys and texts, one table
// per language, the files and the stored language choice.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "Game/Core/Resources/Localization.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace GameCore
{
namespace
{
std::string Document(const std::string& language, const std::string& entries)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<TZLocalization language=\"" + language + "\">\n <entries>\n" +
           entries + " </entries>\n</TZLocalization>\n";
}

std::string Entry(const std::string& key, const std::string& text)
{
    return "  <LocalizationEntry key=\"" + key + "\" text=\"" + text + "\" />\n";
}

class LocalizationTest : public ScriptApiTesting::EngineTest
{
protected:
    ~LocalizationTest() override { std::filesystem::remove_all(m_Folder); }
    std::string WriteFile(const std::string& name, const std::string& content)
    {
        std::filesystem::create_directories(m_Folder);
        const std::string path = m_Folder + "/" + name;
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    GamePlatform::PreferencesDouble m_Preferences;
    GamePlatform::LogRecorder m_GameLog;
    LocalizationManager m_Manager;
    std::string m_Folder = (std::filesystem::temp_directory_path() / ("kolvi-localization-" + std::to_string(getpid()))).string();
};

TEST_F(LocalizationTest, ATableAnswersBothWaysAndADuplicateEntryMakesOnePair)
{
    LocalizationTable table = LocalizationTable::Read(
        Document("English", Entry("hall.title", "Game Hall") + Entry("hall.title", "Game Hall") + Entry("ok", "OK")));
    EXPECT_EQ(table.language, Language::English);
    ASSERT_EQ(table.entries.size(), 3u);
    table.BuildIndex();
    EXPECT_TRUE(table.HasKey("hall.title"));
    EXPECT_TRUE(table.HasText("OK"));
    EXPECT_EQ(table.GetText("hall.title"), "Game Hall");
    EXPECT_EQ(table.GetKey("OK"), "ok");
    EXPECT_EQ(m_GameLog.Lines().size(), 0u);
}

TEST_F(LocalizationTest, UnknownKeysAndTextsAnswerEmptyWithALineEachTime)
{
    LocalizationTable table = LocalizationTable::Read(Document("ChineseSimplified", Entry("ok", "确定")));
    table.BuildIndex();
    EXPECT_EQ(table.GetText("ok"), "确定");
    EXPECT_EQ(table.GetText("cancel"), "");
    EXPECT_EQ(table.GetText("cancel"), "");
    EXPECT_EQ(m_GameLog.CountContaining(std::string(LocalizationTable::kUnknownKeyText) + "cancel"), 2u);
    EXPECT_EQ(table.GetKey("取消"), "");
    EXPECT_EQ(m_GameLog.CountContaining(std::string(LocalizationTable::kUnknownTextText) + "取消"), 1u);
}

TEST_F(LocalizationTest, AConflictingEntryIsLoggedAndTheFirstPairingStays)
{
    LocalizationTable table =
        LocalizationTable::Read(Document("English", Entry("a", "one") + Entry("a", "two") + Entry("b", "one")));
    table.BuildIndex();
    EXPECT_EQ(table.GetText("a"), "one");
    EXPECT_FALSE(table.HasKey("b"));
    EXPECT_FALSE(table.HasText("two"));
    EXPECT_EQ(m_GameLog.CountContaining(LocalizationTable::kConflictText), 2u);
}

TEST_F(LocalizationTest, DocumentsThatAreNotTablesAreRefused)
{
    const std::string bad[] = {
        "not xml <",
        "<Other language=\"English\" />",
        Document("Klingon", ""),
        Document("English", "  <LocalizationEntry key=\"only\" />\n"),
        std::string(LocalizationTable::kMaxDocumentBytes + 1, ' '),
    };
    for (const std::string& document : bad)
        EXPECT_THROW(LocalizationTable::Read(document), std::runtime_error) << document.substr(0, 40);
}

TEST_F(LocalizationTest, ASecondTableOfALanguageIsRefusedAndTheFirstKept)
{
    m_Manager.LoadFromText(Document("English", Entry("ok", "OK")));
    EXPECT_THROW(m_Manager.LoadFromText(Document("English", Entry("ok", "Okay"))), std::invalid_argument);
    ASSERT_NE(m_Manager.Find(Language::English), nullptr);
    EXPECT_EQ(m_Manager.Find(Language::English)->GetText("ok"), "OK");
    EXPECT_EQ(m_Manager.Find(Language::ChineseTraditional), nullptr);
}

TEST_F(LocalizationTest, AFileIsReadAsUtf8PastItsByteOrderMark)
{
    m_Manager.LoadFromFile(WriteFile("zh.xml", "\xEF\xBB\xBF" + Document("ChineseTraditional", Entry("ok", "確定"))));
    ASSERT_NE(m_Manager.Find(Language::ChineseTraditional), nullptr);
    EXPECT_EQ(m_Manager.Find(Language::ChineseTraditional)->GetText("ok"), "確定");
    EXPECT_THROW(m_Manager.LoadFromFile(m_Folder + "/missing.xml"), std::runtime_error);
}

TEST_F(LocalizationTest, TheLanguageChoiceKeepsThePreviousOneAndIsStored)
{
    m_Manager.SetLanguage(Language::English);
    m_Manager.SetLanguage(Language::ChineseTraditional);
    EXPECT_EQ(m_Manager.previousLanguage, Language::English);
    EXPECT_EQ(m_Manager.language, Language::ChineseTraditional);
    EXPECT_EQ(GamePlatform::SettingsStore::GetInstance().GetStringOrEmpty(LocalizationManager::kLanguageSetting),
              u"ChineseTraditional");
}

TEST_F(LocalizationTest, ReleaseEmptiesTheTable)
{
    LocalizationTable table = LocalizationTable::Read(Document("English", Entry("ok", "OK")));
    table.BuildIndex();
    table.Release();
    EXPECT_TRUE(table.entries.empty());
    EXPECT_FALSE(table.HasKey("ok"));
}
} // namespace
} // namespace GameCore
