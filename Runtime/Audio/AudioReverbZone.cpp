/*
 * Holds the reverb presets and ties a zone in the scene to a reverb in the sound kit. A preset
 * number picks a table row, or, when it lies outside the table, the zone's own fields laid over
 * row 0; the result is copied into the fields and sent to the kit. Enabling creates or reactivates
 * the kit reverb and lists the zone with the audio manager, updates resend its position, and
 * disabling only deactivates it. Cleanup releases it. m_KitReverb may be null at any time, and
 * m_Listed keeps the zone from being listed twice.
 */
#include "Runtime/Audio/AudioReverbZone.h"

#include <algorithm>
#include <array>
#include <limits>

#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/KitResult.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"

namespace {

// Instance, environment, environment diffusion, room, room HF, room LF, decay time, decay HF
// ratio, decay LF ratio, reflections, reflections delay, reverb, reverb delay, modulation time,
// modulation depth, HF reference, LF reference, diffusion, density, flags.
constexpr std::array<soundkit::ReverbProperties, 27> kPresets{{
    {0, -1, 1.0f, -10000, -10000, 0, 1.0f, 1.0f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 0.0f, 0.0f, 0x33f}, // 0
    {0, 0, 1.0f, -1000, -100, 0, 1.49f, 0.83f, 1.0f, -2602, 0.007f, 200, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 1
    {0, 1, 1.0f, -1000, -6000, 0, 0.17f, 0.1f, 1.0f, -1204, 0.001f, 207, 0.002f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 2
    {0, 2, 1.0f, -1000, -454, 0, 0.4f, 0.83f, 1.0f, -1646, 0.002f, 53, 0.003f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 3
    {0, 3, 1.0f, -1000, -1200, 0, 1.49f, 0.54f, 1.0f, -370, 0.007f, 1030, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 60.0f, 0x3f}, // 4
    {0, 4, 1.0f, -1000, -6000, 0, 0.5f, 0.1f, 1.0f, -1376, 0.003f, -1104, 0.004f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 5
    {0, 5, 1.0f, -1000, -300, 0, 2.31f, 0.64f, 1.0f, -711, 0.012f, 83, 0.017f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 6
    {0, 6, 1.0f, -1000, -476, 0, 4.32f, 0.59f, 1.0f, -789, 0.02f, -289, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 7
    {0, 7, 1.0f, -1000, -500, 0, 3.92f, 0.7f, 1.0f, -1230, 0.02f, -2, 0.029f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 8
    {0, 8, 1.0f, -1000, 0, 0, 2.91f, 1.3f, 1.0f, -602, 0.015f, -302, 0.022f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f}, // 9
    {0, 9, 1.0f, -1000, -698, 0, 7.24f, 0.33f, 1.0f, -1166, 0.02f, 16, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 10
    {0, 10, 1.0f, -1000, -1000, 0, 10.05f, 0.23f, 1.0f, -602, 0.02f, 198, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 11
    {0, 11, 1.0f, -1000, -4000, 0, 0.3f, 0.1f, 1.0f, -1831, 0.002f, -1630, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 12
    {0, 12, 1.0f, -1000, -300, 0, 1.49f, 0.59f, 1.0f, -1219, 0.007f, 441, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 13
    {0, 13, 1.0f, -1000, -237, 0, 2.7f, 0.79f, 1.0f, -1214, 0.013f, 395, 0.02f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 14
    {0, 14, 0.3f, -1000, -270, 0, 1.49f, 0.86f, 1.0f, -1204, 0.007f, -4, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 15
    {0, 15, 0.3f, -1000, -3300, 0, 1.49f, 0.54f, 1.0f, -2560, 0.162f, -229, 0.088f, 0.25f, 0.0f, 5000.0f, 250.0f, 79.0f, 100.0f, 0x3f}, // 16
    {0, 16, 0.5f, -1000, -800, 0, 1.49f, 0.67f, 1.0f, -2273, 0.007f, -1691, 0.011f, 0.25f, 0.0f, 5000.0f, 250.0f, 50.0f, 100.0f, 0x3f}, // 17
    {0, 17, 0.27f, -1000, -2500, 0, 1.49f, 0.21f, 1.0f, -2780, 0.3f, -1434, 0.1f, 0.25f, 0.0f, 5000.0f, 250.0f, 27.0f, 100.0f, 0x1f}, // 18
    {0, 18, 1.0f, -1000, -1000, 0, 1.49f, 0.83f, 1.0f, -10000, 0.061f, 500, 0.025f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 19
    {0, 19, 0.21f, -1000, -2000, 0, 1.49f, 0.5f, 1.0f, -2466, 0.179f, -1926, 0.1f, 0.25f, 0.0f, 5000.0f, 250.0f, 21.0f, 100.0f, 0x3f}, // 20
    {0, 20, 1.0f, -1000, 0, 0, 1.65f, 1.5f, 1.0f, -1363, 0.008f, -1153, 0.012f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f}, // 21
    {0, 21, 0.8f, -1000, -1000, 0, 2.81f, 0.14f, 1.0f, 429, 0.014f, 1023, 0.021f, 0.25f, 0.0f, 5000.0f, 250.0f, 80.0f, 60.0f, 0x3f}, // 22
    {0, 22, 1.0f, -1000, -4000, 0, 1.49f, 0.1f, 1.0f, -449, 0.007f, 1700, 0.011f, 1.18f, 0.348f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x3f}, // 23
    {0, 23, 0.5f, -1000, 0, 0, 8.39f, 1.39f, 1.0f, -115, 0.002f, 985, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f}, // 24
    {0, 24, 0.6f, -1000, -400, 0, 17.23f, 0.56f, 1.0f, -1713, 0.02f, -613, 0.03f, 0.25f, 0.31f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f}, // 25
    {0, 25, 0.5f, -1000, -151, 0, 7.56f, 0.91f, 1.0f, -626, 0.02f, 774, 0.03f, 0.25f, 0.0f, 5000.0f, 250.0f, 100.0f, 100.0f, 0x1f}, // 26
}};

} // namespace

// Valid presets run from 0 to 26. For another number it answers false and leaves the structure
// untouched, which GetReverbProperties uses to recognise a zone with its own values.
bool GetReverbPreset(int32_t preset, soundkit::ReverbProperties& properties)
{
    if (preset < 0 || preset >= int32_t(kPresets.size()))
        return false;
    properties = kPresets[size_t(preset)];
    return true;
}

AudioReverbZone::AudioReverbZone(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    // Fills the fields from the preset the zone starts with, so they agree with it before anything
    // is loaded. The preset number must already have its initial value here.
    LoadPreset();
}

template <class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    // The base's fields come first and the zone's follow in a fixed order. Reading and writing
    // share this one function, so a field that is added or moved changes the stored layout for
    // both.
    Super::Transfer(transfer);
    transfer.Transfer(m_MinDistance, "m_MinDistance");
    transfer.Transfer(m_MaxDistance, "m_MaxDistance");
    transfer.Transfer(m_ReverbPreset, "m_ReverbPreset");
    transfer.Transfer(m_Room, "m_Room");
    transfer.Transfer(m_RoomHF, "m_RoomHF");
    transfer.Transfer(m_DecayTime, "m_DecayTime");
    transfer.Transfer(m_DecayHFRatio, "m_DecayHFRatio");
    transfer.Transfer(m_Reflections, "m_Reflections");
    transfer.Transfer(m_ReflectionsDelay, "m_ReflectionsDelay");
    transfer.Transfer(m_Reverb, "m_Reverb");
    transfer.Transfer(m_ReverbDelay, "m_ReverbDelay");
    transfer.Transfer(m_HFReference, "m_HFReference");
    transfer.Transfer(m_RoomRolloffFactor, "m_RoomRolloffFactor");
    transfer.Transfer(m_Diffusion, "m_Diffusion");
    transfer.Transfer(m_Density, "m_Density");
    transfer.Transfer(m_LFReference, "m_LFReference");
    transfer.Transfer(m_RoomLF, "m_RoomLF");
}

KV_IMPLEMENT_OBJECT_TRANSFER(AudioReverbZone)

void AudioReverbZone::Reset()
{
    Super::Reset();
    // The radii belong to no preset and are set by hand. The preset number has to be set before
    // LoadPreset, which reads it.
    m_MinDistance = 10;
    m_MaxDistance = 15;
    m_ReverbPreset = 1;
    LoadPreset();
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    // NaN goes to the lower bound, as the filters' stored values do.
    const auto clampFloat = [](float value, float minimum, float maximum) {
        // A comparison with NaN is false, so NaN takes the branch to the minimum; std::clamp would
        // hand it back unchanged. For the decay time, 25 becomes 20 and NaN becomes 0.1.
        return value >= minimum ? std::min(value, maximum) : minimum;
    };
    m_MinDistance = clampFloat(m_MinDistance, 0, std::numeric_limits<float>::max());
    // Uses the minimum that was just corrected as its lower bound, so the order of these two lines
    // matters. Radii of 20 and 5 become 20 and 20.
    m_MaxDistance = clampFloat(m_MaxDistance, m_MinDistance, std::numeric_limits<float>::max());
    m_Room = std::clamp(m_Room, -10000, 0);
    m_RoomHF = std::clamp(m_RoomHF, -10000, 0);
    m_RoomLF = std::clamp(m_RoomLF, -10000, 0);
    m_DecayTime = clampFloat(m_DecayTime, 0.1f, 20);
    m_DecayHFRatio = clampFloat(m_DecayHFRatio, 0.1f, 2);
    m_Reflections = std::clamp(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = clampFloat(m_ReflectionsDelay, 0, 0.3f);
    m_Reverb = std::clamp(m_Reverb, -10000, 2000);
    m_ReverbDelay = clampFloat(m_ReverbDelay, 0, 0.1f);
    m_HFReference = clampFloat(m_HFReference, 1000, 20000);
    m_LFReference = clampFloat(m_LFReference, 20, 1000);
    m_RoomRolloffFactor = clampFloat(m_RoomRolloffFactor, 0, 10);
    m_Diffusion = clampFloat(m_Diffusion, 0, 100);
    m_Density = clampFloat(m_Density, 0, 100);
}

// For a preset in the table the zone's fields are not looked at, so an edited field has no effect
// on the kit until the preset is one outside the table.
soundkit::ReverbProperties AudioReverbZone::GetReverbProperties(int32_t preset) const
{
    soundkit::ReverbProperties properties;
    if (GetReverbPreset(preset, properties))
        return properties;
    // Row 0 supplies what a zone has no field for: instance, environment, environment diffusion,
    // low-frequency decay ratio, the two modulation values and the flags. Left out, these would
    // keep whatever a default-built structure holds.
    properties = kPresets[0];
    properties.room = m_Room;
    properties.roomHF = m_RoomHF;
    properties.roomLF = m_RoomLF;
    properties.decayTime = m_DecayTime;
    properties.decayHFRatio = m_DecayHFRatio;
    properties.reflections = m_Reflections;
    properties.reflectionsDelay = m_ReflectionsDelay;
    properties.reverb = m_Reverb;
    properties.reverbDelay = m_ReverbDelay;
    properties.hfReference = m_HFReference;
    properties.lfReference = m_LFReference;
    properties.diffusion = m_Diffusion;
    properties.density = m_Density;
    return properties;
}

// Copies the chosen values back into the fields, so what is stored and shown matches what the kit
// gets. With a preset outside the table the values come from the fields themselves and return
// unchanged.
void AudioReverbZone::LoadPreset()
{
    const soundkit::ReverbProperties properties = GetReverbProperties(m_ReverbPreset);
    m_Room = properties.room;
    m_RoomHF = properties.roomHF;
    m_RoomLF = properties.roomLF;
    m_DecayTime = properties.decayTime;
    m_DecayHFRatio = properties.decayHFRatio;
    m_Reflections = properties.reflections;
    m_ReflectionsDelay = properties.reflectionsDelay;
    m_Reverb = properties.reverb;
    m_ReverbDelay = properties.reverbDelay;
    m_HFReference = properties.hfReference;
    m_LFReference = properties.lfReference;
    m_Diffusion = properties.diffusion;
    m_Density = properties.density;
    // The rolloff is not taken from the preset's properties, and so it goes to 0 whichever preset
    // is chosen.
    m_RoomRolloffFactor = 0;
}

// Can be called again at any time: an existing reverb is kept and set up anew. With no manager or
// no kit it leaves the zone without a reverb, and the other methods allow for that.
void AudioReverbZone::Init()
{
    AudioManager* manager = GetAudioManagerWithKitPtr();
    if (!manager)
        return;
    soundkit::System& system = *manager->GetKitSystem();
    if (!m_KitReverb)
    {
        const soundkit::Result result = system.CreateReverb(&m_KitReverb);
        if (result != soundkit::kOk)
        {
            KV_LOG_ERROR(soundkit::ResultText(result));
            // Other methods take a non-null pointer to mean a usable reverb, so a failed creation
            // must leave null behind.
            m_KitReverb = nullptr;
            return;
        }
    }
    // A reverb kept from an earlier enable was switched off by RemoveFromManager.
    m_KitReverb->SetActive(true);
    // Runs once the reverb exists, so that the kit's reverb unit is there to be placed in the
    // master chain.
    manager->RerouteReverbDSPs();
    ApplyToKit();
    // A kit update of zero length comes last, when the reverb is active, routed and filled in.
    system.Update(0);
}

// Needs a kit reverb; both callers check for one first. A zone without a game object or Transform
// is placed at the origin.
void AudioReverbZone::SendPosition() const
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject ? gameObject->QueryComponent<Transform>() : nullptr;
    const Vector3f position = transform ? transform->GetPosition() : Vector3f(0, 0, 0);
    const soundkit::Vector3 kitPosition{position.x, position.y, position.z};
    m_KitReverb->Set3DAttributes(&kitPosition, m_MinDistance, m_MaxDistance);
}

// Sends the position and the properties together. It does nothing without a reverb, so waking a
// zone that has none is harmless.
void AudioReverbZone::ApplyToKit()
{
    if (!m_KitReverb)
        return;
    SendPosition();
    m_KitReverb->SetProperties(GetReverbProperties(m_ReverbPreset));
}

// Sends just the position and radii. A changed reverb field reaches the kit through ApplyToKit,
// when the zone is woken or set up again.
void AudioReverbZone::Update()
{
    if (m_KitReverb && GetAudioManagerWithKitPtr())
        SendPosition();
}

void AudioReverbZone::ReleaseReverb()
{
    if (!m_KitReverb)
        return;
    if (AudioManager* manager = GetAudioManagerPtr(); manager && manager->GetKitSystem())
        manager->GetKitSystem()->ReleaseReverb(m_KitReverb);
    // Dropped even when there is no kit left to release it to, since the pointer is then of no
    // further use.
    m_KitReverb = nullptr;
}

void AudioReverbZone::AddToManager()
{
    Init();
    // Does not depend on Init having succeeded: a zone that got no reverb is listed all the same,
    // so the manager knows of it. The flag keeps a repeated call from adding it twice.
    if (AudioManager* manager = GetAudioManagerPtr(); manager && !m_Listed)
    {
        manager->AddAudioReverbZone(*this);
        m_Listed = true;
    }
}

void AudioReverbZone::RemoveFromManager()
{
    // The reverb is switched off but kept, and Init picks it up again when the zone is next
    // enabled.
    if (m_KitReverb)
        m_KitReverb->SetActive(false);
    if (AudioManager* manager = GetAudioManagerPtr(); manager && m_Listed)
        manager->RemoveAudioReverbZone(*this);
    // Cleared even when the manager is gone, so the zone can be listed with a later one.
    m_Listed = false;
}

void AudioReverbZone::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Comes before ApplyToKit and overrides loaded fields that differ from a table preset: with
    // preset 11, a stored room of 0 becomes -1000.
    LoadPreset();
    ApplyToKit();
}

void AudioReverbZone::Cleanup()
{
    ReleaseReverb();
    // Takes the zone off the list while it is still whole, so the manager keeps no reference to a
    // destroyed object. RemoveFromManager may have done so already, which the flag shows.
    if (AudioManager* manager = GetAudioManagerPtr(); manager && m_Listed)
        manager->RemoveAudioReverbZone(*this);
    m_Listed = false;
    Super::Cleanup();
}
