#pragma once
// The shell's assertion handler: a programming error names the method, the message, the source
// file and the line on the error stream and ends the process. Tests install a recorder that keeps
// the failures instead, so the code after the assertion runs on as it would with assertions
// compiled out.
#include <string>
#include <vector>

#define SHELL_ASSERT(condition, method, message)                            \
    do                                                                      \
    {                                                                       \
        if (!(condition))                                                   \
            ShellAssertionFailed((method), (message), __FILE__, __LINE__);  \
    } while (0)

// Prints "*** Assertion failure in <method>, <file>:<line>: <message>" and aborts, unless a
// recorder is installed.
void ShellAssertionFailed(const char* method, const char* message, const char* file, int line);

struct ShellAssertionFailure
{
    std::string method;
    std::string message;
    std::string file;
    int line = 0;
};

// While one exists, failures are recorded here instead of aborting (main thread only; the
// latest recorder wins and the previous one is restored when it goes).
class ShellAssertionRecorder
{
public:
    ShellAssertionRecorder();
    ~ShellAssertionRecorder();
    ShellAssertionRecorder(const ShellAssertionRecorder&) = delete;
    ShellAssertionRecorder& operator=(const ShellAssertionRecorder&) = delete;

    const std::vector<ShellAssertionFailure>& Failures() const { return m_Failures; }
    // The messages in the order they were raised.
    std::vector<std::string> Messages() const;

private:
    friend void ShellAssertionFailed(const char*, const char*, const char*, int);
    ShellAssertionRecorder* m_Previous;
    std::vector<ShellAssertionFailure> m_Failures;
};
