/*
 * Opens a serialized file and fills objects from it. InitializeRead comes first: it creates the
 * cached reader, checks the header, parses the metadata into tables of types, objects, scripts and
 * externals, and adjusts class IDs. The lookups then search the object table, and ReadObject uses
 * an entry to find the bytes and to choose between a plain read and one guided by the stored type
 * tree. The version, byte order and base offset found on opening steer the later steps. Dropping
 * the last reference empties the tables.
 */
#include "Runtime/Serialize/Files/SerializedFile.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/TypeTreeStorage.h"

namespace
{
constexpr int32_t kUserBehaviourClassID = 114;
constexpr uint32_t kAllHideFlags = 0x3F;

// The header's words are big-endian whatever order the rest of the file has. Each byte is widened
// before its shift, so a first byte of 0x80 or more does not overflow a signed int.
uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}
} // namespace

// Reads the metadata in the file's byte order; any read past its end clears ok and yields zeros.
class SerializedFile::MetadataCursor
{
public:
    MetadataCursor(const uint8_t* start, const uint8_t* end, bool swap) : cursor(start), end(end), m_Start(start), m_Swap(swap) {}

    template <class T>
    T Read()
    {
        T value{};
        // Compares with the bytes left instead of forming a pointer beyond the end. The cursor
        // never passes end, so the difference cannot be negative.
        if (size_t(end - cursor) < sizeof(T))
        {
            ok = false;
            cursor = end;
            return value;
        }
        // Copied and not read through a cast pointer, because metadata values may lie at unaligned
        // positions.
        std::memcpy(&value, cursor, sizeof(T));
        cursor += sizeof(T);
        if (m_Swap)
            SwapEndianBytes(value);
        return value;
    }
    void ReadBytes(void* destination, size_t size)
    {
        // On a short read the destination is left as it was, so callers must look at ok before
        // they use it.
        if (size_t(end - cursor) < size)
        {
            ok = false;
            cursor = end;
            return;
        }
        std::memcpy(destination, cursor, size);
        cursor += size;
    }
    // Every stored text ends in a zero byte; one that runs to the end of the metadata is damage.
    std::string ReadString()
    {
        std::string text;
        if (cursor >= end || !std::memchr(cursor, 0, size_t(end - cursor)))
            ok = false;
        // Called even after ok was cleared; end bounds the read, so an unterminated text does not
        // run over.
        ReadMetadataString(text, cursor, end);
        return text;
    }
    // To a multiple of 4 counted from the first metadata byte.
    void Align()
    {
        const size_t offset = size_t(cursor - m_Start);
        // The outer modulo turns a padding of 4 into 0: offset 5 gives 3 bytes and offset 8 gives
        // none.
        const size_t padding = (4 - offset % 4) % 4;
        if (size_t(end - cursor) < padding)
            ok = false;
        cursor += std::min(padding, size_t(end - cursor));
    }
    // A count of entries of at least minimumSize bytes each that fits in what is left.
    int32_t ReadCount(size_t minimumSize)
    {
        const int32_t count = Read<int32_t>();
        // Bounds the count by what could be stored. With 100 bytes left and entries of at least
        // 20, up to 5 pass, so a damaged count cannot cause a huge reservation.
        if (count < 0 || size_t(count) > size_t(end - cursor) / minimumSize)
        {
            ok = false;
            return 0;
        }
        return count;
    }
    bool IsSwapped() const { return m_Swap; }

    const uint8_t* cursor;
    const uint8_t* end;
    // Nothing sets this back to true, so a caller may read several fields and check once at the
    // end.
    bool ok = true;

private:
    // Stays at the first metadata byte, from which Align counts.
    const uint8_t* m_Start;
    bool m_Swap;
};

