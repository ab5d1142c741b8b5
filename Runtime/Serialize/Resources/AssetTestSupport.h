#pragma once
// Test support of the resource, unloading and scene code: a fixture with the file system, the
// object model with the asset and manager stand-ins and the loading classes, the process-wide
// persistent manager, and the built-in resource path remapped into the test's folder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Content/PlayerDataFolder.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Serialize/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Testing/AssetStandIns.h"
#include "Testing/ManagerStandIns.h"
#include "Testing/ObjectModelEnvironment.h"

class AssetTest : public FileSystemTest
{
protected:
    using ExtraRegistration = ObjectModelEnvironment::ExtraRegistration;

    static void RegisterAssetTestClasses(ClassRegistry& registry)
    {
        RegisterManagerStandIns(registry);
        RegisterSerializeManagerClasses(registry);
        RegisterLoadingClasses(registry);
        RegisterSerializeAssetClasses(registry);
        RegisterAssetStandIns(registry);
        if (s_ExtraRegistration)
            s_ExtraRegistration(registry);
    }

    explicit AssetTest(ExtraRegistration extra = nullptr) { s_ExtraRegistration = extra; }

    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Environment = std::make_unique<ObjectModelEnvironment>(&RegisterAssetTestClasses);
        InitializeManagerClassIDs();
        CreatePersistentManager();
        GetPersistentManager()->GetPathRemapTable().SetPathRemap("library/kolvi default resources",
                                                                 DataFolder() + kBuiltinResourcesFileName);
    }
    void TearDown() override
    {
        CleanupPersistentManager();
        DestroyAllLiveObjects();
        GetManagerTable() = ManagerTable();
        m_Environment.reset();
        FileSystemTest::TearDown();
    }

    std::string DataFolder() const { return m_Root + "/Data/"; }

    // Writes the player data folder of the description.
    void WriteData(const PlayerDataDescription& description)
    {
        ASSERT_EQ(WritePlayerDataFolder(description, DataFolder()), "");
    }

    // The instance identifier the file's object has (or will have when loaded).
    static int32_t InstanceIDOf(const std::string& path, int64_t localIdentifier)
    {
        return GetPersistentManager()->GetInstanceIDFromPathAndFileID(path, localIdentifier);
    }

    static bool IsAlive(int32_t instanceID) { return InstanceIDToObject(instanceID, kInstanceIDLookupLocked) != nullptr; }

    // Sets the name of a named object as the description's configure step.
    static std::function<void(Object&)> Named(const char* name)
    {
        return [name](Object& object) { object.SetName(name); };
    }

private:
    static inline ExtraRegistration s_ExtraRegistration = nullptr;
    std::unique_ptr<ObjectModelEnvironment> m_Environment;
};
