#pragma once
// The script methods the audio code calls back into, looked up by name in the engine's script
// assembly on first use and again after the script classes were rebuilt: the clips' PCM reader and
// position setter, the settings' configuration notification, and the webcam device class. A
// missing one is logged once a build and stays null. Main thread (the kit threads read the two PCM
// methods a clip cached, never the record).
#include "Host/ScriptRuntime/Core/Metadata.h"

struct AudioScriptMethods
{
    const sr::MethodInfo* pcmReaderCallback = nullptr;
    const sr::MethodInfo* pcmSetPositionCallback = nullptr;
    const sr::MethodInfo* invokeOnAudioConfigurationChanged = nullptr;
    const sr::ClassInfo* webCamDevice = nullptr;
};

const AudioScriptMethods& GetAudioScriptMethods();
