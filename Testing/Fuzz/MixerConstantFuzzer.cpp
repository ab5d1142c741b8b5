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

namespace
{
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
        pelvaro::blobtesting::ReadBlob<ReadTransfer>(*constant, bytes, context);
        break;
    case 1:
        pelvaro::blobtesting::ReadBlob<SwappedReadTransfer>(*constant, bytes, context);
        break;
    default:
    {
        AudioMixerConstant layout;
        pelvaro::blobtesting::ReadBlobChecked(*constant, pelvaro::blobtesting::BlobTypeTree(layout), bytes, context);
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
