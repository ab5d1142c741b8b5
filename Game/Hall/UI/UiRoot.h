#pragma once
// The persistent root of the hall's canvas: made once from its prefab in the built-in resources,
// it survives every scene load and carries the UI event system and the three dialog layers (1
// the tip panel, full screen; 2 the message box; 3 the application root's exit dialog, at scale
// zero until shown). Code about to show hall UI calls `EnsureCreated` first. Main thread only.
#include "ScriptAPI/ScriptTypes.h"

namespace GameHall::UI
{
class UiRoot final : public KolviEngine::UserBehaviour
{
    KV_CLASS(UiRoot, KolviEngine::UserBehaviour)
public:
    // The one root, or null.
    static sr::Ref<UiRoot> get_Instance();
    // Makes the root when none lives and an event system when the loaded scenes have none. A
    // missing root prefab logs one error naming it and makes nothing.
    static void EnsureCreated();

    void Awake();
    void Start();
    void OnDestroy();

    bool IsStarted() const { return started; }

    sr::Ref<KolviEngine::Transform> layer;
    bool started = false;

private:
    // Each loads its layer's prefab under `layer` and adds the layer's behaviour; null (logged)
    // without the prefab.
    sr::Ref<KolviEngine::GameObject> CreateFullScreenLayer();
    sr::Ref<KolviEngine::GameObject> CreateSecondLayer();
    sr::Ref<KolviEngine::GameObject> CreateThirdLayer();
    sr::Ref<KolviEngine::GameObject> InstantiateLayer(const char* prefab);
};
} // namespace GameHall::UI
