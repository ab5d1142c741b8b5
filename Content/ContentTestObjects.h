#pragma once
// An engine class of the content tests and the older layout of it that stored files may hold,
// with the class system set up for one test.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Serialize/Transfer/CommonStrings.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"

class ContentTestObject : public Object
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(ContentTestObject, Object, 7, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ContentTestObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    TestPoint m_AnchoredPosition;
    float m_Value = 0;
    std::string m_Label;
    TestReference m_Other;

protected:
    ~ContentTestObject() override = default;
};

// The layout an older build stored the class with.
struct OldContentTestObject
{
    static constexpr const char* kClassName = "ContentTestObject";
    TestPoint m_Position = {1.5f, -2.0f};
    int32_t m_Value = 12;
    std::string m_Label = "old";

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_Value, "m_Value");
        transfer.Transfer(m_Label, "m_Label");
    }
};

class ContentTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        InitializeClassSystem();
        RegisterCoreClasses(*GetClassRegistry());
        RegisterClassCallbacksOf<ContentTestObject>(*GetClassRegistry());
        GetClassRegistry()->InitializeClasses();
    }
    void TearDown() override
    {
        CleanupClassSystem();
        FileSystemTest::TearDown();
    }
    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = m_Root + "/" + name;
        WriteDiskFile(path, Bytes(bytes.begin(), bytes.end()));
        return path;
    }
};
