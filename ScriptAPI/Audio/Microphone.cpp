/*
 * Forwards script microphone calls to the engine's internal calls and keeps no state of its own,
 * so the device name passed each time is all that ties a later call to a recording.
 */
#include "ScriptAPI/Audio/Microphone.h"

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

namespace Calls = InternalCalls;

KV_REFLECT(Microphone, "KolviEngine", "Microphone", kEngineAssembly) {}

sr::Ref<AudioClip> Microphone::Start(sr::String* deviceName, bool loop, int32_t lengthSeconds, int32_t frequency)
{
    // The internal call's result is not typed as a clip, so it is wrapped and cast here.
    return CastTo<AudioClip>(sr::Ref<sr::Object>(Calls::Microphone_Start(deviceName, loop, lengthSeconds, frequency)));
}

void Microphone::End(sr::String* deviceName)
{
    Calls::Microphone_End(deviceName);
}

sr::Ref<sr::Array<sr::Ref<sr::String>>> Microphone::get_devices()
{
    return Calls::Microphone_get_devices();
}

bool Microphone::IsRecording(sr::String* deviceName)
{
    return Calls::Microphone_IsRecording(deviceName);
}

int32_t Microphone::GetPosition(sr::String* deviceName)
{
    return Calls::Microphone_GetPosition(deviceName);
}

} // namespace KolviEngine
