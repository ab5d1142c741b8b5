// The landlord table controller's required component, read as the engine reads it along the
// panel base, which declares none.
#include "Game/Games/Landlord/TablePanels.h"

#include <gtest/gtest.h>

#include "ScriptAPI/Attributes.h"

namespace Landlord
{
namespace
{
TEST(TablePanelsTest, TheTableControllerNeedsARectangleAndThePanelBaseNothing)
{
    sr::RegisterAllClasses();
    sr::PoolScope pool;
    const auto required = KolviEngine::AttributeHelperEngine::GetRequiredComponents(sr::TypeOf<LandlordTableController>());
    ASSERT_TRUE(required);
    ASSERT_EQ(required->Length(), 1u) << "one declaration of one type below the panel base";
    EXPECT_EQ((*required)[0].Get(), sr::TypeOf<KolviEngine::RectTransform>());
    EXPECT_EQ(KolviEngine::AttributeHelperEngine::GetRequiredComponents(sr::TypeOf<PanelBase>()), nullptr);
    EXPECT_EQ(sr::TypeOf<LandlordTableController>()->get_BaseType()->TypeClass(), &PanelBase::Class());
}
} // namespace
} // namespace Landlord