// The serialized file may lie inside a larger one: base is where it starts and streamEnd where its
// container stops. A negative streamEnd means the end of the file on disk, and a larger one is cut
// to it.
int32_t SerializedFile::InitializeRead(const char* path, ResourceImageGroup resourceImages, uint64_t cacheBlockSize,
                                       uint32_t options, uint64_t base, int64_t streamEnd)
{
    m_Path = path;
    m_ResourceImages = std::move(resourceImages);
    m_Options = options | kTransferFromSerializedFile;
    m_Base = base;
    m_Reader = std::make_unique<FileCacherRead>(path, cacheBlockSize);
    if (!m_Reader->Exists())
        return kInitializeFailed;
    m_StreamEnd = streamEnd < 0 ? m_Reader->GetLength() : std::min<uint64_t>(uint64_t(streamEnd), m_Reader->GetLength());
    return ReadHeader();
}

int32_t SerializedFile::ReadHeader()
{
    // The first test guarantees that the subtraction in the second cannot wrap, and the form used
    // avoids adding to a base that may be huge.
    if (m_StreamEnd < kSerializedFileHeaderSize || m_Base > m_StreamEnd - kSerializedFileHeaderSize)
        return kInitializeFailed;
    uint8_t header[kSerializedFileHeaderSize];
    ReadThroughCache(*m_Reader, header, m_Base, sizeof(header));
    const uint32_t metadataSize = ReadBigEndian32(header);
    const uint32_t fileSize = ReadBigEndian32(header + 4);
    m_Version = int32_t(ReadBigEndian32(header + 8));
    uint32_t dataOffset = ReadBigEndian32(header + 12);
    if (metadataSize == 0xFFFFFFFF || m_Version < 2)
        return kInitializeFailed;
    // Has its own result, so a caller can tell a file from a newer format from a damaged one.
    if (m_Version > kSerializedFileCurrentVersion)
        return kInitializeVersionTooNew;
    // The sum is made in 64 bits. The stream may go on past this file, so the size is checked as a
    // bound and not for equality.
    if (fileSize == 0 || fileSize == 0xFFFFFFFF || m_Base + fileSize > m_StreamEnd)
        return kInitializeFailed;

    uint8_t endianness = header[16];
    uint64_t metadataStart = kSerializedFileHeaderSize;
    uint64_t metadataBytes = metadataSize;
    uint64_t objectLimit = fileSize;
    // From version 9 the metadata follows the header directly and the byte order is in header byte
    // 16. Object positions count from dataOffset.
    if (m_Version >= 9)
    {
        // The metadata must lie inside the file as well, so the file holds at least the header.
        if (dataOffset > fileSize || fileSize < kSerializedFileHeaderSize || metadataSize == 0 ||
            metadataSize > fileSize - kSerializedFileHeaderSize)
            return kInitializeFailed;
    }
    else
    {
        if (metadataSize == 0 || metadataSize > fileSize)
            return kInitializeFailed;
        // Before version 9 the metadata closes the file and its first byte is the byte order. With
        // a file of 1000 bytes and metadata of 200, that byte is at 800, the metadata proper is
        // 199 bytes from 801, and objects must end by 800.
        ReadThroughCache(*m_Reader, &endianness, m_Base + fileSize - metadataSize, 1);
        metadataStart = fileSize - metadataSize + 1;
        metadataBytes = metadataSize - 1;
        dataOffset = 0;
        objectLimit = fileSize - metadataSize;
    }
    if (endianness > 1)
        return kInitializeFailed;
    m_Swap = endianness == 1;
    std::vector<uint8_t> metadata(static_cast<size_t>(metadataBytes));
    ReadThroughCache(*m_Reader, metadata.data(), m_Base + metadataStart, metadataBytes);
    if (!ReadMetadata(metadata, dataOffset, objectLimit))
        return kInitializeFailed;
    // Files up to version 10 have no script table, so it is built from the objects themselves.
    // This must come before PatchClasses, which reads the script indices.
    if (m_Version <= 10 && !ExtractScriptReferences())
        return kInitializeFailed;
    PatchClasses();
    return kInitializeRead;
}

