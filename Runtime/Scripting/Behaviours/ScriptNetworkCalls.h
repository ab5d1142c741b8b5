#pragma once
// The scripting bridge's side of arriving network calls: a script behaviour's method by name with
// its parameter kinds, invoked with the unpacked values.
class NetworkScriptCalls;

// The runtime's implementation; the script message bridge installs it with itself.
NetworkScriptCalls& GetRuntimeNetworkScriptCalls();
