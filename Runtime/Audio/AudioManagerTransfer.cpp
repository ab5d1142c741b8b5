// The audio manager's stored form after the global manager's part: the volume (marked as a
// project setting), the 3D scales, the speaker mode and the kit's start settings, the spatializer's
// name, then the two switches, each group aligned.
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"

namespace
{
constexpr uint32_t kVolumeMetaFlags = 0x800;
} // namespace

template <class TransferFunction>
void AudioManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Volume, "m_Volume", kVolumeMetaFlags);
    transfer.Transfer(m_RolloffScale, "Rolloff Scale");
    transfer.Transfer(m_DopplerFactor, "Doppler Factor");
    transfer.Transfer(m_DefaultSpeakerMode, "Default Speaker Mode");
    transfer.Transfer(m_SampleRate, "m_SampleRate");
    transfer.Transfer(m_DSPBufferSize, "m_DSPBufferSize");
    transfer.Transfer(m_VirtualVoiceCount, "m_VirtualVoiceCount");
    transfer.Transfer(m_RealVoiceCount, "m_RealVoiceCount");
    transfer.Transfer(m_SpatializerPlugin, "m_SpatializerPlugin");
    transfer.Align();
    transfer.Transfer(m_DisableAudio, "m_DisableAudio");
    transfer.Transfer(m_VirtualizeEffects, "m_VirtualizeEffects");
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(AudioManager)
