#pragma once
// Test support of the file modules: a fixture that gives each test the file-system front and
// a temporary folder of its own, and small helpers that write and read whole files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/Files/FileSystem.h"

using Bytes = std::vector<uint8_t>;

// Whole files on disk, for setting up and checking what the handlers did.
inline void WriteDiskFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

inline void WriteDiskFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline Bytes ReadDiskFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateFileSystem();
        const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "_" + test->name();
        for (char& c : name)
        {
            if (c == '/')
                c = '_';
        }
        m_Root = ::testing::TempDir() + "kolvi_files_" + std::to_string(getpid()) + "_" + name;
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root);
    }

    void TearDown() override
    {
        DestroyFileSystem();
        std::error_code ignored;
        std::filesystem::permissions(m_Root, std::filesystem::perms::owner_all, ignored);
        std::filesystem::remove_all(m_Root, ignored);
    }

    std::string PathOf(const std::string& name) const { return m_Root + "/" + name; }
    std::string m_Root;
};

// Bytes that compress: a repeating pattern with a little variation.
inline Bytes MakeMixedBytes(size_t size, uint32_t seed = 1)
{
    Bytes bytes(size);
    uint32_t state = seed;
    for (size_t i = 0; i < size; ++i)
    {
        state = state * 1103515245u + 12345u;
        bytes[i] = (i % 64) < 48 ? uint8_t("kolvi archive "[i % 14]) : uint8_t(state >> 24);
    }
    return bytes;
}

// Bytes that do not compress.
inline Bytes MakeRandomBytes(size_t size, uint32_t seed = 7)
{
    Bytes bytes(size);
    uint64_t state = seed;
    for (uint8_t& b : bytes)
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        b = uint8_t(state);
    }
    return bytes;
}
