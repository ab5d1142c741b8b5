/*
 * Collects types, objects, script references and externals, and turns them into the bytes of a
 * serialized file when Write is called. Write lays out the object data first, because the metadata
 * lists each object's start, then lets WriteMetadata produce the tables for the chosen version,
 * and fills in the header last, once the sizes are known. AddLiveObject feeds the writer from an
 * existing object by generating its tree and bytes and bringing them into the file's byte order.
 * Write changes no member, so it can be called again after more has been added.
 */
#include "Content/SerializedFileWriter.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Objects/BaseObject.h"
#include "Runtime/Files/Archive/ArchiveFormat.h"
#include "Runtime/Serialize/Transfer/CommonStrings.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Runtime/Serialize/Transfer/TransferBase.h"
#include "Runtime/Serialize/Transfer/TypeTreeStorage.h"

namespace
{
constexpr uint32_t kObjectAlignment = 8;

// Appends values to a growing buffer and swaps the bytes of each number when asked. Text and raw
// bytes go in unchanged. The buffer is public so that AppendTypeTree can write straight into it.
class ByteWriter
{
public:
    explicit ByteWriter(bool swap) : m_Swap(swap) {}
    // The type of the argument decides how many bytes are stored, which is why callers cast counts
    // and flags to the exact width of the format's field.
    template <class T>
    void Put(T value)
    {
        if (m_Swap)
            SwapEndianBytes(value);
        const size_t at = bytes.size();
        bytes.resize(at + sizeof(T));
        std::memcpy(bytes.data() + at, &value, sizeof(T));
    }
    // The terminating zero is stored too, so an empty text takes one byte.
    void PutText(const std::string& text) { bytes.insert(bytes.end(), text.c_str(), text.c_str() + text.size() + 1); }
    void PutBytes(const void* data, size_t size)
    {
        const uint8_t* begin = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), begin, begin + size);
    }
    // Pads with zeros to a multiple of 4, counted from the start of this buffer: 5 bytes become 8,
    // and 8 stay 8.
    void Align() { bytes.resize((bytes.size() + 3) & ~size_t(3), 0); }
    bool IsSwapped() const { return m_Swap; }

    std::vector<uint8_t> bytes;

private:
    bool m_Swap;
};

// Overwrites four bytes that must already exist, high byte first whatever the layout's byte order:
// 15 becomes 00 00 00 0F.
void PutBigEndian32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int shift = 24, index = 0; shift >= 0; shift -= 8, ++index)
        out[at + size_t(index)] = uint8_t(value >> shift);
}

// The script reference "m_Script" of a behaviour's bytes: the fields before it have fixed sizes.
bool FindScriptReference(const TypeTree& tree, const std::vector<uint8_t>& data, bool swapped,
                         LocalSerializedObjectIdentifier& script)
{
    // Walks the root's direct children and adds up their stored sizes until the reference is
    // reached, so the offset is right only while every field before it has a fixed size.
    size_t offset = 0;
    for (TypeTreeCursor child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
    {
        const TypeTreeNode& node = child.GetNode();
        // A negative size gives no fixed width to step over, so the search ends and the caller
        // adds the behaviour without a script index.
        if (node.m_ByteSize < 0)
            return false;
        if (SerializeStringsEqual(child.Name(), "m_Script"))
        {
            // The reference takes 12 bytes, a 4-byte file index followed directly by an 8-byte
            // identifier. At offset 28 the data must hold at least 40 bytes.
            if (offset + sizeof(int32_t) + sizeof(int64_t) > data.size())
                return false;
            std::memcpy(&script.localSerializedFileIndex, &data[offset], sizeof(int32_t));
            std::memcpy(&script.localIdentifierInFile, &data[offset + sizeof(int32_t)], sizeof(int64_t));
            if (swapped)
            {
                SwapEndianBytes(script.localSerializedFileIndex);
                SwapEndianBytes(script.localIdentifierInFile);
            }
            return true;
        }
        offset += size_t(node.m_ByteSize);
        // Follows the padding in the data: a one-byte field at offset 12 that aligns after itself
        // moves the offset to 13 and then to 16.
        if (node.m_MetaFlag & kMetaAlignAfter)
            offset = (offset + 3) & ~size_t(3);
    }
    return false;
}
} // namespace

