/*
 * Each test gets the base fixture's file front, with the GI kit pointed at a member allocator, so
 * a test can count the blocks left behind. Mount hands handlers to the file system and remembers
 * them, and TearDown undoes the set-up in reverse: handlers first, then the allocator, then the
 * base fixture.
 */
#pragma once
// The GI file tests' fixture: the file front with a temporary folder, the kit allocator, and
// handlers mounted for one test.
#include <filesystem>

#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Files/MemoryFileSystem.h"
#include "Runtime/GI/Realtime/DataFiles/Testing/CountingMemoryFileSystem.h"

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
            // Unmounting comes before the delete, so the file system is not left with a handler
            // that is already destroyed.
            GetFileSystem().UnmountHandler(handler);
            delete handler;
        }
        gikit::SetGlobalAllocator(nullptr);
        FileSystemTest::TearDown();
    }
    // The fixture owns the handler; the reference is good until TearDown deletes it.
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
