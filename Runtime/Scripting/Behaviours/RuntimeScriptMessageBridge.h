#pragma once
// The engine's script-message hook served by the script runtime: new twins of the script class
// the assembly manager registers for an engine class, script behaviours' methods found and called
// through UserBehaviour, class and method searches, new strings, boxes and arrays, and static
// calls. Installing it also gives the object display its script class names and forwards every
// scene the scene manager unloads to the script side's scene-unloaded event.

// Makes the runtime the engine's script-message bridge (InitializeScriptingRuntime does it).
void InstallScriptMessageBridge();
// Uninstalls it when it is the installed one.
void UninstallScriptMessageBridge();
