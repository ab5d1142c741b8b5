#pragma once
// Small classes outside the class table for the object-model tests.
#include <atomic>

#include "Runtime/Core/Objects/BaseObject.h"

// Counts Cleanup calls and destructor runs; identifier 7 belongs to no listed class.
class TestObject : public Object
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(TestObject, Object, 7, false)
public:
    TestObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    void Cleanup() override { ++s_Cleanups; }
    // Atomic: the concurrency tests destroy objects on several threads.
    static inline std::atomic<int> s_Cleanups = 0;
    static inline std::atomic<int> s_Destroyed = 0;

protected:
    ~TestObject() override { ++s_Destroyed; }
};

class TestDerivedObject : public TestObject
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(TestDerivedObject, TestObject, 10, false)
public:
    TestDerivedObject(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~TestDerivedObject() override = default;
};