void SerializedFileWriter::AddScriptBehaviour(int64_t pathID, const TypeTree& tree, std::vector<uint8_t> data)
{
    int32_t typeID = -1;
    // Tries -1, -2 and so on until an identifier is free or holds an equal tree. With trees A and
    // B at -1 and -2, another B stops at -2 and a new C takes -3.
    for (auto found = m_Types.find(typeID); found != m_Types.end() && !EqualTypeTrees(found->second.Root(), tree.Root());
         found = m_Types.find(typeID))
        --typeID;
    // Adds the tree if the identifier is free and leaves an equal tree in place.
    m_Types.try_emplace(typeID, tree);
    ContentObject object{pathID, typeID, uint16_t(kClassID_UserBehaviour), -1, std::move(data)};
    LocalSerializedObjectIdentifier script;
    // Reads object.data because the bytes were moved there above. If no reference is found, the
    // script index stays -1 and the object is still added.
    if (FindScriptReference(tree, object.data, m_Layout.bigEndian, script))
    {
        const auto same = [&](const LocalSerializedObjectIdentifier& listed) {
            return listed.localSerializedFileIndex == script.localSerializedFileIndex &&
                   listed.localIdentifierInFile == script.localIdentifierInFile;
        };
        auto listed = std::find_if(m_Scripts.begin(), m_Scripts.end(), same);
        // Behaviours naming the same script share one entry. The iterator is taken from insert,
        // since growing the vector invalidates the earlier one.
        if (listed == m_Scripts.end())
            listed = m_Scripts.insert(m_Scripts.end(), script);
        object.scriptTypeIndex = int16_t(listed - m_Scripts.begin());
    }
    m_Objects.push_back(std::move(object));
}

SerializedFileWriter::SerializedFileWriter(SerializedFileLayout layout) : m_Layout(std::move(layout))
{
    // An empty release stands for the engine's own, so an empty one cannot be written.
    if (m_Layout.release.empty())
        m_Layout.release = kEngineReleaseString;
}

// The two lists run in parallel: starts[i] belongs to objects[i], in the order Write settled on.
// Each version test adds or drops a field, and a wrong one would shift everything the reader takes
// after it.
std::vector<uint8_t> SerializedFileWriter::WriteMetadata(const std::vector<const ContentObject*>& objects,
                                                         const std::vector<uint32_t>& starts) const
{
    const int32_t version = m_Layout.version;
    ByteWriter out(m_Layout.bigEndian);
    if (version >= 7)
        out.PutText(m_Layout.release);
    if (version >= 8)
        out.Put(m_Layout.targetPlatform);
    // From version 13 the type count is written even without trees, after a flag byte that tells
    // whether they follow. Earlier versions have no flag and show missing trees by a count of 0,
    // which the loop below matches by stopping at once.
    if (version >= 13)
    {
        out.Put(uint8_t(m_Layout.typeTrees ? 1 : 0));
        out.Put(int32_t(m_Types.size()));
    }
    else
    {
        out.Put(int32_t(m_Layout.typeTrees ? m_Types.size() : 0));
    }
    for (const auto& [typeID, tree] : m_Types)
    {
        if (version < 13 && !m_Layout.typeTrees)
            break;
        out.Put(typeID);
        if (version >= 13)
        {
            const auto stored = m_Hashes.find(typeID);
            const ContentTypeHashes hashes = stored != m_Hashes.end() ? stored->second : ContentTypeHashes();
            // Only script types, with their negative identifiers, carry these 16 extra bytes
            // before the layout hash.
            if (typeID < 0)
                out.PutBytes(hashes.scriptID, sizeof(hashes.scriptID));
            out.PutBytes(hashes.typeHash, sizeof(hashes.typeHash));
        }
        if (m_Layout.typeTrees)
            AppendTypeTree(tree, out.bytes, version, out.IsSwapped());
    }
    // Versions 7 to 13 have one more 32-bit word between the types and the object count, written
    // here as 0.
    if (version >= 7 && version <= 13)
        out.Put(int32_t(0));
    out.Put(int32_t(objects.size()));
    for (size_t index = 0; index < objects.size(); ++index)
    {
        const ContentObject& object = *objects[index];
        if (version >= 14)
        {
            // A version 15 entry takes 25 bytes, so without this step the next 64-bit identifier
            // would not start on a 4-byte boundary.
            out.Align();
            out.Put(object.pathID);
        }
        else
        {
            // Before version 14 identifiers have 32 bits, so the objects given to such a layout
            // need identifiers that fit.
            out.Put(int32_t(object.pathID));
        }
        out.Put(starts[index]);
        out.Put(uint32_t(object.data.size()));
        out.Put(object.typeID);
        out.Put(object.classID);
        out.Put(int16_t(version >= 11 ? object.scriptTypeIndex : 0));
        if (version >= 15)
            out.Put(uint8_t(0));
    }
    if (version >= 11)
    {
        out.Put(int32_t(m_Scripts.size()));
        for (const LocalSerializedObjectIdentifier& script : m_Scripts)
        {
            out.Put(script.localSerializedFileIndex);
            if (version >= 14)
            {
                out.Align();
                out.Put(script.localIdentifierInFile);
            }
            else
            {
                out.Put(int32_t(script.localIdentifierInFile));
            }
        }
    }
    out.Put(int32_t(m_Externals.size()));
    for (const FileIdentifier& external : m_Externals)
    {
        if (version >= 6)
            out.PutText("");
        if (version >= 5)
        {
            // Each word is swapped by itself; the order of the words stays the same in both byte
            // orders.
            for (uint32_t word : external.guid)
                out.Put(word);
            out.Put(external.type);
        }
        out.PutText(external.pathName);
    }
    if (version >= 5)
        out.PutText("");
    return out.bytes;
}