bool SerializedFile::ReadTypes(MetadataCursor& cursor)
{
    int32_t count = 0;
    if (m_Version >= 13)
    {
        // From version 13 a flag tells whether trees are stored. Before that there is no flag, and
        // having any types at all means that trees follow.
        m_HasTypeTrees = cursor.Read<uint8_t>() != 0;
        count = cursor.ReadCount(4);
    }
    else
    {
        count = cursor.ReadCount(4);
        m_HasTypeTrees = count > 0;
    }
    for (int32_t index = 0; index < count && cursor.ok; ++index)
    {
        const int32_t typeID = cursor.Read<int32_t>();
        // Creates the entry on first sight; a type ID listed twice writes to the same entry again.
        SerializedType& type = m_Types[typeID];
        if (m_Version >= 13)
        {
            // Only negative type IDs are followed by a script identifier. Reading one for another
            // type would shift everything after it.
            if (typeID < 0)
                cursor.ReadBytes(type.scriptID, sizeof(type.scriptID));
            cursor.ReadBytes(type.typeHash, sizeof(type.typeHash));
        }
        if (m_HasTypeTrees && cursor.ok)
        {
            type.tree = std::make_unique<TypeTree>(kMemTypeTree);
            // Works on the cursor's own position, so the next type is read from where this tree
            // ended. A tree that fails is dropped before the whole file is refused.
            if (!ReadTypeTree(*type.tree, cursor.cursor, cursor.end, m_Version, cursor.IsSwapped()))
            {
                type.tree.reset();
                return false;
            }
        }
    }
    return cursor.ok;
}

// Reads the tables in their stored order. Each version check decides whether a field is present,
// so even fields that are not kept must be consumed or all later ones would be misread.
bool SerializedFile::ReadMetadata(const std::vector<uint8_t>& metadata, uint32_t dataOffset, uint64_t objectLimit)
{
    MetadataCursor cursor(metadata.data(), metadata.data() + metadata.size(), m_Swap);
    const std::string release = m_Version >= 7 ? cursor.ReadString() : std::string();
    if (m_Version >= 8)
    {
        m_TargetPlatform = cursor.Read<int32_t>();
        if (cursor.ok && m_TargetPlatform != kSerializedFileTargetPlatform)
        {
            KV_LOG_ERROR(FormatString("The file can not be loaded because it was created for another build target that "
                                      "is not compatible with this platform.\nPlease make sure to build AssetBundles "
                                      "using the build target platform that it is used by.\nFile's Build target is: %d\n",
                                      m_TargetPlatform));
            return false;
        }
    }
    if (!ReadTypes(cursor))
        return false;
    // Versions 7 to 13 have four bytes here whose value is not used.
    if (m_Version >= 7 && m_Version <= 13)
        cursor.Read<int32_t>();

    // 20 bytes is the smallest entry: four 32-bit values and two of 16 bits. Later versions only
    // add to it.
    const int32_t objectCount = cursor.ReadCount(20);
    m_Objects.reserve(size_t(objectCount));
    // Objects are found by binary search, so the table must ascend strictly.
    for (int32_t index = 0; index < objectCount && cursor.ok; ++index)
    {
        ObjectInfo info;
        if (m_Version >= 14)
        {
            // Entries with 64-bit identifiers start at a multiple of 4. The single byte at the end
            // of a version 15 entry is what would otherwise throw the next one off.
            cursor.Align();
            info.localIdentifier = cursor.Read<int64_t>();
        }
        else
        {
            info.localIdentifier = cursor.Read<int32_t>();
        }
        info.byteStart = cursor.Read<uint32_t>();
        info.byteSize = cursor.Read<uint32_t>();
        info.typeID = cursor.Read<int32_t>();
        info.classID = cursor.Read<uint16_t>();
        // Both branches consume two bytes. For version 10 and below the index keeps its default
        // until ExtractScriptReferences sets it.
        if (m_Version >= 11)
            info.scriptTypeIndex = cursor.Read<int16_t>();
        else
            cursor.Read<uint16_t>();
        if (m_Version >= 15)
            info.stripped = cursor.Read<uint8_t>();
        // Added in 64 bits so that the sums cannot wrap. An object must end within objectLimit,
        // which came from a 32-bit size, so storing the start in 32 bits again loses nothing.
        const uint64_t start = uint64_t(info.byteStart) + dataOffset;
        if (uint64_t(info.byteStart) + info.byteSize > 0xFFFFFFFFu || start + info.byteSize > objectLimit)
            return false;
        // From here on byteStart counts from the start of the serialized file and no longer from
        // its data section; readers add just m_Base.
        info.byteStart = uint32_t(start);
        if (!m_Objects.empty() && info.localIdentifier <= m_Objects.back().localIdentifier)
            return false;
        m_Objects.push_back(info);
    }
    if (!cursor.ok)
        return false;

    // Without type trees the layout cannot be compared with the program's, so the release must
    // match instead. A file without objects and the builtin resources are exempt.
    if (!m_Objects.empty() && !m_HasTypeTrees && (m_Options & kTransferBuiltinResources) == 0)
    {
        const size_t newline = release.find('\n');
        // A release text with a line break is judged by what follows the break, which must be "2".
        // Any other must equal the engine's release in full.
        const bool matches = newline != std::string::npos ? release.substr(newline + 1) == "2" : release == kEngineReleaseString;
        if (!matches)
        {
            KV_LOG_ERROR("Invalid serialized file version. File: \"" + m_Path + "\". Expected version: " +
                         kEngineReleaseString + ". Actual version: " + release + ".");
            return false;
        }
    }

    if (m_Version >= 11)
    {
        // The smallest script entry is two 32-bit values, 8 bytes.
        const int32_t scriptCount = cursor.ReadCount(8);
        for (int32_t index = 0; index < scriptCount && cursor.ok; ++index)
        {
            LocalSerializedObjectIdentifier script;
            script.localSerializedFileIndex = cursor.Read<int32_t>();
            if (m_Version >= 14)
            {
                cursor.Align();
                script.localIdentifierInFile = cursor.Read<int64_t>();
            }
            else
            {
                script.localIdentifierInFile = cursor.Read<int32_t>();
            }
            m_ScriptTypes.push_back(script);
        }
    }

    // An external takes at least one byte, the zero that ends its path.
    const int32_t externalCount = cursor.ReadCount(1);
    for (int32_t index = 0; index < externalCount && cursor.ok; ++index)
    {
        FileIdentifier external;
        // Version 6 and later store one more text ahead of the GUID, which is read past and not
        // kept.
        if (m_Version >= 6)
            cursor.ReadString();
        if (m_Version >= 5)
        {
            for (uint32_t& word : external.guid)
                word = cursor.Read<uint32_t>();
            external.type = cursor.Read<int32_t>();
        }
        external.pathName = cursor.ReadString();
        m_Externals.push_back(external);
    }
    // The closing text is not kept either, but reading it makes a file cut short here fail.
    if (m_Version >= 5)
        cursor.ReadString();
    return cursor.ok;
}

