#pragma once
// Test support of the persistent manager: an engine class with a value, a reference by
// identifier and a resolved link, which records its wake-ups; files of it written by the
// content writer; and a fixture with the class system, the file system and the process-wide
// persistent manager. Include it in one source file per executable: it fills the class's
// transfer slots.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "Content/SerializedFileWriter.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Testing/ObjectModelEnvironment.h"

class PersistentTestObject : public Object
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(PersistentTestObject, Object, 37, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    PersistentTestObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    void AwakeAfterRead() override
    {
        if (s_DereferenceOtherAfterRead)
            otherSeenAfterRead = m_Other.Dereference();
    }
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        lastAwakeMode = mode;
        s_WakeOrder.push_back(GetInstanceID());
    }

    int32_t m_Value = 0;
    PPtr<PersistentTestObject> m_Other;
    ResolvedPPtr<PersistentTestObject> m_Linked;

    int32_t lastAwakeMode = -1;
    Object* otherSeenAfterRead = nullptr;
    // What the last plain read gave the body: its flags and the file's side images.
    uint32_t readFlags = 0;
    const ResourceImageGroup* readImages = nullptr;
    static inline bool s_DereferenceOtherAfterRead = false;
    static inline std::vector<int32_t> s_WakeOrder;

protected:
    ~PersistentTestObject() override = default;
};

template <class TransferFunction>
void PersistentTestObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Other, "m_Other");
    transfer.Transfer(m_Linked, "m_Linked");
    if constexpr (std::is_same_v<TransferFunction, ReadTransfer>)
    {
        readFlags = transfer.GetFlags();
        readImages = transfer.GetResourceImages();
    }
}

KV_IMPLEMENT_OBJECT_TRANSFER(PersistentTestObject)

// One stored object: its path identifier, its value and its two references in file form.
struct StoredTestObject
{
    int64_t pathID = 0;
    int32_t value = 0;
    int32_t otherFileID = 0;
    int64_t otherPathID = 0;
    int32_t linkedFileID = 0;
    int64_t linkedPathID = 0;
};

template <class T>
void AppendBytes(std::vector<uint8_t>& bytes, T value)
{
    const size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// The file with the objects and the external files named (by path, in order from file
// identifier 1).
inline std::vector<uint8_t> MakePersistentTestFile(const std::vector<StoredTestObject>& objects,
                                                   const std::vector<std::string>& externals = {},
                                                   const SerializedFileLayout& layout = {})
{
    SerializedFileWriter writer(layout);
    PersistentTestObject* prototype = CreateObject<PersistentTestObject>(kMemBaseObject);
    writer.AddType(PersistentTestObject::kClassID, MakeTypeTree(*prototype));
    Object::DestroySingle(prototype);
    for (const StoredTestObject& stored : objects)
    {
        std::vector<uint8_t> data;
        AppendBytes(data, stored.value);
        AppendBytes(data, stored.otherFileID);
        AppendBytes(data, stored.otherPathID);
        AppendBytes(data, stored.linkedFileID);
        AppendBytes(data, stored.linkedPathID);
        writer.AddObject({stored.pathID, PersistentTestObject::kClassID, PersistentTestObject::kClassID, -1, data});
    }
    for (const std::string& path : externals)
    {
        FileIdentifier external;
        external.pathName = path;
        writer.AddExternal(external);
    }
    return writer.Write();
}

class PersistentManagerTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        InitializeClassSystem();
        RegisterCoreClasses(*GetClassRegistry());
        RegisterClassCallbacksOf<PersistentTestObject>(*GetClassRegistry());
        GetClassRegistry()->InitializeClasses();
        CreatePersistentManager();
        PersistentTestObject::s_DereferenceOtherAfterRead = false;
        PersistentTestObject::s_WakeOrder.clear();
    }
    void TearDown() override
    {
        CleanupPersistentManager();
        DestroyAllLiveObjects();
        CleanupClassSystem();
        FileSystemTest::TearDown();
    }

    PersistentManager& Manager() { return *GetPersistentManager(); }

    std::string WriteTestFile(const std::string& name, const std::vector<StoredTestObject>& objects,
                              const std::vector<std::string>& externals = {}, const SerializedFileLayout& layout = {})
    {
        const std::string path = m_Root + "/" + name;
        WriteDiskFile(path, MakePersistentTestFile(objects, externals, layout));
        return path;
    }

    PersistentTestObject* Live(int32_t instanceID)
    {
        return dynamic_cast<PersistentTestObject*>(LookUpLiveObjectLocked(instanceID));
    }
};
