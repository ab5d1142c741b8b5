/*
 * Checks label names against expected strings, including the first custom label and a higher one,
 * which share a name.
 */
#include "Runtime/Core/Memory/MemoryLabels.h"

#include <gtest/gtest.h>

#include <string>

TEST(MemoryLabels, NamesFollowTheBuiltInTable)
{
    const std::pair<MemoryLabel, std::string> cases[] = {
        {kMemTempLabels, "TempLabels"}, {kMemTempAlloc, "TempAlloc"},   {kMemNewDelete, "NewDelete"},
        {kMemBaseObject, "BaseObject"}, {kMemProfiler, "Profiler"},     {kMemYaml, "Yaml"},
        {kMemEditorMetric, "EditorMetric"}, {kMemFirstCustomLabel, "Custom"}, {633, "Custom"},
    };
    // The label is printed on failure, since several cases expect the same name.
    for (const auto& [label, name] : cases)
        EXPECT_EQ(name, GetMemoryLabelName(label)) << "label " << label;
}
