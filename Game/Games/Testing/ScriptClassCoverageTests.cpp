// Every table class tells the collector of each reference it holds (a field or a traced member):
// one it is not told of is freed under the table, as a kept shape or a cached child was.
#include <gtest/gtest.h>

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Testing/ScriptClassCoverage.h"

namespace GameTables
{
namespace
{
TEST(TableClassCoverageTest, EveryTableClassDeclaresEachReferenceItHoldsToTheCollector)
{
    sr::RegisterAllClasses();
    const sr::PoolScope pool;
    const sr::Image* image = sr::OpenImage(GameCore::kGameAssembly);
    ASSERT_TRUE(image);
    const ::Testing::ScriptClassCoverage coverage = ::Testing::CheckScriptClassCoverage(*image, "Kolvi.Game.");
    EXPECT_GT(coverage.classesMade, 200u) << "the tables' classes are in the game's assembly";
    for (const std::string& failure : coverage.failures)
        ADD_FAILURE() << failure;
}
} // namespace
} // namespace GameTables
