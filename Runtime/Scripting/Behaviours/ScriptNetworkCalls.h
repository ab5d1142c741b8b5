#pragma once
// The scripting bridge's side of arriving network calls: a script behaviour's method by name with
// its parameter kinds, invoked with the unpacked values; and of a cloud request's result method.
class NetworkScriptCalls;
namespace CloudService {
class CloudScriptCalls;
}

// The runtime's implementations; the script message bridge installs them with itself.
NetworkScriptCalls& GetRuntimeNetworkScriptCalls();
CloudService::CloudScriptCalls& GetRuntimeCloudScriptCalls();
