/*
 * Spawns the HUD and the table from their prefabs, installs each one, and only then lets the
 * controller reset and enter the table, so that both views exist before the controller joins.
 * SpawnView is the shared step: it makes the prefab and returns the wanted component, or null, on
 * which Start gives up. The small behaviours below work on their own scene objects, except that
 * SpawnAt needs the current BaccaratTableView to hang an effect on.
 */
#include "Game/Games/Baccarat/BaccaratTableStartup.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Games/Baccarat/BaccaratHud.h"
#include "Game/Games/Baccarat/BaccaratSpawner.h"
#include "Game/Games/Baccarat/BaccaratTableView.h"
#include "Game/Games/Baccarat/BaccaratViewUtil.h"
#include "Game/Games/Baccarat/GameController.h"
#include "ScriptAPI/Core/Logging.h"

namespace Baccarat
{
namespace
{
// Null covers two cases: the prefab was not made, or it was made without a View on its root
// object. Only the second is logged here.
template<class View>
sr::Ref<View> SpawnView(const char* path, KolviEngine::Transform* parent)
{
    const sr::Ref<KolviEngine::GameObject> made = BaccaratSpawner::get_Instance().Spawn(path, parent);
    if (!made)
        return nullptr;
    sr::Ref<View> view = made->GetComponent<View>();
    if (!view)
        KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8(std::string("Baccarat prefab without its view: ") + path)));
    return view;
}
} // namespace

KV_REFLECT(BaccaratTableStartup, "Kolvi.Game.Baccarat", "BaccaratTableStartup", GameCore::kGameAssembly)
{
    KV_M(Start);
}

void BaccaratTableStartup::Start()
{
    const sr::Ref<BaccaratHud> hud = SpawnView<BaccaratHud>(kHudPrefab, nullptr);
    if (!hud)
        return;
    BaccaratHud::Install(hud.Get());
    BaccaratHud::EnterTableSettings();

    const sr::Ref<BaccaratTableView> table = SpawnView<BaccaratTableView>(kTablePrefab, nullptr);
    if (!table)
        return;
    BaccaratTableView::Install(table.Get());

    const sr::Ref<GameController> controller = GameController::get_Instance();
    controller->ResetTable(true);
    controller->Enter();
}

KV_REFLECT(BaccaratHintPanel, "Kolvi.Game.Baccarat", "BaccaratHintPanel", GameCore::kGameAssembly)
{
    KV_F(HintObject);
    KV_M(Awake);
    KV_M(OnDestroy);
}

void BaccaratHintPanel::Awake()
{
    s_Current = this;
    HintObject = FindChildObjectLogged(get_transform().Get(), kHintName, "BaccaratHintPanel");
}

void BaccaratHintPanel::OnDestroy()
{
    // Cleared only by the panel that is still registered: if a newer panel's Awake has already
    // run, its pointer must survive the end of the older one.
    if (s_Current == this)
        s_Current = nullptr;
}

void BaccaratHintPanel::Replay() { Baccarat::Replay(HintObject.Get()); }

KV_REFLECT(BaccaratSelfRemover, "Kolvi.Game.Baccarat", "BaccaratSelfRemover", GameCore::kGameAssembly)
{
    KV_M(RemoveObjectOf);
    KV_M(RemoveObjectOfTransform);
}

void BaccaratSelfRemover::RemoveObjectOf(KolviEngine::Component* component)
{
    if (component)
        KolviEngine::Object::Destroy(component->get_gameObject().Get());
}

// A transform is itself a component, so the null check in RemoveObjectOf covers this call too.
void BaccaratSelfRemover::RemoveObjectOfTransform(KolviEngine::Transform* transform) { RemoveObjectOf(transform); }

KV_REFLECT(BaccaratTableEffect, "Kolvi.Game.Baccarat", "BaccaratTableEffect", GameCore::kGameAssembly)
{
    KV_M(DestroySelf);
}

void BaccaratTableEffect::DestroySelf() { KolviEngine::Object::Destroy(get_gameObject().Get()); }

// The kind goes straight into the prefab path: kind 3 asks for "Prefabs/Baccarat/TableEffect3".
sr::Ref<BaccaratTableEffect> BaccaratTableEffect::SpawnAt(int32_t kind, float x, float y, float z)
{
    BaccaratTableView* table = BaccaratTableView::Current();
    // A table without an Anchor takes the effect under its own transform; only a missing table
    // leaves nothing to attach to.
    KolviEngine::Transform* anchor = table ? (table->Anchor ? table->Anchor.Get() : table->get_transform().Get()) : nullptr;
    if (!anchor)
        return nullptr;
    const sr::Ref<KolviEngine::GameObject> made =
        BaccaratSpawner::get_Instance().Spawn(kEffectPrefix + std::to_string(kind), anchor);
    if (!made)
        return nullptr;
    made->SetActive(true);
    const sr::Ref<KolviEngine::Transform> transform = made->get_transform();
    if (!transform)
        return nullptr;
    // Set after parenting and in world space, so the anchor's own offset does not shift the
    // effect.
    transform->set_position({x, y, z});
    return made->GetComponent<BaccaratTableEffect>();
}
} // namespace Baccarat