// Finds where m_Script lies in each script behaviour by adding up the sizes of the fields before
// it in the stored type tree, then reads the reference at that place. Any object for which this
// fails makes the whole opening fail.
bool SerializedFile::ExtractScriptReferences()
{
    for (ObjectInfo& info : m_Objects)
    {
        if (info.classID != kUserBehaviourClassID)
            continue;
        const auto type = m_Types.find(info.typeID);
        if (type == m_Types.end() || !type->second.tree)
        {
            KV_LOG_ERROR("Script extraction failure");
            return false;
        }
        uint64_t offset = 0;
        TypeTreeCursor child = type->second.tree->Root().FirstChild();
        for (; !child.IsNull() && std::strcmp(child.Name(), "m_Script") != 0; child = child.NextSibling())
        {
            // A size of -1 gives no fixed length, so the position of the fields behind it is
            // unknown. The test after the loop turns this into a failure.
            if (child.GetNode().m_ByteSize == -1)
                break;
            offset += uint32_t(child.GetNode().m_ByteSize);
            // Rounds up to 4 from the object's start: 12 bytes and then an aligned field of 1 byte
            // give 13, which becomes 16.
            if (child.GetNode().m_MetaFlag & kMetaAlignAfter)
                offset = (offset + 3) & ~uint64_t(3);
        }
        // The reference takes 8 bytes, a 32-bit file index and a 32-bit identifier, and must lie
        // inside the object.
        if (child.IsNull() || child.GetNode().m_ByteSize == -1 || offset + 8 > info.byteSize)
        {
            KV_LOG_ERROR("Script extraction failure");
            return false;
        }
        int32_t identifiers[2];
        ReadThroughCache(*m_Reader, identifiers, m_Base + info.byteStart + offset, sizeof(identifiers));
        if (m_Swap)
        {
            SwapEndianBytes(identifiers[0]);
            SwapEndianBytes(identifiers[1]);
        }
        const auto same = [&](const LocalSerializedObjectIdentifier& script) {
            return script.localSerializedFileIndex == identifiers[0] && script.localIdentifierInFile == identifiers[1];
        };
        // Objects with the same script share one entry. A new entry goes to the end, so indices
        // handed out earlier stay right.
        auto found = std::find_if(m_ScriptTypes.begin(), m_ScriptTypes.end(), same);
        if (found == m_ScriptTypes.end())
            found = m_ScriptTypes.insert(m_ScriptTypes.end(), {identifiers[0], identifiers[1]});
        info.scriptTypeIndex = int16_t(found - m_ScriptTypes.begin());
    }
    return true;
}

