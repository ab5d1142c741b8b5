#pragma once
// Test support of the memory tests: captures what the console and the log print while it
// lives (standard output and standard error), so tests can assert exact message texts.
#include <gtest/gtest.h>

#include <string>

class MemoryOutputCapture
{
public:
    MemoryOutputCapture()
    {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    ~MemoryOutputCapture()
    {
        if (!m_Taken)
            Take();
    }
    // Everything printed since construction; call once.
    std::string Take()
    {
        m_Taken = true;
        std::string text = testing::internal::GetCapturedStdout();
        text += testing::internal::GetCapturedStderr();
        return text;
    }

private:
    bool m_Taken = false;
};

inline size_t CountOccurrences(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}
