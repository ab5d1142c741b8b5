#pragma once
// A fixture for tests that load managers from written player data: the file system, the object
// model with the test's classes, the managers table's class identifiers and the process-wide
// persistent manager. Tear-down destroys every object and empties the managers table.
#include <gtest/gtest.h>

#include <memory>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Testing/ObjectModelEnvironment.h"

class ManagerFilesTest : public FileSystemTest
{
protected:
    explicit ManagerFilesTest(ObjectModelEnvironment::ExtraRegistration registerClasses)
        : m_RegisterClasses(registerClasses)
    {
    }

    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Environment = std::make_unique<ObjectModelEnvironment>(m_RegisterClasses);
        InitializeManagerClassIDs();
        CreatePersistentManager();
    }
    void TearDown() override
    {
        CleanupPersistentManager();
        DestroyAllLiveObjects();
        GetManagerTable() = ManagerTable();
        m_Environment.reset();
        FileSystemTest::TearDown();
    }

private:
    ObjectModelEnvironment::ExtraRegistration m_RegisterClasses;
    std::unique_ptr<ObjectModelEnvironment> m_Environment;
};
