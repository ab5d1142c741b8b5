#pragma once
// A memory file system under a prefix of the caller's choosing that counts the reads it serves,
// for the GI file tests and benchmarks.
#include <atomic>

#include "Runtime/Files/MemoryFileSystem.h"

class CountingMemoryFileSystem final : public MemoryFileSystem
{
public:
    using MemoryFileSystem::MemoryFileSystem;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        ++readCalls;
        return MemoryFileSystem::ReadAt(entry, position, size, buffer, bytesRead);
    }
    std::atomic<int64_t> readCalls{0};
};
