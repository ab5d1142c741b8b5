#include "Game/Games/Baccarat/BaccaratTableView.h"

#include "Game/Core/Common/GameAssembly.h"

namespace Baccarat
{
KV_REFLECT(BaccaratTableView, "Kolvi.Game.Baccarat", "BaccaratTableView", GameCore::kGameAssembly)
{
    KV_F(Anchor);
    KV_M(OnDestroy);
}

void BaccaratTableView::OnDestroy()
{
    if (s_Current == this)
        s_Current = nullptr;
}
} // namespace Baccarat