// Changes classID and leaves typeID alone, so the stored type is still found. Since the two then
// differ, ReadObject does not compare the trees for such an object.
void SerializedFile::PatchClasses()
{
    for (ObjectInfo& info : m_Objects)
    {
        if (info.classID == kUserBehaviourClassID && info.scriptTypeIndex >= 0 &&
            size_t(info.scriptTypeIndex) < m_ScriptTypes.size())
        {
            const LocalSerializedObjectIdentifier& script = m_ScriptTypes[size_t(info.scriptTypeIndex)];
            const int32_t fileIndex = script.localSerializedFileIndex;
            // File indices count from 1, so index 1 is the first external; 0 names no entry of
            // that table and is left out here.
            if (fileIndex >= 1 && size_t(fileIndex) <= m_Externals.size() && script.localIdentifierInFile == 12000)
            {
                const FileIdentifier& external = m_Externals[size_t(fileIndex - 1)];
                // Either the path or the GUID is enough; files before version 5 store no GUID and
                // can match by path alone.
                const bool defaultResources = external.pathName == "library/kolvi default resources" ||
                                              (external.guid[0] == 0 && external.guid[1] == 0 && external.guid[2] == 14 &&
                                               external.guid[3] == 0);
                if (defaultResources)
                {
                    info.classID = 218;
                    // Without a script index, GetProduceData reports the object as having no
                    // script.
                    info.scriptTypeIndex = -1;
                }
            }
        }
        // No new number in this list is also an old one, so going through all pairs changes a
        // class at most once.
        static constexpr std::pair<uint16_t, uint16_t> kRenamedClasses[] = {{241, 240}, {243, 273}, {245, 272}, {1012, 1011}};
        for (const auto& [from, to] : kRenamedClasses)
        {
            if (info.classID == from)
                info.classID = to;
        }
    }
}

// The pointer leads into the object table and is good until Release clears it.
const ObjectInfo* SerializedFile::Find(int64_t localIdentifier) const
{
    const size_t index = FindIndex(localIdentifier);
    return index < m_Objects.size() ? &m_Objects[index] : nullptr;
}

// Returns the table's size for an unknown identifier, so callers must compare before they index.
size_t SerializedFile::FindIndex(int64_t localIdentifier) const
{
    // Files are mostly read in file order: the entry after the last one found comes first.
    const size_t last = m_LastFound.load(std::memory_order_relaxed);
    // After entry 4 was found, 5 is tried and then 4. The remembered place is only a hint whose
    // identifier is checked, so relaxed ordering is enough and a stale value costs just a search.
    for (const size_t candidate : {last + 1, last})
        if (candidate < m_Objects.size() && m_Objects[candidate].localIdentifier == localIdentifier)
        {
            m_LastFound.store(candidate, std::memory_order_relaxed);
            return candidate;
        }
    // Relies on the strictly ascending identifiers that ReadMetadata enforces.
    const auto found = std::lower_bound(m_Objects.begin(), m_Objects.end(), localIdentifier,
                                        [](const ObjectInfo& info, int64_t id) { return info.localIdentifier < id; });
    if (found == m_Objects.end() || found->localIdentifier != localIdentifier)
        return m_Objects.size();
    const size_t index = size_t(found - m_Objects.begin());
    m_LastFound.store(index, std::memory_order_relaxed);
    return index;
}

