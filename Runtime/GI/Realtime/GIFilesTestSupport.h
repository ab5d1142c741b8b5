#pragma once
// The GI file tests' tools: the file front with a temporary folder and the kit allocator, and a
// memory file system under a prefix of the test's choosing that counts its reads.
#include <atomic>
#include <filesystem>

#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FilesTestSupport.h"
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
    std::atomic<int> readCalls{0};
};

class GIFilesTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        gikit::SetGlobalAllocator(&m_Allocator);
    }
    void TearDown() override
    {
        for (FileSystemHandler* handler : m_Mounted)
        {
            GetFileSystem().UnmountHandler(handler);
            delete handler;
        }
        gikit::SetGlobalAllocator(nullptr);
        FileSystemTest::TearDown();
    }
    template <typename Handler>
    Handler& Mount(const char* prefix)
    {
        auto* handler = new Handler(prefix);
        GetFileSystem().MountHandler(handler);
        m_Mounted.push_back(handler);
        return *handler;
    }
    // A GI folder on disk.
    std::string MakeFolder(const std::string& name)
    {
        std::filesystem::create_directories(PathOf(name));
        return PathOf(name);
    }
    static void WriteThroughFront(const std::string& path, const Bytes& bytes)
    {
        FileAccessor writer;
        ASSERT_TRUE(writer.Open(path.c_str(), kFileWriteMode)) << path;
        uint64_t written = 0;
        ASSERT_TRUE(writer.Write(bytes.size(), bytes.data(), &written));
        writer.Close();
    }

    gikit::AnsiAllocator m_Allocator;
    std::vector<FileSystemHandler*> m_Mounted;
};
