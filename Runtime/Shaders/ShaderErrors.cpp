/*
 * Keeps one shader's messages in an ordered set, where the comparison both sorts them and decides
 * which are duplicates.
 */
#include "Runtime/Shaders/ShaderErrors.h"

#include <tuple>

bool ShaderError::operator<(const ShaderError& other) const
{
    // False orders before true, so errors lead; HasErrors depends on this and looks at the first
    // entry alone.
    return std::tie(warning, file, line, platform, message) <
           std::tie(other.warning, other.file, other.line, other.platform, other.message);
}

void ShaderErrors::AddShaderError(const std::string& message, int32_t line, bool warning, bool programError)
{
    ShaderError entry;
    entry.message = message;
    entry.line = line;
    entry.warning = warning;
    entry.programError = programError;
    m_Entries.insert(std::move(entry));
}

void ShaderErrors::RemoveNonProgramErrors()
{
    std::erase_if(m_Entries, [](const ShaderError& entry) { return !entry.programError; });
}

bool ShaderErrors::HasErrors() const
{
    // Errors sort before warnings.
    return !m_Entries.empty() && !m_Entries.begin()->warning;
}
