#pragma once
// Test support of the resource, unloading and scene code: the manager-files fixture with the
// asset and manager stand-ins and the loading classes, and the built-in resource path remapped
// into the test's folder.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Content/PlayerDataFolder.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Serialize/Managers/ManagerFilesTestSupport.h"
#include "Runtime/Serialize/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "Testing/AssetStandIns.h"
#include "Testing/ManagerStandIns.h"
#include "Testing/ObjectModelEnvironment.h"

// The serialization tests know only the stand-ins of these classes (and the text module's fonts).
using StandIn::Material;
using StandIn::Shader;
using StandIn::Texture;

class AssetTest : public ManagerFilesTest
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
        RegisterTextRenderingClasses(registry);
        if (s_ExtraRegistration)
            s_ExtraRegistration(registry);
    }

    explicit AssetTest(ExtraRegistration extra = nullptr) : ManagerFilesTest(&RegisterAssetTestClasses)
    {
        s_ExtraRegistration = extra;
    }

    void SetUp() override
    {
        ManagerFilesTest::SetUp();
        GetPersistentManager()->GetPathRemapTable().SetPathRemap("library/kolvi default resources",
                                                                 DataFolder() + kBuiltinResourcesFileName);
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
};
