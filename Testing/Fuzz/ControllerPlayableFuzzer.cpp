// Controllers from outside, played. The first byte picks the read (plain or swapped) and, in its
// high bits, how many clips the controller lists; eight drive bytes follow, then the constant as
// controllers store it. A constant the check refuses is never played (as the controller asset
// refuses it); any other is played by a controller playable for eight frames whose steps,
// parameter writes and go-to-state requests come from the drive bytes, with every layer's state
// answers read each frame. Halfway the memory is made one block and a recorded image of it,
// damaged by the drive bytes, is restored, as a recording played back would.
#include <cstring>
#include <vector>

#include "Runtime/Animation/Controller/AnimatorControllerTestSupport.h"
#include "Runtime/Animation/Controller/ControllerConstantTestSupport.h"
#include "Runtime/Animation/Controller/ControllerConstantValidation.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Animator/Evaluation/BlobTestSupport.h"
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"
#include "Testing/ObjectModelEnvironment.h"

using namespace pelvaro;

namespace
{
constexpr size_t kDriveBytes = 8;
constexpr uint32_t kMostClips = 7;

// The animator's classes and a few clips, made on the first input and kept for the process.
struct PlayableFuzzWorld
{
    PlayableFuzzWorld()
    {
        for (uint32_t i = 0; i < kMostClips; ++i)
            clips.push_back(PPtr<AnimationClip>(&animation::fixtures::CreateAnimatorFloatClip({0, float(i)})));
    }
    ObjectModelEnvironment environment{&RegisterAnimatorClasses};
    std::vector<PPtr<AnimationClip>> clips;
};

void ReadEveryLayer(const AnimatorControllerPlayable& playable)
{
    for (uint32_t layer = 0; layer < playable.GetLayerCount(); ++layer)
    {
        AnimatorStateInfo info;
        for (auto which : {AnimatorControllerPlayable::LayerState::kCurrent, AnimatorControllerPlayable::LayerState::kNext,
                           AnimatorControllerPlayable::LayerState::kExit})
            playable.GetLayerStateInfo(int32_t(layer), which, info);
        AnimatorTransitionInfo transition;
        playable.GetTransitionInfo(int32_t(layer), transition);
        playable.GetLayerWeight(int32_t(layer));
    }
}

// One frame: a step of 0 to 7 sixtieths, a write of parameter f (of the constant's) and maybe a
// go-to-state request for a state a layer has.
void DriveFrame(AnimatorControllerPlayable& playable, const animation::ControllerConstant& constant, uint32_t frame,
                uint8_t drive, double& time)
{
    const ValueArrayConstant& parameters = *constant.m_Values;
    if (parameters.m_Count > 0)
    {
        const ValueConstant& entry = parameters.m_ValueArray[frame % parameters.m_Count];
        playable.SetFloat(entry.m_ID, float(drive) / 32.0f - 2.0f);
        playable.SetInteger(entry.m_ID, int32_t(drive) - 128);
        playable.SetBool(entry.m_ID, drive & 1);
    }
    if ((drive & 8) && constant.m_StateMachineCount > 0)
    {
        const animation::StateMachineConstant& machine = *constant.m_StateMachineArray[0];
        if (machine.m_StateConstantCount > 0)
        {
            const uint32_t id = machine.m_StateConstantArray[(drive >> 4) % machine.m_StateConstantCount]->m_FullPathID;
            int32_t layer = -1, state = -1;
            if (playable.FindState(id, layer, state))
                playable.GotoState(id, layer, float(drive >> 4) / 8.0f, float(drive & 3) / 8.0f, 0);
        }
    }
    FrameData step;
    step.m_PreviousTime = time;
    time += double(drive & 7) / 60.0;
    step.m_Time = time;
    playable.PrepareFrame(step);
    playable.SendQueuedMessages();
    playable.AdvanceFirstEvaluation();
    ReadEveryLayer(playable);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size <= 1 + kDriveBytes)
        return 0;
    static PlayableFuzzWorld* world = new PlayableFuzzWorld();
    const uint8_t* drive = data + 1;
    const std::vector<uint8_t> bytes(data + 1 + kDriveBytes, data + size);
    BlobTransferContext outer;
    animation::testing::ControllerConstantOwner owner;
    if (data[0] & 1)
        blobtesting::ReadBlob<SwappedReadTransfer>(owner, bytes, outer);
    else
        blobtesting::ReadBlob<ReadTransfer>(owner, bytes, outer);
    const uint32_t clipCount = (data[0] >> 2) % (kMostClips + 1);
    if (!owner.m_Controller || animation::ValidateControllerConstant(*owner.m_Controller, clipCount))
        return 0;

    AnimatorController& controller = *CreateObject<AnimatorController>(kMemAnimation);
    controller.m_Controller = owner.m_Controller;
    controller.m_AnimationClips.assign(world->clips.begin(), world->clips.begin() + clipCount);
    {
        AnimatorControllerPlayable playable;
        playable.SetController(&controller);
        double time = 0;
        for (uint32_t frame = 0; frame < kDriveBytes; ++frame)
        {
            if (frame == kDriveBytes / 2)
            {
                playable.MakeMemoryRelocatable();
                const auto* block = reinterpret_cast<const uint8_t*>(playable.GetControllerMemory());
                std::vector<uint8_t> image(block, block + playable.GetMemoryBlockSize());
                if (!image.empty())
                {
                    // The drive bytes of the first half name a byte of the image and what it becomes.
                    image[(size_t(drive[0]) << 8 | drive[1]) % image.size()] ^= drive[2];
                    if (drive[3] & 1)
                        image.resize(image.size() - std::min<size_t>(image.size(), drive[3] >> 1));
                    playable.RestoreMemory(image.data(), image.size());
                    ReadEveryLayer(playable);
                }
            }
            DriveFrame(playable, *owner.m_Controller, frame, drive[frame], time);
        }
        playable.SetController(nullptr);
    }
    // The owner frees the constant with its allocator.
    controller.m_Controller = nullptr;
    Object::DestroySingle(&controller);
    return 0;
}
