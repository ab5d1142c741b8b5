#include "Game/Games/Baccarat/BaccaratTableView.h"

#include <iterator>

#include "Game/Core/Common/GameAssembly.h"

namespace Baccarat
{
KV_REFLECT(BaccaratTableView, "Kolvi.Game.Baccarat", "BaccaratTableView", GameCore::kGameAssembly)
{
    KV_F(Anchor);
    KV_F(OwnChipTemplates);
    KV_F(OtherChipTemplates);
    KV_M(OnDestroy);
}

void BaccaratTableView::OnDestroy()
{
    if (s_Current == this)
        s_Current = nullptr;
}

int32_t BaccaratTableView::ChipModelForAmount(int64_t amount)
{
    constexpr int64_t kModelAmounts[] = {1000, 10000, 100000, 1000000, 5000000, 10000000};
    for (int32_t model = 1; model <= int32_t(std::size(kModelAmounts)); ++model)
        if (kModelAmounts[model - 1] == amount)
            return model;
    return 0;
}
} // namespace Baccarat
