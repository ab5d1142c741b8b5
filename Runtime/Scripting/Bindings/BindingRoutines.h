#pragma once
// Small conversions the bindings share with the rest of the engine.
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/Array.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "Runtime/Core/Math/Gradient.h"

// A new script string array with one new string of each engine string's bytes, in order.
sr::Ref<sr::Array<sr::Ref<sr::String>>> ToScriptingStringArray(const std::vector<std::string>& strings);