// Gives the class after patching, or -1 for an unknown identifier.
int32_t SerializedFile::GetClassID(int64_t localIdentifier) const
{
    const ObjectInfo* info = Find(localIdentifier);
    return info ? info->classID : -1;
}

bool SerializedFile::GetProduceData(int64_t localIdentifier, int32_t& classID,
                                    LocalSerializedObjectIdentifier& scriptReference, MemoryLabel& memoryLabel) const
{
    const ObjectInfo* info = Find(localIdentifier);
    // The output parameters are left untouched when the object is unknown.
    if (!info)
        return false;
    classID = info->classID;
    // An index outside the script table counts as no script, which is reported as file index -1
    // and identifier 0.
    const bool hasScript = info->scriptTypeIndex >= 0 && size_t(info->scriptTypeIndex) < m_ScriptTypes.size();
    scriptReference = hasScript ? m_ScriptTypes[size_t(info->scriptTypeIndex)] : LocalSerializedObjectIdentifier{-1, 0};
    memoryLabel = kMemBaseObject;
    return true;
}

void SerializedFile::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last holder. The acquire
    // and release ordering makes the other holders' work visible before the tables are emptied.
    if (m_ReferenceCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    m_Reader.reset();
    m_ResourceImages = ResourceImageGroup();
    // These are pointers into m_Types, so they go before the entries they point to.
    m_ObjectTypes.clear();
    m_Types.clear();
    m_Objects.clear();
    m_ScriptTypes.clear();
    m_Externals.clear();
}

// Appends to the list without clearing it and leaves out objects whose class is unknown or has no
// factory.
void SerializedFile::GetAllFileIDs(std::vector<int64_t>& identifiers) const
{
    for (const ObjectInfo& info : m_Objects)
    {
        const ClassRecord* record = FindClassRecord(info.classID);
        if (record && record->factory)
            identifiers.push_back(info.localIdentifier);
    }
}

// Only logs; ReadObject still succeeds for an object whose size did not match.
void SerializedFile::ReportSizeMismatch(const Object&, const ObjectInfo& info, uint64_t bytesRead) const
{
    if (info.classID == kUserBehaviourClassID)
        KV_LOG_ERROR(FormatString("A script behaviour (%s) has a different serialization layout when loading. (Read %d "
                                  "bytes but expected %d bytes)\nDid you #ifdef KOLVI_EDITOR a section of your serialized "
                                  "properties in any of your scripts?",
                                  "script unknown or not yet loaded", int32_t(bytesRead), int32_t(info.byteSize)));
    else
        KV_LOG_ERROR(FormatString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected %d bytes)",
                                  ClassIDToName(info.classID), int32_t(bytesRead), int32_t(info.byteSize)));
}

SerializedType& SerializedFile::TypeOf(size_t objectIndex)
{
    // The pointer table is made on first use, with one place for each object.
    if (m_ObjectTypes.size() != m_Objects.size())
        m_ObjectTypes.assign(m_Objects.size(), nullptr);
    SerializedType*& type = m_ObjectTypes[objectIndex];
    // A type ID without a stored type gets an empty entry, whose missing tree sends ReadObject to
    // the plain read. The pointer kept here needs the entries of m_Types to stay in place.
    if (!type)
        type = &m_Types[m_Objects[objectIndex].typeID];
    return *type;
}

