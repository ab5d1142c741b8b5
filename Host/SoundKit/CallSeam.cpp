/*
 * Logs named calls and can answer them with a chosen code while a recorder is installed.
 * PassCallSeam loads the global pointer and hands the name to the recorder, whose one mutex guards
 * both log and answers.
 */
#include "Host/SoundKit/CallSeam.h"

namespace soundkit {
namespace {

// Not owned: a recorder has to outlive its installation.
std::atomic<CallRecorder*> g_Recorder{nullptr};

} // namespace

void CallRecorder::Answer(const std::string& call, Result code)
{
    std::lock_guard lock(m_Mutex);
    if (code == kOk)
        m_Answers.erase(call);
    else
        m_Answers[call] = code;
}

std::vector<std::string> CallRecorder::Calls() const
{
    std::lock_guard lock(m_Mutex);
    return m_Calls;
}

void CallRecorder::ClearCalls()
{
    std::lock_guard lock(m_Mutex);
    m_Calls.clear();
}

Result CallRecorder::Pass(const char* call)
{
    std::lock_guard lock(m_Mutex);
    // Logged before the lookup, so a call that is answered instead of run is listed too.
    m_Calls.emplace_back(call);
    const auto answer = m_Answers.find(call);
    return answer == m_Answers.end() ? kOk : answer->second;
}

void InstallCallRecorder(CallRecorder* recorder)
{
    g_Recorder.store(recorder, std::memory_order_release);
}

Result PassCallSeam(const char* call)
{
    CallRecorder* recorder = g_Recorder.load(std::memory_order_acquire);
    return recorder ? recorder->Pass(call) : kOk;
}

} // namespace soundkit
