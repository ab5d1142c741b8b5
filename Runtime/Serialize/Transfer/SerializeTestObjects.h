#pragma once
// Engine objects of the serialization tests: classes outside the class table with the fields
// every body has, a reference flagged for collection and a hierarchy link that copies skip.
#include <string>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"

class SerializeTestObject : public Object
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(SerializeTestObject, Object, 7, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    SerializeTestObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override { lastAwakeMode = mode; }

    TestReference m_GameObject;
    bool m_Flag = false;
    int32_t m_Count = 0;
    std::string m_Label;
    std::vector<TestReference> m_Targets;
    int32_t lastAwakeMode = -1;

protected:
    ~SerializeTestObject() override = default;
};

class OtherSerializeTestObject : public SerializeTestObject
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(OtherSerializeTestObject, SerializeTestObject, 10, false)
public:
    OtherSerializeTestObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~OtherSerializeTestObject() override = default;
};

// The process-wide class system with the two test classes, for one test.
class SerializeObjectTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeClassSystem();
        RegisterCoreClasses(*GetClassRegistry());
        RegisterClassCallbacksOf<OtherSerializeTestObject>(*GetClassRegistry());
        GetClassRegistry()->InitializeClasses();
    }
    void TearDown() override { CleanupClassSystem(); }

    template <class T = SerializeTestObject>
    T* Make()
    {
        return CreateObject<T>(kMemBaseObject);
    }
};
