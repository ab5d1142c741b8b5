#pragma once
// The kit's root object: the one foundation of the process, made for one kit version with the
// caller's allocator and error callback. Every kit object and every Bullet block is allocated
// through that allocator while the foundation lives; every report the kit makes goes to the error
// callback, filtered by the error level.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

namespace physicskit
{
// The kit version this kit is: 3.3.1.
constexpr uint32_t kKitVersion = 0x03030100;

enum ErrorCode : int32_t
{
    kErrorNoError = 0,
    kErrorDebugInfo = 1,
    kErrorDebugWarning = 2,
    kErrorInvalidParameter = 4,
    kErrorInvalidOperation = 8,
    kErrorOutOfMemory = 16,
    kErrorInternalError = 32,
    kErrorAbort = 64,
    kErrorPerfWarning = 128,
    kErrorMaskAll = -1,
};

class AllocatorCallback
{
public:
    // A block of at least size bytes, 16-aligned; null when there is no memory.
    virtual void* allocate(size_t size, const char* typeName, const char* file, int line) = 0;
    virtual void deallocate(void* block) = 0;

protected:
    ~AllocatorCallback() = default;
};

class ErrorCallback
{
public:
    // Called on whatever thread the kit found the fault on.
    virtual void reportError(ErrorCode code, const char* message, const char* file, int line) = 0;

protected:
    ~ErrorCallback() = default;
};

class Foundation
{
public:
    // Refused when another foundation is the kit's or while physics objects it made still live
    // (an invalid-operation report; the foundation stays).
    void release();
    void setErrorLevel(uint32_t mask) { m_ErrorLevel = mask; }
    uint32_t getErrorLevel() const { return m_ErrorLevel; }
    AllocatorCallback& getAllocatorCallback() { return m_Allocator; }
    ErrorCallback& getErrorCallback() { return m_ErrorCallback; }

    // Reports to the error callback when the error level lets the code through.
    void error(ErrorCode code, const char* file, int line, const char* message);
    // An object of the kit from the allocator; null (and an out-of-memory report) when it has no memory.
    template <class T, class... Arguments>
    T* create(const char* typeName, Arguments&&... arguments)
    {
        void* block = m_Allocator.allocate(sizeof(T), typeName, __FILE__, __LINE__);
        if (!block)
        {
            error(kErrorOutOfMemory, __FILE__, __LINE__, typeName);
            return nullptr;
        }
        return new (block) T(std::forward<Arguments>(arguments)...);
    }
    template <class T>
    void destroy(T* object)
    {
        if (!object)
            return;
        object->~T();
        m_Allocator.deallocate(object);
    }
    // Counts the physics objects made on this foundation.
    void addPhysicsReference(int32_t delta) { m_PhysicsCount += delta; }

    Foundation(AllocatorCallback& allocator, ErrorCallback& errorCallback)
        : m_Allocator(allocator), m_ErrorCallback(errorCallback)
    {
    }

private:
    AllocatorCallback& m_Allocator;
    ErrorCallback& m_ErrorCallback;
    uint32_t m_ErrorLevel = uint32_t(kErrorMaskAll);
    int32_t m_PhysicsCount = 0;
};

// Null for another version than kKitVersion (an invalid-parameter report to the callback), while a
// foundation exists already (an invalid-operation report) or without memory.
Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errorCallback);
// The live foundation, or null.
Foundation* GetFoundation();
} // namespace physicskit
