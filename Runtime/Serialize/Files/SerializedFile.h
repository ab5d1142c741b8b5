#pragma once
// The reader of one serialized file: a 20-byte big-endian header, the metadata (type entries
// with their trees, object entries, script references, external references) and the object
// data. It checks every size and position against the file before trusting it, answers
// questions about the objects it holds and reads one object's bytes into an object already
// produced, choosing the plain, byte-swapped or type-tree-checked read. It never produces
// objects or assigns instance identifiers.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Serialize/Files/FileCacherRead.h"
#include "Runtime/Serialize/Files/ResourceImage.h"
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

// How an object is read: a read for the loading thread marks its transfer so, and the class
// bodies then leave what only the main thread may do for the wake-up.
enum SerializedFileReadMode : int32_t
{
    kReadObjectOnCallingThread = 0,
    kReadObjectForLoadingThread = 1,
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

    // The file at [base, base + file size) of the stream at path, read in blocks of
    // cacheBlockSize bytes; streamEnd -1 is the stream's length. The file keeps the images.
    int32_t InitializeRead(const char* path, ResourceImageGroup resourceImages, uint64_t cacheBlockSize,
                           uint32_t options, uint64_t base = 0, int64_t streamEnd = -1);

    bool IsAvailable(int64_t localIdentifier) const { return Find(localIdentifier) != nullptr; }
    // The stored class of the object; -1 when the file has no such object.
    int32_t GetClassID(int64_t localIdentifier) const;
    int64_t GetHighestID() const { return m_Objects.empty() ? 0 : m_Objects.back().localIdentifier; }
    // What producing the object needs: its class, its script (file index -1 and identifier 0
    // when it has none) and the label to allocate it under; false when the file has no such object.
    bool GetProduceData(int64_t localIdentifier, int32_t& classID, LocalSerializedObjectIdentifier& scriptReference,
                        MemoryLabel& memoryLabel) const;
    static bool IsScriptTypeID(int32_t typeIdentifier) { return typeIdentifier < 0; }
    // The identifiers of the objects whose class can be produced, in file order.
    void GetAllFileIDs(std::vector<int64_t>& identifiers) const;
    // Fills the object from its bytes and hands back the tree its type was stored with (null
    // when the file has none) and whether the checked read ran; false when the file has no such
    // object.
    bool ReadObject(int64_t localIdentifier, SerializedFileReadMode mode, bool persistent,
                    const TypeTree** storedTypeTree, bool* readWithTypeTree, Object& object);
    void AddExternalRef(const FileIdentifier& identifier) { m_Externals.push_back(identifier); }
    // Converts the references of the objects read (the persistent manager's file identifiers).
    void SetLocalIdentifierMapper(LocalIdentifierMapper* mapper) { m_Mapper = mapper; }
    // Drops one reference; the last one frees the reader, the images, the types, the objects,
    // the script references and the externals.
    void Release();

    const std::vector<ObjectInfo>& GetObjects() const { return m_Objects; }
    const std::vector<FileIdentifier>& GetExternalRefs() const { return m_Externals; }
    const std::vector<LocalSerializedObjectIdentifier>& GetScriptTypes() const { return m_ScriptTypes; }
    const std::map<int32_t, SerializedType>& GetTypes() const { return m_Types; }
    const ResourceImageGroup& GetResourceImages() const { return m_ResourceImages; }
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
    // The entry's index, the object count when absent.
    size_t FindIndex(int64_t localIdentifier) const;
    // The type entry of an object, made when missing and remembered for the object.
    SerializedType& TypeOf(size_t objectIndex);
    void ReportSizeMismatch(const Object& object, const ObjectInfo& info, uint64_t bytesRead) const;

    std::unique_ptr<FileCacherRead> m_Reader;
    ResourceImageGroup m_ResourceImages;
    std::map<int32_t, SerializedType> m_Types;
    std::vector<ObjectInfo> m_Objects;
    // Per object, its type entry once read (entries of the ordered map never move).
    std::vector<SerializedType*> m_ObjectTypes;
    // The index of the last entry found: a search starts after it.
    mutable std::atomic<size_t> m_LastFound{0};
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
    std::atomic<int32_t> m_ReferenceCount{1};
};

// Owns a serialized file made with new: gives up the owner's reference, then frees the reader.
struct SerializedFileRelease
{
    void operator()(SerializedFile* file) const
    {
        file->Release();
        delete file;
    }
};
using SerializedFilePtr = std::unique_ptr<SerializedFile, SerializedFileRelease>;
