#include <gtest/gtest.h>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Testing/ManagerStandIns.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using namespace StandIn;

class GameManagerTest : public ::testing::Test
{
protected:
    // Puts back null managers and identifiers of -1. It runs before the fixture's members are
    // destroyed, so the table is already empty when the environment goes away.
    void TearDown() override { GetManagerTable() = ManagerTable(); }

    ObjectModelEnvironment m_Environment{&RegisterManagerStandIns};
};
} // namespace

TEST_F(GameManagerTest, ClassIdentifiersComeFromTheSlotNamesOfRegisteredClasses)
{
    InitializeManagerClassIDs();
    const ManagerTable& table = GetManagerTable();
    EXPECT_EQ(table.classIDs[kPlayerSettingsSlot], 129);
    EXPECT_EQ(table.classIDs[kInputManagerSlot], 13);
    EXPECT_EQ(table.classIDs[kBuildSettingsSlot], 141);
    // Listed classes whose code is not registered, and the one name no class has.
    EXPECT_EQ(table.classIDs[kTimeManagerSlot], -1);
    EXPECT_EQ(table.classIDs[kClusterInputManagerSlot], -1);
    EXPECT_EQ(table.classIDs[kNavMeshSettingsSlot], -1);
}

TEST_F(GameManagerTest, SlotsReadWriteAndRejectPositionsOutsideTheTable)
{
    InputManager* input = CreateObject<InputManager>(kMemBaseObject);
    EXPECT_FALSE(HasManagerAt(kInputManagerSlot));
    SetManagerAt(kInputManagerSlot, input);
    EXPECT_TRUE(HasManagerAt(kInputManagerSlot));
    EXPECT_EQ(GetManagerAt(kInputManagerSlot), input);

    // kManagerCount is 27, one past the last slot, and -1 is one before the first. Both writes
    // must be dropped and both reads must give null instead of touching memory beside the array.
    SetManagerAt(kManagerCount, input);
    SetManagerAt(-1, input);
    EXPECT_EQ(GetManagerAt(kManagerCount), nullptr);
    EXPECT_EQ(GetManagerAt(-1), nullptr);
    Object::DestroySingle(input);
}

TEST_F(GameManagerTest, DestroyingAManagerClearsEverySlotThatHoldsIt)
{
    QualitySettings* manager = CreateObject<QualitySettings>(kMemBaseObject);
    QualitySettings* other = CreateObject<QualitySettings>(kMemBaseObject);
    // SetManagerAt does not compare the object's class with the slot, so one object can fill slots
    // 7 and 23. A clean-up that stopped at its first match would leave slot 23 pointing at a
    // destroyed object.
    SetManagerAt(kTimeManagerSlot, manager);
    SetManagerAt(kSceneSettingsSlot, manager);
    // Same class as the destroyed manager but another object, which shows that clearing compares
    // pointers and not classes.
    SetManagerAt(kQualitySettingsSlot, other);

    Object::DestroySingle(manager);
    EXPECT_EQ(GetManagerAt(kTimeManagerSlot), nullptr);
    EXPECT_EQ(GetManagerAt(kSceneSettingsSlot), nullptr);
    EXPECT_EQ(GetManagerAt(kQualitySettingsSlot), other);

    // A manager in no slot leaves the table as it is.
    QualitySettings* unlisted = CreateObject<QualitySettings>(kMemBaseObject);
    Object::DestroySingle(unlisted);
    EXPECT_EQ(GetManagerAt(kQualitySettingsSlot), other);
    Object::DestroySingle(other);
    EXPECT_EQ(GetManagerAt(kQualitySettingsSlot), nullptr);
}

TEST_F(GameManagerTest, GlobalManagersAreNamedAfterTheirClass)
{
    BuildSettings* settings = CreateObject<BuildSettings>(kMemBaseObject);
    EXPECT_STREQ(settings->GetName(), "BuildSettings");
    EXPECT_TRUE(settings->IsGameManager());
    EXPECT_TRUE(IsDerivedFrom(BuildSettings::kClassID, kClassID_GlobalGameManager));
    EXPECT_TRUE(IsDerivedFrom(kClassID_LevelGameManager, kClassID_GameManager));
    // The bases are abstract: their factories make nothing.
    EXPECT_EQ(ProduceObject(kClassID_GameManager, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    EXPECT_EQ(ProduceObject(kClassID_GlobalGameManager, 0, kMemBaseObject, kCreateObjectDefault), nullptr);
    Object::DestroySingle(settings);
}

TEST_F(GameManagerTest, SlotsAreFoundByClassName)
{
    EXPECT_EQ(FindManagerSlotByName("RuntimeInitializeOnLoadManager"), kRuntimeInitializeOnLoadManagerSlot);
    // The last name in the list, slot 26, so the search has to reach the end.
    EXPECT_EQ(FindManagerSlotByName("NavMeshSettings"), kNavMeshSettingsSlot);
    EXPECT_EQ(FindManagerSlotByName("GameObject"), -1);
}

TEST(DefaultCursor, NullTextureOnlyMakesTheRecordAndATextureFillsBothCopies)
{
    ObjectModelEnvironment environment;
    // The record is process-wide and may remain from earlier code, so it is removed to make the
    // null check below meaningful.
    DestroyCursorRecord();
    ASSERT_EQ(GetCursorRecord(), nullptr);
    // The hotspot 1, 2 is dropped along with the null texture; the new record keeps its default
    // values.
    SetDefaultCursor(nullptr, 1, 2);
    ASSERT_NE(GetCursorRecord(), nullptr);
    EXPECT_FALSE(GetCursorRecord()->changed);
    EXPECT_EQ(GetCursorRecord()->current.textureInstanceID, 0);

    // Any Object will do as the texture, because SetDefaultCursor only asks it for its instance
    // identifier.
    EditorExtension* texture = CreateObject<EditorExtension>(kMemBaseObject);
    SetDefaultCursor(texture, 3, 4);
    const CursorRecord& record = *GetCursorRecord();
    EXPECT_TRUE(record.changed);
    EXPECT_EQ(record.current.value, 0);
    EXPECT_EQ(record.current.textureInstanceID, texture->GetInstanceID());
    EXPECT_EQ(record.current.hotspotX, 3);
    EXPECT_EQ(record.current.hotspotY, 4);
    EXPECT_EQ(record.applied.textureInstanceID, texture->GetInstanceID());
    EXPECT_EQ(record.applied.hotspotY, 4);
    Object::DestroySingle(texture);
    DestroyCursorRecord();
}
