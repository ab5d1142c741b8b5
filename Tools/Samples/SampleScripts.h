#pragma once
// The sample set's place among the script classes: the demo content's assembly, a namespace of
// its own.
#include "Host/ScriptRuntime/Core/String.h"
#include "Tools/DemoScripts/DemoBehaviours.h"

namespace KolviSamples {

inline constexpr const char* kSampleScriptAssembly = KolviDemo::kDemoScriptAssembly;
inline constexpr const char* kSampleNamespace = "Kolvi.Samples";

// A message name or log line as a script string, kept by the current pool.
inline sr::String* SampleText(const char* text)
{
    return sr::Autorelease(sr::String::FromUtf8(text));
}

} // namespace KolviSamples