// Reads with the program's own layout if the stored tree is equal or absent, else field by field
// along the stored tree. A size mismatch is logged and the call still returns true; false means
// that the identifier is not in this file.
bool SerializedFile::ReadObject(int64_t localIdentifier, SerializedFileReadMode mode, bool persistent,
                                const TypeTree** storedTypeTree, bool* readWithTypeTree, Object& object)
{
    // Both outputs are set before the lookup, so they are defined even when the object is not
    // found.
    if (readWithTypeTree)
        *readWithTypeTree = false;
    if (storedTypeTree)
        *storedTypeTree = nullptr;
    const size_t index = FindIndex(localIdentifier);
    if (index >= m_Objects.size())
        return false;
    const ObjectInfo& info = m_Objects[index];
    SerializedType& type = TypeOf(index);
    // Script types are never compared with the running program: their layout is the script's.
    if (m_HasTypeTrees && !IsScriptTypeID(info.typeID) && info.classID == info.typeID && type.equalState == -1)
    {
        // Done for the first object of a type, and the result is kept with the type: 0 for equal,
        // 1 for different. Later objects skip the cost of building a tree.
        TypeTree current(kMemTypeTree);
        GenerateTypeTree(object, current, m_Options | kTransferCompareWithFile);
        type.equalState = type.tree && EqualTypeTrees(current.Root(), type.tree->Root()) ? 0 : 1;
    }
    // Built for this call from the file's options, so the loading thread flag does not carry over
    // to the next read.
    const uint32_t options = m_Options | kTransferFileIdentifiers | (m_Swap ? uint32_t(kTransferSwapEndian) : 0u) |
                             (mode == kReadObjectForLoadingThread ? uint32_t(kTransferLoadingThread) : 0u);
    object.SetPersistent(persistent);
    const uint64_t start = m_Base + info.byteStart;
    uint64_t bytesRead = 0;
    // Besides trees found different, this takes types left at -1, that is script types and patched
    // classes, which are read by their stored layout.
    if (type.tree && type.equalState != 0)
    {
        // The object starts from its reset state, because the stored type may lack some of its
        // fields.
        object.Reset();
        CheckedReadTransfer transfer(options, object.GetMemoryLabel());
        transfer.SetLocalIdentifierMapper(m_Mapper);
        transfer.SetStoredType(type.tree->Root(), start);
        transfer.GetCachedReader().InitRead(*m_Reader, start, info.byteSize);
        object.TransferCheckedReadVirtual(transfer);
        // End is a position in the reader's file, so the start is subtracted to get a length.
        bytesRead = transfer.GetCachedReader().End() - start;
        // Only reading too much is reported here, since a read guided by the stored tree may stop
        // short of the object's end. The plain read below must match exactly.
        if (bytesRead > info.byteSize)
            ReportSizeMismatch(object, info, bytesRead);
        if (readWithTypeTree)
            *readWithTypeTree = true;
    }
    else
    {
        // Shared by the swapped and the direct transfer, which are different classes; slot is the
        // member function of Object that fits the one passed.
        auto readWith = [&](auto& transfer, auto slot) {
            transfer.SetLocalIdentifierMapper(m_Mapper);
            transfer.GetCachedReader().InitRead(*m_Reader, start, info.byteSize);
            (object.*slot)(transfer);
            bytesRead = transfer.GetCachedReader().End() - start;
        };
        if (m_Swap)
        {
            SwappedReadTransfer transfer(options, object.GetMemoryLabel());
            readWith(transfer, &Object::TransferSwappedReadVirtual);
        }
        else
        {
            ReadTransfer transfer(options, object.GetMemoryLabel());
            // Of the three transfers, this is the one that gets the side file images.
            transfer.SetResourceImages(&m_ResourceImages);
            readWith(transfer, &Object::TransferReadVirtual);
        }
        if (bytesRead != info.byteSize)
            ReportSizeMismatch(object, info, bytesRead);
    }
    // The tree still belongs to this file, so the pointer must not be used after the last Release.
    if (storedTypeTree)
        *storedTypeTree = type.tree.get();
    // Set after the read, so that flags stored in the object do not replace them.
    if (m_Options & kTransferBuiltinResources)
        object.SetHideFlags(kAllHideFlags);
    return true;
}
