/*
 * Races the linking of one material on a second thread against the release of its linked data on
 * the test's own thread. Each pass gives the material a new record and drops the old one, while a
 * mutex-guarded queue carries a second reference across, so the last release can fall on either
 * thread. The system has to outlive all the records.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialLinker.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"

namespace
{
namespace kit = ProceduralMaterialKit;

constexpr int kPasses = 20;

// A thread links a material pass after pass while this thread takes each pass's linked data and
// drops the last reference to it: the counts, the budget holder and the handle's release meet.
TEST(ProceduralMaterialLinkerConcurrency, LinkedDataIsReleasedOnAnotherThreadWhileLinkingGoesOn)
{
    CreateProceduralMaterialSystem();
    kit::PackageBuilder builder;
    kit::PackageGraph& graph = builder.AddGraph("Stone");
    graph.inputs = {{10, "colour", kit::kInputFloat4, kit::FloatBits(1, 0, 0, 1)}};
    graph.outputs = {{100, 1, kit::Generator::ConstantColour, {10, 0}}};
    const std::vector<uint8_t> package = builder.Build();
    ProceduralMaterialArchiveData* archive = KV_NEW(ProceduralMaterialArchiveData, kMemProceduralMaterialKit);
    archive->m_PackageData.assign(package.begin(), package.end());

    ProceduralMaterialData material;
    material.m_PrototypeName = "Stone";
    material.HoldPackageData(archive);
    ProceduralMaterialInput input;
    input.name = "colour";
    input.internalIdentifier = 10;
    material.m_Inputs.push_back(input);
    ProceduralOutputInfo output;
    output.textureInstanceID = 1;
    output.textureFormat = kTexFormatRGBA32;
    output.m_ProceduralTextureUID = uint64_t(100) << 32;
    material.outputs.push_back(output);

    std::mutex lock;
    std::condition_variable linked;
    std::deque<ProceduralMaterialLinkedData*> handedOver;
    bool done = false;
    std::thread linker([&] {
        for (int pass = 0; pass < kPasses; ++pass)
        {
            PackProceduralMaterials({&material});
            auto* record = static_cast<ProceduralMaterialLinkedData*>(material.linkedData);
            // With no record to hand over the loop ends early but still reaches `done`, so the
            // other thread stops waiting and the released count shows the failure.
            if (!record)
                break;
            // The queue's own reference is taken before the next pass can run, because that pass
            // drops the material's one.
            record->Retain();
            std::lock_guard<std::mutex> hold(lock);
            handedOver.push_back(record);
            linked.notify_one();
        }
        std::lock_guard<std::mutex> hold(lock);
        done = true;
        linked.notify_one();
    });

    ProceduralMaterialSystem& system = *GetProceduralMaterialSystemPtr();
    int released = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::unique_lock<std::mutex> hold(lock);
    while (std::chrono::steady_clock::now() < deadline)
    {
        // The predicate is tested before sleeping, so an early notify is not lost; when `done` is
        // set with records still queued, the loop goes on to drain them.
        linked.wait_until(hold, deadline, [&] { return done || !handedOver.empty(); });
        if (handedOver.empty())
        {
            if (done)
                break;
            continue;
        }
        ProceduralMaterialLinkedData* record = handedOver.front();
        handedOver.pop_front();
        // Releasing outside the lock lets the linker hand over further records while a handle is
        // being torn down.
        hold.unlock();
        EXPECT_EQ(record->pendingCount.load(), 1);
        system.SetBudgetHolder(record);
        record->Release(kMemProceduralMaterialKit);
        ++released;
        hold.lock();
    }
    hold.unlock();
    linker.join();
    EXPECT_EQ(released, kPasses);
    EXPECT_EQ(material.m_Flags & kProceduralBroken, 0u);
    // The material still holds the last record, so this has to come before the holder is checked
    // and before the system, through which handles are released, is destroyed.
    material.ReleaseReferences();
    // Every pass's record is gone, so whichever was the holder was forgotten.
    EXPECT_EQ(system.GetBudgetHolder(), nullptr);
    archive->Release(kMemProceduralMaterialKit);
    DestroyProceduralMaterialSystem();
}
} // namespace
