#pragma once
// The bridge's side of engine objects' twins: the GC handle that keeps a twin alive while its
// engine object holds it, the writes of the instance identifier and engine address into it, and
// the creation of a twin of a given script class for an engine object.
#include "Host/ScriptRuntime/Core/Metadata.h"
#include "Host/ScriptRuntime/Core/Object.h"

class Object;

// Makes the bridge the engine's twin bridge (InitializeScriptingRuntime does it); null uninstalls.
void InstallScriptingTwinBridge();
void UninstallScriptingTwinBridge();

// A new object of the class, bound to the engine object, whose script constructor then runs (an
// exception it raises is logged with the object's identifier). The twin the object already has
// when it has one; null for a class that does not derive from KolviEngine.Object.
sr::Ref<sr::Object> CreateScriptingTwin(const sr::ClassInfo& scriptClass, Object& engineObject);
