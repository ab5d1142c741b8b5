#pragma once
// Linking of procedural materials: the kit's linker keeps only the outputs the materials use,
// converts each to its texture's pixel format and channel layout and writes one block of linked
// data, which one engine handle then runs for every material of the pass. Runs on the thread that
// generates (one pass at a time); the counts are atomic because materials are released elsewhere.
//
// PackProceduralMaterials links a batch on the calling thread into one counted
// ProceduralMaterialLinkedData (32-byte aligned; data, engine handle, atomic pending count, budget
// step 0 and idle setting 4): per material (broken ones and mode 3 skipped) the linked UIDs start
// as the package UIDs, stored inputs without identifiers get them from a link of the package alone,
// the package is pushed once per pass and again for a second instance of one prototype (the kit's
// renames reach the material through OnLinkerUIDCollision), ShuffleOutputs converts each output
// (usage modes 3 and 4, alpha sources, inverted alpha, alpha first for ARGB32; kit formats by
// GetKitPixelFormat), and with flag 0x20 "$outputsize" and "$randomseed" are fixed as truncated
// integers. The shuffled outputs are selected last material first (a refused one breaks that
// material alone), the batch linked (a single material with 0x80 reuses or saves its archive's
// result, which the record then holds the archive data for), the engine handle made over it and
// every input mapped to the handle's index (an unmapped one breaks its material); each linked
// material takes a reference, a pending count and flag 0x8000, its previous linked data dropped.
// The messages name the kit's calls; the record's last release forgets the budget holder and
// releases the handle. GetProceduralMemoryBudget: 64 MiB, 128 MiB, 256 MiB, 0, then 1.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Host/ProceduralMaterialKit/ProceduralMaterialKit.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

struct ProceduralMaterialData;
struct ProceduralMaterialInput;
struct ProceduralOutputInfo;
class ProceduralMaterialArchiveData;

// The linked data and engine handle shared by the materials of one linking pass: one reference
// per material and one for the pass while it runs. Made under kMemProceduralMaterialKit,
// 32-byte aligned; the last reference releases the handle (through the system) and the data.
class alignas(32) ProceduralMaterialLinkedData : public ThreadSharedObject
{
public:
    ProceduralMaterialLinkedData() = default;

    uint8_t* data = nullptr;
    ProceduralMaterialKit::Handle* handle = nullptr;
    // Materials linked by the pass whose result the main thread has not taken yet.
    std::atomic<int32_t> pendingCount{0};
    // Set when `data` is the archive's saved link result, which the archive frees; the archive
    // data is held so it outlives the handle reading it.
    ProceduralMaterialArchiveData* packageOwner = nullptr;
    int32_t budgetStep = 0;
    int32_t idleBudgetSetting = 4;

protected:
    ~ProceduralMaterialLinkedData() override;
};

// Links the materials; on return each that succeeded has kProceduralLinkedByLastPass and refers
// to the pass's linked data, each that failed is broken.
void PackProceduralMaterials(const std::vector<ProceduralMaterialData*>& materials);

// Shuffles every output of a material into its texture's format; 0 or the linker's error code.
int32_t ShuffleOutputs(ProceduralMaterialKit::LinkerHandle* handle, std::vector<ProceduralOutputInfo>& outputs,
                       std::vector<ProceduralMaterialInput>& inputs);

// The linker's UID collision callback, applied to the material being pushed.
void OnLinkerUIDCollision(ProceduralMaterialKit::LinkerHandle* handle, uint32_t kind, uint32_t oldUID, uint32_t newUID);

// Copies linked bytes into memory of the procedural label; false when none can be had.
bool StoreLinkedData(ProceduralMaterialLinkedData& record, const uint8_t* bytes, size_t size);

// The kit pixel format an output of this texture format is shuffled into.
uint32_t GetKitPixelFormat(int32_t textureFormat);

// The engine's byte budget of a budget step or setting.
uint64_t GetProceduralMemoryBudget(int32_t budgetStep);
