/*
 * Checks that a serialized file's header and metadata are read correctly, using a 132-byte image
 * written out byte by byte. One test opens the untouched image and compares the parsed fields with
 * the bytes put in. The other overwrites header words or bytes in fresh copies, writes each to
 * disk and compares the result of InitializeRead. The header's sizes and offsets are literals that
 * depend on the metadata's length, so a change to the metadata bytes must be carried into them.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Serialize/Files/SerializedFile.h"

namespace
{
// A version 15 file without type trees, assembled by hand so that the reader and the content
// writer cannot share a misreading: one object (path 2, class 7, 4 bytes) and one external.
Bytes HandAssembledFile()
{
    // Metadata numbers are little-endian here, matching the zero endianness byte at header offset
    // 16, while the header's own words are big-endian.
    Bytes metadata = {'1', '.', '0', '.', '0', 'f', '1', 0,  // release
                      9, 0, 0, 0,                             // target platform
                      0,                                      // no type trees
                      1, 0, 0, 0,                             // one type
                      7, 0, 0, 0};                            // its identifier
    metadata.resize(metadata.size() + 16, 0);                 // its hash
    // The metadata is 37 bytes long before this block and the object count takes it to 41, so
    // three zeros bring the object entry to offset 44.
    const Bytes objects = {1, 0, 0, 0,                        // one object
                           0, 0, 0,                           // aligned to 44
                           2, 0, 0, 0, 0, 0, 0, 0,            // path identifier
                           0, 0, 0, 0, 4, 0, 0, 0,            // start, size
                           7, 0, 0, 0, 7, 0,                  // type, class
                           0xFF, 0xFF, 0,                     // no script, not stripped
                           0, 0, 0, 0,                        // no scripts
                           1, 0, 0, 0, 0};                    // one external, its discarded text
    metadata.insert(metadata.end(), objects.begin(), objects.end());
    metadata.resize(metadata.size() + 16, 0);  // GUID
    const Bytes tail = {3, 0, 0, 0, 'a', '.', 'a', 's', 's', 'e', 't', 's', 0, 0};
    metadata.insert(metadata.end(), tail.begin(), tail.end());
    // The header below repeats this length: 20 header bytes + 108 = 128, the data offset, and 4
    // data bytes more give the file size 132.
    EXPECT_EQ(metadata.size(), 108u);
    const Bytes header = {0, 0, 0, 108, 0, 0, 0, 132, 0, 0, 0, 15, 0, 0, 0, 128, 0, 0, 0, 0};
    const Bytes data = {0x2A, 0, 0, 0};
    Bytes file;
    // The cast gives the three pointers one type; without it the braced list would mix Bytes* and
    // const Bytes* and its type could not be deduced.
    for (const Bytes* part : {&header, static_cast<const Bytes*>(&metadata), &data})
        file.insert(file.end(), part->begin(), part->end());
    return file;
}

// Overwrites four bytes with the value, highest byte first as the header stores it: 133 at offset
// 4 becomes 0, 0, 0, 133.
void SetWord(Bytes& bytes, size_t at, uint32_t value)
{
    for (size_t index = 0; index < 4; ++index)
        bytes[at + index] = uint8_t(value >> (24 - 8 * index));
}
} // namespace

using SerializedFileHeaderTest = FileSystemTest;

TEST_F(SerializedFileHeaderTest, HandAssembledFileOpensWithItsObjectAndExternal)
{
    const std::string path = m_Root + "/level0";
    WriteDiskFile(path, HandAssembledFile());
    SerializedFile file;
    ASSERT_EQ(file.InitializeRead(path.c_str(), {}, kSerializedFileBlockSize, 0), SerializedFile::kInitializeRead);
    EXPECT_FALSE(file.HasTypeTrees());
    EXPECT_EQ(file.GetTargetPlatform(), 9);
    // Fatal on a mismatch, because the next line indexes the first entry.
    ASSERT_EQ(file.GetObjects().size(), 1u);
    const ObjectInfo& object = file.GetObjects()[0];
    EXPECT_EQ(object.localIdentifier, 2);
    // The entry stores start 0; the reader reports it with the data offset 128 added.
    EXPECT_EQ(object.byteStart, 128u);
    EXPECT_EQ(object.byteSize, 4u);
    EXPECT_EQ(object.classID, 7);
    EXPECT_EQ(object.scriptTypeIndex, -1);
    ASSERT_EQ(file.GetExternalRefs().size(), 1u);
    EXPECT_EQ(file.GetExternalRefs()[0].pathName, "a.assets");
    EXPECT_EQ(file.GetExternalRefs()[0].type, 3);
}

TEST_F(SerializedFileHeaderTest, HeaderChecksGiveTheirResults)
{
    struct WordEdit
    {
        size_t at;
        uint32_t value;
    };
    struct HeaderCase
    {
        const char* name;
        std::vector<WordEdit> edits;
        int32_t result;
    };
    // Offsets 0, 4, 8 and 12 hold the metadata size, file size, version and data offset. The
    // bounds are missed narrowly: 133 is one past the 132-byte file, and metadata size 113 ends at
    // 20 + 113 = 133. All ones would wrap to 19 if 20 were added in 32 bits.
    const HeaderCase cases[] = {
        {"version 16", {{8, 16}}, SerializedFile::kInitializeVersionTooNew},
        {"version 1", {{8, 1}}, SerializedFile::kInitializeFailed},
        {"metadata size all ones", {{0, 0xFFFFFFFF}}, SerializedFile::kInitializeFailed},
        {"data offset past the file", {{12, 133}}, SerializedFile::kInitializeFailed},
        {"file size past the stream", {{4, 133}}, SerializedFile::kInitializeFailed},
        {"file size zero", {{4, 0}}, SerializedFile::kInitializeFailed},
        {"metadata past the file", {{0, 113}}, SerializedFile::kInitializeFailed},
        {"version 8 with metadata size 0", {{8, 8}, {0, 0}}, SerializedFile::kInitializeFailed},
        {"metadata size 0", {{0, 0}}, SerializedFile::kInitializeFailed},
        // The object then lies inside the claimed 19 bytes and the metadata is in the stream.
        {"file shorter than its header", {{4, 19}, {12, 0}}, SerializedFile::kInitializeFailed},
    };
    for (const HeaderCase& check : cases)
    {
        // Each case starts from an unedited image, so edits do not accumulate.
        Bytes bytes = HandAssembledFile();
        for (const WordEdit& edit : check.edits)
            SetWord(bytes, edit.at, edit.value);
        const std::string path = m_Root + "/header";
        WriteDiskFile(path, bytes);
        SerializedFile file;
        EXPECT_EQ(file.InitializeRead(path.c_str(), {}, kSerializedFileBlockSize, 0), check.result) << check.name;
    }
    Bytes endianness = HandAssembledFile();
    // Offset 16 is a single byte after the four words, so it is set directly rather than with
    // SetWord.
    endianness[16] = 2;
    WriteDiskFile(m_Root + "/endianness", endianness);
    SerializedFile file;
    EXPECT_EQ(file.InitializeRead((m_Root + "/endianness").c_str(), {}, kSerializedFileBlockSize, 0), SerializedFile::kInitializeFailed);
    // One byte less than the 20-byte header.
    WriteDiskFile(m_Root + "/short", Bytes(19, 0));
    SerializedFile shortFile;
    EXPECT_EQ(shortFile.InitializeRead((m_Root + "/short").c_str(), {}, kSerializedFileBlockSize, 0), SerializedFile::kInitializeFailed);
}
