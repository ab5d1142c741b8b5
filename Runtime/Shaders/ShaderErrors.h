#pragma once
// The warnings and errors found while one shader's text is parsed and converted. Entries are
// kept ordered (errors before warnings, then by file, line, platform and message); an entry
// equal to one already held in those five is not added again. Any error fails the parse.
#include <cstdint>
#include <set>
#include <string>

struct ShaderError
{
    std::string message;
    std::string details;
    std::string file;
    int32_t platform = -1;
    // -1 or 0 when the entry refers to no line.
    int32_t line = -1;
    bool warning = false;
    bool programError = false;

    bool operator<(const ShaderError& other) const;
};

class ShaderErrors
{
public:
    void AddShaderError(const std::string& message, int32_t line, bool warning, bool programError = false);
    // Every entry that is not a program error (all that AddShaderError makes).
    void RemoveNonProgramErrors();
    bool HasErrors() const;

    using Entries = std::set<ShaderError>;
    Entries::const_iterator begin() const { return m_Entries.begin(); }
    Entries::const_iterator end() const { return m_Entries.end(); }
    size_t size() const { return m_Entries.size(); }

private:
    Entries m_Entries;
};
