// Mixer constants as mixer assets store them: the first byte picks the read (plain, swapped, or
// checked against the current layout), the rest is the constant. A constant the read and the
// validation accept is built into a runtime on a kit without sound, updated through a snapshot
// change and torn down.
#include <cstdlib>

#include "Content/AudioMixerWriter.h"
#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Animator/Evaluation/BlobTestSupport.h"
#include "Runtime/Audio/mixer/AudioMixerConstantTransfer.h"
#include "Runtime/Audio/mixer/AudioMixerRuntime.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"

namespace
{
template <class Kind>
void ReadConstant(AudioMixerConstant& constant, const std::vector<uint8_t>& stored, pelvaro::BlobTransferContext& context,
                  const TypeTree* tree)
{
    AudioMixerConstantRoot root{&constant};
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(stored.begin(), stored.end());
    MemoryCacheReader provider(bytes);
    Kind transfer(0, kMemTempAlloc);
    transfer.SetUserData(&context);
    if constexpr (std::is_same_v<Kind, CheckedReadTransfer>)
        transfer.SetStoredType(tree->Root(), 0);
    transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
    transfer.TransferRoot(root);
    transfer.GetCachedReader().End();
}

soundkit::System& Kit()
{
    static soundkit::System* kit = [] {
        auto* made = new soundkit::System();
        made->SetOutput(soundkit::kOutputNoSound);
        if (made->Init() != soundkit::kOk)
            std::abort();
        return made;
    }();
    return *kit;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::vector<uint8_t> bytes(data + 1, data + size);
    pelvaro::memory::PelvaroAllocator allocator(kMemAudio);
    pelvaro::BlobTransferContext context{&allocator};
    AudioMixerConstant* constant = CreateAudioMixerConstant(allocator);
    switch (data[0] % 3)
    {
    case 0:
        ReadConstant<ReadTransfer>(*constant, bytes, context, nullptr);
        break;
    case 1:
        ReadConstant<SwappedReadTransfer>(*constant, bytes, context, nullptr);
        break;
    default:
    {
        AudioMixerConstant layout;
        const TypeTree tree = AudioMixerConstantTypeTree(layout);
        ReadConstant<CheckedReadTransfer>(*constant, bytes, context, &tree);
    }
    }
    std::string reason;
    if (!context.fault && ValidateAudioMixerConstant(*constant, reason))
    {
        soundkit::System& kit = Kit();
        AudioMixerRuntime* runtime = AudioMixerRuntime::Create(*constant, kit, allocator, data[0] / 3, true);
        AudioMixerRuntime::Update(*constant, *runtime, kit, 0.1f, 1e-8f);
        AudioMixerRuntime::BeginTransition(*runtime, int32_t(constant->snapshotCount - 1), 0.5f);
        AudioMixerRuntime::Update(*constant, *runtime, kit, 0.3f, 1e-8f);
        kit.Update(0.05);
        AudioMixerRuntime::Destroy(runtime, *constant, kit, allocator);
    }
    DestroyAudioMixerConstant(constant, allocator);
    return 0;
}
