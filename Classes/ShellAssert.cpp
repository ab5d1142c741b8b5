/*
 * Sends a failed assertion to the newest recorder, or prints it and aborts when there is none.
 */
#include "Classes/ShellAssert.h"

#include <cstdio>
#include <cstdlib>

namespace
{
ShellAssertionRecorder* g_Recorder = nullptr;
}

void ShellAssertionFailed(const char* method, const char* message, const char* file, int line)
{
    if (g_Recorder)
    {
        g_Recorder->m_Failures.push_back({method, message, file, line});
        return;
    }
    std::fprintf(stderr, "*** Assertion failure in %s, %s:%d: %s\n", method, file, line, message);
    // Abort need not flush streams, so the message is pushed out first.
    std::fflush(stderr);
    std::abort();
}

// Recorders form a stack through `m_Previous`; destroying them out of order would leave
// `g_Recorder` pointing at a dead one.
ShellAssertionRecorder::ShellAssertionRecorder() : m_Previous(g_Recorder)
{
    g_Recorder = this;
}

ShellAssertionRecorder::~ShellAssertionRecorder()
{
    g_Recorder = m_Previous;
}

std::vector<std::string> ShellAssertionRecorder::Messages() const
{
    std::vector<std::string> messages;
    for (const ShellAssertionFailure& failure : m_Failures)
        messages.push_back(failure.message);
    return messages;
}
