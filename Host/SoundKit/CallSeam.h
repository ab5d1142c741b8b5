#pragma once
// A tool of tests: while a recorder is installed, the kit's calls that pass the seam are logged in
// the order they are made, and a call of a chosen name answers a chosen code instead of running.
// The product installs none, and then every call runs (one atomic load). Any thread.
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Host/SoundKit/SoundResult.h"

namespace soundkit {

class CallRecorder
{
public:
    // The calls of that name answer the code from now on (kOk: they run again).
    void Answer(const std::string& call, Result code);
    // The calls made since the last clear, by name, in order.
    std::vector<std::string> Calls() const;
    void ClearCalls();
    // Logs the call and answers its chosen code (kOk to run it).
    Result Pass(const char* call);

private:
    mutable std::mutex m_Mutex;
    std::vector<std::string> m_Calls;
    std::map<std::string, Result> m_Answers;
};

// Installs the process' recorder (null: none).
void InstallCallRecorder(CallRecorder* recorder);
// At the start of a seamed call: kOk to run it, else the code it answers at once.
Result PassCallSeam(const char* call);

} // namespace soundkit
