#pragma once
// ProceduralMaterialArchive (class 184): the asset carrying one graph package of the
// procedural-material kit. The package bytes live in a counted ProceduralMaterialArchiveData, so
// materials and the generation thread keep them (and the link results saved beside them) after
// the asset itself is unloaded.
//
// ProceduralMaterialArchive (class 184, under NamedObject) carries one graph package of the
// procedural-material kit (Host/ProceduralMaterialKit) in a counted ProceduralMaterialArchiveData
// (a ThreadSharedObject made under kMemProceduralMaterialKit), so materials keep the bytes after
// the asset is unloaded. Stored form: m_PackageData, a byte vector whose array node and field node
// both align. The data also keeps the archive's instance identifier (set by AwakeFromLoad), per
// prototype name one saved link result (32-byte aligned; a second save of a name keeps the first
// and warns) and the linking pass's marks. RegisterProceduralMaterialClasses registers the
// procedural classes.
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

class ClassRegistry;

// Linked data blocks, saved in an archive or held by a linking pass, are 32-byte aligned.
constexpr size_t kProceduralLinkedDataAlignment = 32;

// Made under kMemProceduralMaterialKit with the archive's reference; each material holding the
// data adds one. The saved link results and the linking marks belong to the linking pass on the
// generation thread.
class ProceduralMaterialArchiveData : public ThreadSharedObject
{
public:
    ProceduralMaterialArchiveData();

    bool HasLinkedData(const std::string& prototypeName) const;
    // Only for a name HasLinkedData knows.
    const uint8_t* GetLinkedData(const std::string& prototypeName) const;
    // Copies the bytes into a new 32-byte aligned block under the name; false with a warning when
    // the name has a block already or the memory cannot be had, leaving the data as it was.
    bool SaveLinkedData(const std::string& prototypeName, const uint8_t* bytes, size_t size);

    // The owning archive's instance identifier, set when the archive is loaded.
    int32_t m_ArchiveInstanceID = 0;
    dynamic_array<uint8_t> m_PackageData;
    // Set while the package is pushed in the current linking pass, with the names pushed from it.
    bool m_Pushed = false;
    std::set<std::string> m_SeenNames;

protected:
    ~ProceduralMaterialArchiveData() override;

private:
    std::map<std::string, uint8_t*> m_LinkedData;
};

class ProceduralMaterialArchive : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(ProceduralMaterialArchive, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ProceduralMaterialArchive(MemoryLabel label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    ProceduralMaterialArchiveData* GetPackageData() const { return m_PackageData; }

protected:
    ~ProceduralMaterialArchive() override;

private:
    ProceduralMaterialArchiveData* m_PackageData;
};

// Registers the procedural-material classes.
void RegisterProceduralMaterialClasses(ClassRegistry& registry);
