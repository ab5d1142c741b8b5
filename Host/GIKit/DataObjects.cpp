/*
 * Turns kit streams into objects and frees them again. The four readers share one template: it
 * checks the stream's magic and version, allocates the object, reads the fixed bytes, then walks
 * the blocks in stream order, keeping or skipping each by a slot table. The texture loader instead
 * walks tagged chunks and takes texels from the body chunk. Claimed lengths are compared with the
 * stream's remaining bytes before a buffer is allocated. Buffers and objects go through GeoAlloc
 * and GeoFree, so the allocator that made them must still be installed when they are released.
 */
#include "Host/GIKit/DataObjects.h"

#include <cstring>
#include <utility>

#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/Core/Utilities/LogAssert.h"

namespace gikit
{
namespace
{
// Copies rather than casts, because a byte array promises no int32 alignment. The offset is in
// bytes, and the caller keeps offset + 4 within the header.
int32_t ReadHeaderInt(const uint8_t* header, int offset)
{
    int32_t value;
    std::memcpy(&value, header + offset, sizeof value);
    return value;
}

Hash128 ReadHeaderGuid(const uint8_t* header)
{
    Hash128 guid;
    std::memcpy(&guid, header, sizeof guid);
    return guid;
}

// Asks for one element of the full size, so a partial read counts as 0 and fails. Zero bytes
// succeed without touching the stream.
bool ReadExactly(IGeoStream& stream, void* data, size_t bytes)
{
    return bytes == 0 || stream.Read(data, bytes, 1) == 1;
}

bool ReadKitHeader(IGeoStream& stream, uint32_t version)
{
    uint32_t words[2];
    return stream.Read(words, sizeof(uint32_t), 2) == 2 && words[0] == kGeoMagic && words[1] == version;
}

// The comparison keeps the unsigned subtraction from wrapping when a seek has gone past the end.
uint64_t BytesLeft(const IGeoStream& stream, uint64_t streamLength)
{
    uint64_t position = stream.GetPosition();
    return position < streamLength ? streamLength - position : 0;
}

// Fills the block, its buffer taken from the kit allocator. False on a damaged length or a
// missing buffer; a short payload read only clears the stream's health. A length past the
// stream's end fails before the buffer is taken, or is cut to the bytes left.
bool ReadKeptBlock(IGeoStream& stream, uint64_t streamLength, bool cutAtEnd, DataBlock& block)
{
    if (stream.Read(&block.wordA, sizeof(uint16_t), 1) != 1 || stream.Read(&block.wordB, sizeof(uint16_t), 1) != 1 ||
        stream.Read(&block.length, sizeof(int32_t), 1) != 1)
        return false;
    // Taken after the 8 bytes of words and length, so it counts payload bytes only.
    const uint64_t left = BytesLeft(stream, streamLength);
    if (block.length > 0 && uint64_t(block.length) > left)
    {
        if (!cutAtEnd)
            return false;
        // The cast fits, since left is smaller than a positive int32. Cutting comes before the
        // size limit: a claimed 0x7FFFFFFF with 3 bytes left becomes 3 and passes.
        block.length = int32_t(left);
    }
    if (block.length > kMaxBlockBytes)
        return false;
    // An empty block is valid: its data stays null and its length stays as read, even when
    // negative.
    if (block.length < 1)
        return true;
    block.data = GeoAlloc(size_t(block.length), 16);
    if (!block.data)
        return false;
    // Elements of one byte keep whatever part arrives. The count is ignored here because checked
    // kinds look at IsOk once all blocks are read.
    stream.Read(block.data, 1, size_t(block.length));
    return true;
}

// Steps over the payload without allocating; a length of zero or less moves nothing.
bool SkipBlock(IGeoStream& stream)
{
    uint16_t words[2];
    int32_t length;
    if (stream.Read(words, sizeof(uint16_t), 2) != 2 || stream.Read(&length, sizeof length, 1) != 1)
        return false;
    if (length > 0)
        stream.SetPosition(stream.GetPosition() + uint64_t(length));
    return true;
}

// These overloads tell the template which bytes lie between the kit header and the first block:
// the id for two kinds, the whole header array for the other two.
std::pair<void*, size_t> FixedPart(InputWorkspace& object)
{
    return {&object.id, sizeof object.id};
}
std::pair<void*, size_t> FixedPart(ClusterAlbedoWorkspaceMaterialData& object)
{
    return {&object.id, sizeof object.id};
}
std::pair<void*, size_t> FixedPart(RadSystemCore& object)
{
    return {object.header, sizeof object.header};
}
std::pair<void*, size_t> FixedPart(RadProbeSetCore& object)
{
    return {object.header, sizeof object.header};
}

// slotOf[i] is the slot of stream block i, or -1 when it is skipped. Unchecked kinds keep what a
// truncated stream held.
template <typename Object, size_t StreamBlocks>
Object* ReadKitObject(IGeoStream& stream, uint64_t streamLength, uint32_t version, const int (&slotOf)[StreamBlocks],
                      bool checked)
{
    // Nothing is allocated until the header matches, so this exit has nothing to free.
    if (!ReadKitHeader(stream, version))
        return nullptr;
    Object* object = GeoNew<Object>();
    if (!object)
        return nullptr;
    auto [fixed, fixedBytes] = FixedPart(*object);
    bool read = ReadExactly(stream, fixed, fixedBytes);
    // Stops at the first failure, since the next block's start is then unknown. With slots {0, -1,
    // 2, -1}, the third stream block lands in blocks[2] and the second and fourth are passed over.
    for (size_t i = 0; read && i < StreamBlocks; ++i)
        read = slotOf[i] < 0 ? SkipBlock(stream) : ReadKeptBlock(stream, streamLength, !checked, object->blocks[slotOf[i]]);
    // An unchecked object is returned even after a failed read; blocks not reached keep their null
    // data. A checked one also needs IsOk, which alone reveals a short payload.
    if (!checked || (read && stream.IsOk()))
        return object;
    ReleaseDataObject(object);
    return nullptr;
}

template <typename Object>
void ReleaseWithBlocks(Object* object)
{
    if (!object)
        return;
    // Buffers go first because the object holds their pointers and DataBlock has no destructor to
    // free them.
    for (DataBlock& block : object->blocks)
        GeoFree(block.data);
    GeoDelete(object);
}

// The tag has no terminating zero, so it is compared and printed as exactly four characters.
bool ReadTag(IGeoStream& stream, char (&tag)[4], uint32_t& length)
{
    return stream.Read(tag, 1, 4) == 4 && stream.Read(&length, sizeof length, 1) == 1;
}

bool TagIs(const char (&tag)[4], const char* expected)
{
    return std::memcmp(tag, expected, 4) == 0;
}
} // namespace

Hash128 RadSystemCore::GetGuid() const
{
    return ReadHeaderGuid(header);
}
int32_t RadSystemCore::GetWidth() const
{
    // The GUID fills bytes 0 to 15, so the int32 fields follow at 16, 20, 24 and 28.
    return ReadHeaderInt(header, 16);
}
int32_t RadSystemCore::GetHeight() const
{
    return ReadHeaderInt(header, 20);
}
bool RadSystemCore::IsDirectional() const
{
    return (ReadHeaderInt(header, 24) & 1) != 0;
}
int32_t RadSystemCore::GetPointCount() const
{
    return ReadHeaderInt(header, 28);
}
Hash128 RadProbeSetCore::GetGuid() const
{
    return ReadHeaderGuid(header);
}
int32_t RadProbeSetCore::GetProbeCount() const
{
    return ReadHeaderInt(header, 16);
}

InputWorkspace* ReadInputWorkspace(IGeoStream& stream, uint64_t streamLength)
{
    static constexpr int kSlots[] = {0, 1, 2, 3, 4};
    return ReadKitObject<InputWorkspace>(stream, streamLength, kInputWorkspaceVersion, kSlots, true);
}

ClusterAlbedoWorkspaceMaterialData* ReadClusterAlbedoWorkspaceMaterialData(IGeoStream& stream, uint64_t streamLength)
{
    // The slots shift down by one here: the second stream block goes to blocks[0] and the third to
    // blocks[1].
    static constexpr int kSlots[] = {-1, 0, 1};
    return ReadKitObject<ClusterAlbedoWorkspaceMaterialData>(stream, streamLength, kMaterialDataVersion, kSlots, false);
}

RadSystemCore* ReadRadSystemCore(IGeoStream& stream, uint64_t streamLength)
{
    static constexpr int kSlots[] = {0, -1, 2, -1};
    return ReadKitObject<RadSystemCore>(stream, streamLength, kRadSystemCoreVersion, kSlots, true);
}

RadProbeSetCore* ReadRadProbeSetCore(IGeoStream& stream, uint64_t streamLength)
{
    static constexpr int kSlots[] = {0, -1, 2, 3, 4, 5};
    return ReadKitObject<RadProbeSetCore>(stream, streamLength, kRadProbeSetCoreVersion, kSlots, true);
}

void ReleaseDataObject(InputWorkspace* object)
{
    ReleaseWithBlocks(object);
}
void ReleaseDataObject(ClusterAlbedoWorkspaceMaterialData* object)
{
    ReleaseWithBlocks(object);
}
void ReleaseDataObject(RadSystemCore* object)
{
    ReleaseWithBlocks(object);
}
void ReleaseDataObject(RadProbeSetCore* object)
{
    ReleaseWithBlocks(object);
}

GeoRGBXTexture* GeoRGBXTexture::Create()
{
    return GeoNew<GeoRGBXTexture>();
}

void GeoRGBXTexture::Release()
{
    // Valid only for a texture made by Create, and the object is gone afterwards.
    GeoDelete(this);
}

GeoRGBXTexture::~GeoRGBXTexture()
{
    GeoFree(m_Texels);
}

bool GeoRGBXTexture::Load(IGeoStream& stream, uint64_t streamLength)
{
    char tag[4];
    uint32_t formLength, versionLength, version;
    if (!ReadTag(stream, tag, formLength) || !TagIs(tag, "FORM"))
        return false;
    // The form length counts from just after its own field, so it includes the form type. The sum
    // is 64-bit and cannot wrap at 4 GiB.
    const uint64_t formEnd = stream.GetPosition() + formLength;
    char formType[4];
    if (stream.Read(formType, 1, 4) != 4)
        return false;
    if (!TagIs(formType, "RTEX"))
    {
        ConsolePrint("Stream is not a GeoRGBXTexture object\n");
        return false;
    }
    if (!ReadTag(stream, tag, versionLength) || !TagIs(tag, "VERS") || versionLength < 4 ||
        stream.Read(&version, sizeof version, 1) != 1)
        return false;
    // Passes over what is left of the version chunk plus the pad byte of an odd length: 4 skips
    // nothing, 5 skips 2. The check for at least 4 keeps the subtraction from wrapping.
    stream.SetPosition(stream.GetPosition() + (versionLength - 4) + (versionLength & 1));
    bool haveBody = false;
    while (stream.IsOk() && stream.GetPosition() < formEnd)
    {
        uint32_t length;
        if (!ReadTag(stream, tag, length))
            return false;
        // Fixed before the body is read, so the next chunk is found however much LoadBody
        // consumed. A length of 3 advances 4.
        const uint64_t next = stream.GetPosition() + length + (length & 1);
        if (TagIs(tag, "BODY"))
        {
            // A later body replaces an earlier one, as LoadBody frees the old texels.
            if (!LoadBody(stream, length, streamLength))
                return false;
            haveBody = true;
        }
        else
            ConsolePrint("Unknown block : %c%c%c%c\n", tag[0], tag[1], tag[2], tag[3]);
        stream.SetPosition(next);
    }
    return haveBody && stream.IsOk();
}

bool GeoRGBXTexture::LoadBody(IGeoStream& stream, uint32_t length, uint64_t streamLength)
{
    if (length > BytesLeft(stream, streamLength))
        return false;
    int32_t size[2];
    if (length < 16 || stream.Read(size, sizeof(int32_t), 2) != 2 || stream.Read(m_ExtraWords, sizeof(uint32_t), 2) != 2)
        return false;
    int64_t texels = int64_t(size[0]) * size[1];
    // Signs are tested separately because two negative sizes give a positive product. The 16 bytes
    // are the two sizes and two extra words: a 2 x 1 image needs a length of at least 24.
    if (size[0] < 0 || size[1] < 0 || texels > kMaxRGBXTexels || uint64_t(texels) * 4 > uint64_t(length) - 16)
        return false;
    GeoFree(m_Texels);
    m_Texels = nullptr;
    // The size stays 0 x 0 until the texels are fully read, so a failed load never reports the old
    // or the claimed size.
    m_Width = m_Height = 0;
    // An image with either side zero loads as 0 x 0 with null texels.
    if (texels == 0)
        return true;
    m_Texels = static_cast<uint32_t*>(GeoAlloc(size_t(texels) * 4, 16));
    if (!m_Texels || stream.Read(m_Texels, 4, size_t(texels)) != size_t(texels))
        return false;
    m_Width = size[0];
    m_Height = size[1];
    return true;
}
} // namespace gikit
