/*
 * Creates the hall's canvas root on demand and fills it in two steps. EnsureCreated clones the
 * root prefab and adds the behaviour, whose Awake registers it at once as the live root; the event
 * system is then attached to that root if none exists. Start runs later and builds the three
 * layers under the `layer` child, so they are not there yet when EnsureCreated returns. Each layer
 * is cloned, parented, reset and only then given its behaviour.
 */
#include "Game/Hall/UI/UiRoot.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/TipPanel.h"
#include "Game/Hall/UI/UiUtil.h"
#include "UI/Events/EventSystem.h"
#include "UI/Events/InputModules.h"

namespace GameHall::UI
{
using namespace KolviEngine;

namespace
{
constexpr const char* kRootTag = "UiRoot";

sr::StaticRef<UiRoot>& LiveRoot()
{
    static sr::StaticRef<UiRoot> root;
    return root;
}

// Returns null after logging the path, so callers only have to stop; the path in the message tells
// which prefab is absent.
sr::Ref<GameObject> LoadPrefab(const char* path)
{
    const sr::Ref<sr::String> name = sr::String::FromUtf8(path);
    sr::Ref<GameObject> prefab = Resources::Load<GameObject>(name.Get());
    if (!prefab)
        GameCore::LogWithStack(std::string("UiRoot: no prefab \"") + path + "\" in the built-in resources", kRootTag);
    return prefab;
}

// Local values are relative to the parent, so a layer has to be parented before this is called.
void ResetLocal(Transform* transform, const Vector3& scale)
{
    transform->set_localEulerAngles(Vector3::get_zero());
    transform->set_localScale(scale);
    transform->set_localPosition(Vector3::get_zero());
}
} // namespace

KV_REFLECT(UiRoot, kUiNamespace, "UiRoot", GameCore::kGameAssembly)
{
    KV_F(layer);
    KV_F(started);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
}

sr::Ref<UiRoot> UiRoot::get_Instance()
{
    UiRoot* root = LiveRoot().Get();
    return Object::IsTruthy(root) ? sr::Ref<UiRoot>(root) : nullptr;
}

void UiRoot::EnsureCreated()
{
    if (!get_Instance())
    {
        const sr::Ref<GameObject> prefab = LoadPrefab(Names::kRootPrefab);
        // Leaves before the event system is made, since that one needs the root as its parent.
        if (!prefab)
            return;
        const sr::Ref<GameObject> root = Object::Instantiate<GameObject>(prefab.Get());
        ResetLocal(root->get_transform().Get(), Vector3::get_one());
        root->AddComponent<UiRoot>();
    }
    // Checked on every call, even when the root already lives, so an event system that has gone
    // since is replaced.
    if (Object::FindObjectOfType<KolviEngine::UI::EventSystem>())
        return;
    const sr::Ref<sr::String> name = sr::String::FromUtf8(Names::kEventSystemObject);
    const sr::Ref<GameObject> events = GameObject::Create(name.Get());
    events->AddComponent<KolviEngine::UI::EventSystem>();
    events->AddComponent<KolviEngine::UI::StandaloneInputModule>()->set_forceModuleActive(true);
    events->AddComponent<KolviEngine::UI::TouchInputModule>();
    // Relies on Awake having set the live root during AddComponent above; get_Instance would
    // otherwise be null here.
    events->get_transform()->SetParent(get_Instance()->get_transform().Get(), true);
}

void UiRoot::Awake()
{
    LiveRoot() = sr::Ref<UiRoot>(this);
}

void UiRoot::OnDestroy()
{
    // A root that is no longer the registered one must not clear its successor.
    if (LiveRoot().Get() == this)
        LiveRoot() = nullptr;
}

void UiRoot::Start()
{
    layer = TransformUtil::FindRequired(get_transform().Get(), Names::kLayerChild, kRootTag);
    Object::DontDestroyOnLoad(get_gameObject().Get());
    if (layer)
    {
        // The order of these calls fixes the layers' child indices under `layer`: tip 0, message
        // box 1, exit dialog 2.
        CreateFullScreenLayer();
        CreateSecondLayer();
        CreateThirdLayer();
    }
    // Set even when the layer child was not found, so it tells that Start has run, not that the
    // layers exist.
    started = true;
}

sr::Ref<GameObject> UiRoot::InstantiateLayer(const char* prefabPath)
{
    const sr::Ref<GameObject> prefab = LoadPrefab(prefabPath);
    if (!prefab)
        return nullptr;
    const sr::Ref<GameObject> made = Object::Instantiate<GameObject>(prefab.Get());
    made->get_transform()->SetParent(layer.Get(), true);
    return made;
}

sr::Ref<GameObject> UiRoot::CreateFullScreenLayer()
{
    const sr::Ref<GameObject> made = InstantiateLayer(Names::kTipLayerPrefab);
    if (!made)
        return nullptr;
    if (RectTransform* rect = sr::As<RectTransform>(made->get_transform().Get()))
        UiUtil::Stretch(rect);
    // The tip layer stays at scale one because TipPanel scales its frame; the other two layers
    // start at zero as a whole.
    ResetLocal(made->get_transform().Get(), Vector3::get_one());
    // The behaviour comes after the clone is in place, as its Awake looks up the prefab's
    // children.
    made->AddComponent<TipPanel>();
    return made;
}

sr::Ref<GameObject> UiRoot::CreateSecondLayer()
{
    const sr::Ref<GameObject> made = InstantiateLayer(Names::kMessageLayerPrefab);
    if (!made)
        return nullptr;
    ResetLocal(made->get_transform().Get(), Vector3::get_zero());
    made->AddComponent<MessageBox>();
    return made;
}

sr::Ref<GameObject> UiRoot::CreateThirdLayer()
{
    // The layer is the application root's exit dialog, hidden at scale zero until shown.
    const sr::Ref<GameObject> made = InstantiateLayer(Names::kExitLayerPrefab);
    if (!made)
        return nullptr;
    ResetLocal(made->get_transform().Get(), Vector3::get_zero());
    made->AddComponent<AppRoot>();
    return made;
}
} // namespace GameHall::UI
