#pragma once
// Makes one object of every constructible class of an assembly whose namespace starts with a prefix,
// each class's trace coverage checked again whatever made one before: a reference a class holds
// that the collector is not told of is freed under it.
#include <string>
#include <string_view>
#include <vector>

#include "Host/ScriptRuntime/Core/Types.h"
#include "Host/ScriptRuntime/Core/Metadata.h"

namespace Testing
{
struct ScriptClassCoverage
{
    size_t classesMade = 0;
    // One message per reference outside the class's fields and traced members.
    std::vector<std::string> failures;
};

inline std::vector<std::string>& ScriptClassCoverageFailures()
{
    static std::vector<std::string> failures;
    return failures;
}

inline ScriptClassCoverage CheckScriptClassCoverage(const sr::Image& image, std::string_view namespacePrefix)
{
    ScriptClassCoverageFailures().clear();
    sr::SetCheckFailureHandler([](const char* check, const std::string& message) {
        if (std::string_view(check) == "trace coverage")
            ScriptClassCoverageFailures().push_back(message);
    });
    ScriptClassCoverage coverage;
    for (const sr::ClassInfo* cls : image.classes)
    {
        if (!std::string_view(cls->ns).starts_with(namespacePrefix) || !cls->rawConstruct || cls->isGenericDef)
            continue;
        cls->coverageChecked.store(false);
        sr::NewObject(*cls);
        ++coverage.classesMade;
    }
    sr::SetCheckFailureHandler(nullptr);
    coverage.failures = ScriptClassCoverageFailures();
    return coverage;
}
} // namespace Testing