std::vector<uint8_t> SerializedFileWriter::Write() const
{
    // Pointers are sorted instead of the objects, so the stored order is kept and no object data
    // is copied. Objects with equal identifiers stay in the order they were added.
    std::vector<const ContentObject*> objects;
    for (const ContentObject& object : m_Objects)
        objects.push_back(&object);
    if (m_Layout.sortObjects)
        std::stable_sort(objects.begin(), objects.end(),
                         [](const ContentObject* a, const ContentObject* b) { return a->pathID < b->pathID; });

    // Object bytes, each on an 8-byte boundary, relative to the data start.
    std::vector<uint8_t> data;
    std::vector<uint32_t> starts;
    const bool metadataFirst = m_Layout.version >= 9;
    // Before version 9 the data area starts at 0 and positions count from the file start.
    const uint32_t dataBase = metadataFirst ? 0 : kSerializedFileHeaderSize;
    for (const ContentObject* object : objects)
    {
        // Pads before an object, never after the last: an object following 13 bytes of data starts
        // at 16.
        data.resize((data.size() + kObjectAlignment - 1) & ~size_t(kObjectAlignment - 1), 0);
        starts.push_back(uint32_t(data.size()) + dataBase);
        data.insert(data.end(), object->data.begin(), object->data.end());
    }
    const std::vector<uint8_t> metadata = WriteMetadata(objects, starts);

    std::vector<uint8_t> file(kSerializedFileHeaderSize, 0);
    uint32_t metadataSize = uint32_t(metadata.size());
    uint32_t dataOffset = 0;
    if (metadataFirst)
    {
        file.insert(file.end(), metadata.begin(), metadata.end());
        // Rounds the data start up to 16, so 100 bytes of header and metadata put the data at 112.
        // The objects' 8-byte boundaries then hold in the file as well.
        file.resize((file.size() + 15) & ~size_t(15), 0);
        dataOffset = uint32_t(file.size());
        file.insert(file.end(), data.begin(), data.end());
        file[16] = m_Layout.bigEndian ? 1 : 0;
    }
    else
    {
        file.insert(file.end(), data.begin(), data.end());
        // In the older layouts the byte order flag comes right before the metadata and counts as
        // part of it, hence the extra 1 in the size. With 200 bytes of file and a metadata size of
        // 61, the flag is at 200 - 61 = 139.
        file.push_back(m_Layout.bigEndian ? 1 : 0);
        file.insert(file.end(), metadata.begin(), metadata.end());
        metadataSize += 1;
    }
    PutBigEndian32(file, 0, metadataSize);
    PutBigEndian32(file, 4, uint32_t(file.size()));
    PutBigEndian32(file, 8, uint32_t(m_Layout.version));
    PutBigEndian32(file, 12, dataOffset);
    return file;
}

std::vector<uint8_t> WriteObjectData(Object& object, uint32_t flags, LocalIdentifierMapper* mapper)
{
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    // The transfer fills a temporary engine array; the caller gets a copy in a standard vector.
    WriteObjectToMemory(object, bytes, flags, mapper);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

TypeTree MakeTypeTree(Object& object)
{
    TypeTree tree(kMemTypeTree);
    GenerateTypeTree(object, tree, 0);
    return tree;
}

void AddLiveObject(SerializedFileWriter& writer, Object& object, int64_t pathID, uint32_t flags,
                   LocalIdentifierMapper* mapper)
{
    const TypeTree tree = MakeTypeTree(object);
    std::vector<uint8_t> data = WriteObjectData(object, flags, mapper);
    // Has to come before the object is handed over, because AddScriptBehaviour looks for the
    // script reference in bytes of the file's order. The tree tells the swap where each value
    // lies.
    if (writer.GetLayout().bigEndian)
        SwapStoredByteOrder(tree, data);
    const int32_t classID = object.GetClassID();
    if (classID == kClassID_UserBehaviour)
    {
        writer.AddScriptBehaviour(pathID, tree, std::move(data));
        return;
    }
    // Replaces a tree stored earlier for the same class, so the tree of the class's last added
    // object is the one written.
    writer.AddType(classID, tree);
    writer.AddObject({pathID, classID, uint16_t(classID), -1, std::move(data)});
}
