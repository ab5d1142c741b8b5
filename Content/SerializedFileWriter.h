#pragma once
// Lays out a serialized file exactly as the engine's reader reads it: the big-endian header, the
// metadata (release, target platform, types with their trees, objects sorted by path
// identifier unless the layout says otherwise, script references, externals) and the object data. Writes the current format
// version 15 and, for tests, the older layouts and big-endian files.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Serialize/Files/SerializedFile.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"

struct ContentObject
{
    int64_t pathID = 0;
    int32_t typeID = 0;
    uint16_t classID = 0;
    int16_t scriptTypeIndex = -1;
    // The object's bytes in the file's byte order.
    std::vector<uint8_t> data;
};

struct SerializedFileLayout
{
    int32_t version = kSerializedFileCurrentVersion;
    bool bigEndian = false;
    int32_t targetPlatform = kSerializedFileTargetPlatform;
    std::string release;
    bool typeTrees = true;
    // False keeps the objects in the order they were added, as a damaged file may hold them.
    bool sortObjects = true;
};

// The hashes stored with a type: the script's identifier (script types only) and the layout hash.
struct ContentTypeHashes
{
    uint8_t scriptID[16] = {};
    uint8_t typeHash[16] = {};
};

class SerializedFileWriter
{
public:
    explicit SerializedFileWriter(SerializedFileLayout layout);

    void AddType(int32_t typeID, const TypeTree& tree) { m_Types.insert_or_assign(typeID, tree); }
    // Hashes of a type added before; all zero otherwise (format versions 13 and later store them).
    void SetTypeHashes(int32_t typeID, const ContentTypeHashes& hashes) { m_Hashes.insert_or_assign(typeID, hashes); }
    void AddObject(ContentObject object) { m_Objects.push_back(std::move(object)); }
    // An object of a script behaviour, its bytes in the file's byte order. Its layout is its
    // script's: each distinct tree becomes a script type of its own (identifiers -1, -2, ...),
    // and the script it names ("m_Script", found in its bytes through the tree) enters the
    // file's script table.
    void AddScriptBehaviour(int64_t pathID, const TypeTree& tree, std::vector<uint8_t> data);
    void AddScript(const LocalSerializedObjectIdentifier& script) { m_Scripts.push_back(script); }
    void AddExternal(const FileIdentifier& external) { m_Externals.push_back(external); }

    std::vector<uint8_t> Write() const;
    const SerializedFileLayout& GetLayout() const { return m_Layout; }

private:
    std::vector<uint8_t> WriteMetadata(const std::vector<const ContentObject*>& objects,
                                       const std::vector<uint32_t>& starts) const;

    SerializedFileLayout m_Layout;
    std::map<int32_t, TypeTree> m_Types;
    std::map<int32_t, ContentTypeHashes> m_Hashes;
    std::vector<ContentObject> m_Objects;
    std::vector<LocalSerializedObjectIdentifier> m_Scripts;
    std::vector<FileIdentifier> m_Externals;
};

// The object's bytes as its write transfer gives them (native order); with file identifiers in
// the flags, references are written through the mapper.
std::vector<uint8_t> WriteObjectData(Object& object, uint32_t flags = 0, LocalIdentifierMapper* mapper = nullptr);
// The object's current type tree.
TypeTree MakeTypeTree(Object& object);
// An object's type, written and in the file's byte order, added to the writer: script behaviours
// as script types, every other object under its class.
void AddLiveObject(SerializedFileWriter& writer, Object& object, int64_t pathID, uint32_t flags = 0,
                   LocalIdentifierMapper* mapper = nullptr);
