#pragma once
// The sample set's place among the script classes: the demo content's assembly, a namespace of
// its own.
#include "Tools/DemoScripts/DemoBehaviours.h"

namespace KolviSamples {

inline constexpr const char* kSampleScriptAssembly = KolviDemo::kDemoScriptAssembly;
inline constexpr const char* kSampleNamespace = "Kolvi.Samples";

} // namespace KolviSamples
