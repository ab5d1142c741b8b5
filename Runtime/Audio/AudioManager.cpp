#include "Runtime/Audio/AudioManager.h"

#include <algorithm>

#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioKitMemory.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/sound/SoundManager.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace {

AudioManager* g_AudioManager = nullptr;

struct RecordFormat
{
    soundkit::SampleFormat format;
    int32_t bytes;
};

// The first of 16-bit, 8-bit, 24-bit, 32-bit and float the driver can deliver; 16-bit for none.
RecordFormat RecordFormatFromCaps(uint32_t caps)
{
    constexpr std::pair<uint32_t, RecordFormat> kByPreference[] = {
        {soundkit::kCaps16Bit, {soundkit::kFormatPCM16, 2}}, {soundkit::kCaps8Bit, {soundkit::kFormatPCM8, 1}},
        {soundkit::kCaps24Bit, {soundkit::kFormatPCM24, 3}}, {soundkit::kCaps32Bit, {soundkit::kFormatPCM32, 4}},
        {soundkit::kCapsFloat, {soundkit::kFormatFloat, 4}}};
    for (const auto& [capability, format] : kByPreference)
        if (caps & capability)
            return format;
    return {soundkit::kFormatPCM16, 2};
}

void EraseSource(std::vector<AudioSource*>& list, const AudioSource& source)
{
    std::erase(list, &source);
}

} // namespace

AudioManager* GetAudioManagerPtr()
{
    return g_AudioManager;
}

void SetAudioManager(AudioManager* manager)
{
    g_AudioManager = manager;
}

namespace {

// The kit allocates through the engine from its system's start.
std::unique_ptr<soundkit::System> StartKitSystem(soundkit::CaptureDevices* devices)
{
    soundkit::SetMemoryCallbacks(&GetKitMemoryCallbacks());
    return std::make_unique<soundkit::System>(44100, devices ? *devices : soundkit::CaptureDevices::Shared());
}

} // namespace

AudioManager::AudioManager(soundkit::CaptureDevices* devices)
    : m_System(StartKitSystem(devices)),
      m_SoundManager(KV_NEW(SoundManager, kMemAudio, *m_System))
{
}

AudioManager::~AudioManager()
{
    KV_DELETE(m_SoundManager, kMemAudio);
}

uint64_t AudioManager::GetDSPClock() const
{
    return m_System->GetDSPClock();
}

void AudioManager::Update(double seconds)
{
    m_System->Update(seconds);
    m_SoundManager->Update();
    // A source's report may end its membership, so the walk goes over a copy.
    for (AudioSource* source : std::vector<AudioSource*>(m_Playing))
        if (std::ranges::find(m_Playing, source) != m_Playing.end())
            source->CollectEndedChannels();
    ProcessScheduledSources();
}

void AudioManager::ProcessScheduledSources()
{
    const uint64_t clock = m_System->GetDSPClock();
    const std::vector<AudioSource*> scheduled = std::move(m_Scheduled);
    m_Scheduled.clear();
    for (AudioSource* source : scheduled)
    {
        AddAudioSource(*source);
        source->StartScheduled(clock, m_System->GetOutputRate());
    }
}

void AudioManager::SetPaused(bool paused)
{
    m_Paused = paused;
    for (AudioSource* source : std::vector<AudioSource*>(m_Playing))
        source->UpdatePauseState();
}

void AudioManager::ScheduleSource(AudioSource& source, double delay)
{
    EraseSource(m_Scheduled, source);
    source.SetScheduledTime(delay);
    m_Scheduled.push_back(&source);
}

void AudioManager::UnscheduleSource(AudioSource& source)
{
    EraseSource(m_Scheduled, source);
}

bool AudioManager::IsScheduled(const AudioSource& source) const
{
    return std::ranges::find(m_Scheduled, &source) != m_Scheduled.end();
}

void AudioManager::AddAudioSource(AudioSource& source)
{
    EraseSource(m_Playing, source);
    m_Playing.push_back(&source);
}

void AudioManager::RemoveAudioSource(AudioSource& source)
{
    EraseSource(m_Playing, source);
    EraseSource(m_Scheduled, source);
}

std::vector<std::string> AudioManager::GetRecordDevices()
{
    m_RecordDevices.clear();
    std::vector<std::string> names;
    for (int32_t driver = 0; driver < m_System->GetRecordDriverCount(); ++driver)
    {
        const std::string own = m_System->GetRecordDriverName(driver).substr(0, 255);
        std::string name = own;
        for (int32_t number = 1; m_RecordDevices.contains(name); ++number)
            name = own + " " + std::to_string(number);
        names.push_back(name);
        m_RecordDevices[name] = driver;
    }
    return names;
}

int32_t AudioManager::GetMicrophoneDeviceIDFromName(const std::string& name)
{
    if (m_RecordDevices.empty())
        GetRecordDevices();
    if (m_RecordDevices.empty())
        return -1;
    const auto found = m_RecordDevices.find(name);
    // Every capture device here has the zero identifier the manager keeps: the first one answers.
    return found != m_RecordDevices.end() ? found->second : 0;
}

SoundHandle AudioManager::CreateRecordingSound(int32_t driver, int32_t lengthSeconds, int32_t frequency)
{
    const RecordFormat format = RecordFormatFromCaps(m_System->GetRecordDriverCaps(driver));
    soundkit::SoundInfo info;
    info.channels = 1;
    info.frequency = frequency;
    info.format = format.format;
    info.lengthBytes = uint32_t(lengthSeconds) * uint32_t(frequency) * uint32_t(format.bytes);
    SoundHandle handle;
    m_SoundManager->CreateSoundInternal("Microphone", info, handle, 0, nullptr);
    return handle;
}

int32_t AudioManager::StartRecord(int32_t driver, bool loop, int32_t lengthSeconds, int32_t frequency)
{
    if (lengthSeconds < 1)
    {
        KV_LOG_ERROR("Length of the recording must be greater than zero (0)");
        return 0;
    }
    if (frequency <= 0)
    {
        KV_LOG_ERROR("Frequency must be greater than zero (0)");
        return 0;
    }
    const SoundHandle sound = CreateRecordingSound(driver, lengthSeconds, frequency);
    const std::shared_ptr<soundkit::Sound> target = sound.IsNull() ? nullptr : sound.GetInstance()->m_Sound;
    if (const soundkit::Result result = m_System->RecordStart(driver, target, loop); result != soundkit::kOk)
    {
        KV_LOG_ERROR(FormatString("%s. result=%d (%s)", "Starting Microphone failed", int(result),
                                  soundkit::ResultText(result)));
        return 0;
    }
    AudioClip* clip = CreateObject<AudioClip>(kMemAudio);
    clip->SetSoundHandle(sound);
    clip->SetName("Microphone");
    return clip->GetInstanceID();
}

int32_t AudioManager::EndRecord(int32_t driver)
{
    m_System->RecordStop(driver);
    return 1;
}

bool AudioManager::IsRecording(int32_t driver) const
{
    return m_System->IsRecording(driver);
}

int32_t AudioManager::GetRecordPosition(int32_t driver) const
{
    return int32_t(m_System->GetRecordPosition(driver));
}
