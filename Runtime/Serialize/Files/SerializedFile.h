#pragma once
// The reader of one serialized file: a 20-byte big-endian header, the metadata (type entries
// with their trees, object entries, script references, external references) and the object
// data. It checks every size and position against the file before trusting it, answers
// questions about the objects it holds and reads one object's bytes into an object already
// produced, choosing the plain, byte-swapped or type-tree-checked read. It never produces
// objects or assigns instance identifiers.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Serialize/Files/FileCacherRead.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"

class Object;
class LocalIdentifierMapper;

constexpr int32_t kSerializedFileCurrentVersion = 15;
constexpr int32_t kSerializedFileTargetPlatform = 9;
constexpr uint32_t kSerializedFileHeaderSize = 20;

struct FileIdentifier
{
    std::string pathName;
    int32_t type = 0;
    uint32_t guid[4] = {};
};

struct LocalSerializedObjectIdentifier
{
    int32_t localSerializedFileIndex = 0;
    int64_t localIdentifierInFile = 0;
};

struct ObjectInfo
{
    int64_t localIdentifier = 0;
    uint32_t byteStart = 0;
    uint32_t byteSize = 0;
    int32_t typeID = 0;
    uint16_t classID = 0;
    int16_t scriptTypeIndex = -1;
    uint8_t stripped = 0;
};

struct SerializedType
{
    uint8_t scriptID[16] = {};
    uint8_t typeHash[16] = {};
    std::unique_ptr<TypeTree> tree;
    // -1 not compared yet, 0 equal to the running program's tree, 1 different.
    int32_t equalState = -1;
};

class SerializedFile
{
public:
    enum InitializeResult : int32_t
    {
        kInitializeFailed = -1,
        kInitializeRead = 0,
        kInitializeVersionTooNew = 1,
    };

    SerializedFile() = default;
    SerializedFile(const SerializedFile&) = delete;
    SerializedFile& operator=(const SerializedFile&) = delete;

    // The file at [base, base + file size) of the stream at path; streamEnd -1 is the stream's length.
    int32_t InitializeRead(const char* path, uint32_t options, uint64_t base = 0, int64_t streamEnd = -1);

    bool IsAvailable(int64_t localIdentifier) const { return Find(localIdentifier) != nullptr; }
    int32_t GetClassID(int64_t localIdentifier) const { return Find(localIdentifier)->classID; }
    int64_t GetHighestID() const { return m_Objects.empty() ? 0 : m_Objects.back().localIdentifier; }
    // The identifiers of the objects whose class can be produced, in file order.
    void GetAllFileIDs(std::vector<int64_t>& identifiers) const;
    // Fills the object from its bytes; false when the file has no such object.
    bool ReadObject(int64_t localIdentifier, bool persistent, Object& object, bool* readWithTypeTree);
    void AddExternalRef(const FileIdentifier& identifier) { m_Externals.push_back(identifier); }
    // Converts the references of the objects read (the persistent manager's file identifiers).
    void SetLocalIdentifierMapper(LocalIdentifierMapper* mapper) { m_Mapper = mapper; }

    const std::vector<ObjectInfo>& GetObjects() const { return m_Objects; }
    const std::vector<FileIdentifier>& GetExternalRefs() const { return m_Externals; }
    const std::vector<LocalSerializedObjectIdentifier>& GetScriptTypes() const { return m_ScriptTypes; }
    const std::map<int32_t, SerializedType>& GetTypes() const { return m_Types; }
    bool HasTypeTrees() const { return m_HasTypeTrees; }
    bool IsSwapped() const { return m_Swap; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    int32_t GetVersion() const { return m_Version; }

private:
    class MetadataCursor;
    int32_t ReadHeader();
    bool ReadMetadata(const std::vector<uint8_t>& metadata, uint32_t dataOffset, uint64_t objectLimit);
    bool ReadTypes(MetadataCursor& cursor);
    bool ExtractScriptReferences();
    void PatchClasses();
    const ObjectInfo* Find(int64_t localIdentifier) const;
    void ReportSizeMismatch(const Object& object, const ObjectInfo& info, uint64_t bytesRead) const;

    std::unique_ptr<FileCacherRead> m_Reader;
    std::map<int32_t, SerializedType> m_Types;
    std::vector<ObjectInfo> m_Objects;
    std::vector<LocalSerializedObjectIdentifier> m_ScriptTypes;
    std::vector<FileIdentifier> m_Externals;
    LocalIdentifierMapper* m_Mapper = nullptr;
    std::string m_Path;
    uint64_t m_Base = 0;
    uint64_t m_StreamEnd = 0;
    uint32_t m_Options = 0;
    int32_t m_Version = 0;
    int32_t m_TargetPlatform = -2;
    bool m_Swap = false;
    bool m_HasTypeTrees = false;
};
