/*
 * Handles one material at a time, between two waits that drain the procedural system's queue. The
 * unload half runs first, and the output states it finds decide whether the load half runs. That
 * half either uploads directly or marks the material and leaves generation to the system.
 */
#include "Runtime/Textures/Procedural/ProceduralMaterialReload.h"

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"

void ReloadProceduralMaterials(bool unload, bool load)
{
    ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr();
    if (system)
        system->WaitForAll();
    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    FindInstanceIDsOfClass(ProceduralMaterial::kClassID, instanceIDs, true);
    for (int32_t instanceID : instanceIDs)
    {
        auto* material = dynamic_cast<ProceduralMaterial*>(LookUpLiveObject(instanceID));
        if (!material)
            continue;
        // Without unload no state is checked, so load alone decides. With it, one output in
        // neither state, say the third of three, holds back the whole material.
        bool reload = true;
        if (unload)
            for (const ProceduralTextureReference& reference : material->m_Textures)
                if (auto* texture = dynamic_cast<ProceduralTexture*>(LookUpLiveObject(reference.instanceID)))
                {
                    const int32_t state = texture->GetOutputInfo().contentState;
                    if (state == kProceduralContentBaked || state == kProceduralContentGenerated)
                    {
                        texture->InvalidateUploadParameters();
                        texture->UnloadFromGfxDevice(false);
                    }
                    else
                        reload = false;
                }
        if (!load || !reload)
            continue;
        if (material->GetLoadingMode() == kProceduralLoadBakeAndDiscard)
        {
            for (const ProceduralTextureReference& reference : material->m_Textures)
                if (auto* texture = dynamic_cast<ProceduralTexture*>(LookUpLiveObject(reference.instanceID)))
                    texture->UploadToGfxDevice();
            continue;
        }
        // Marked before the request, since a queued generation works on a snapshot copied from the
        // material.
        for (ProceduralMaterialInput& input : material->m_Data.m_Inputs)
            input.flags |= kProceduralInputApplyNext;
        material->m_Data.m_Flags |= kProceduralRegenerateAll;
        material->RequestRegeneration();
    }
    // On the main thread this wait runs Update itself, so queued generations finish and their
    // images are uploaded before returning.
    if (system)
        system->WaitForAll();
}
