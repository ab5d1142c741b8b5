/*
 * Makes one overlay on demand from a prefab and switches between its two child objects.
 * GetInstance keeps the overlay in a static reference that all callers share, and adding the
 * component there runs Awake, which finds the children the show methods need. ShowFirst and
 * ShowSecond pass the same two children to Show in opposite order. A missing prefab, root or child
 * is raised as a null-reference error.
 */
#include "Tools/Samples/Utility/TwoStateOverlay.h"

#include "Game/Hall/UI/UiRoot.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "ScriptAPI/Core/Services.h"
#include "Tools/Samples/SampleScripts.h"

namespace KolviSamples {

namespace {

// A function-local static, created on first use. The reflection below registers this same
// reference as the class's static field, so scripts and GetInstance share one value.
sr::StaticRef<TwoStateOverlay>& Instance()
{
    static sr::StaticRef<TwoStateOverlay> instance;
    return instance;
}

// Tests with IsTruthy because a destroyed object can still have a non-null pointer.
KolviEngine::GameObject& Checked(KolviEngine::GameObject* object, const char* what)
{
    if (!KolviEngine::Object::IsTruthy(object))
        sr::Throw<sr::NullReferenceException>(what);
    return *object;
}

sr::Ref<KolviEngine::GameObject> ChildObject(KolviEngine::Transform& parent, const char* name)
{
    const sr::Ref<KolviEngine::Transform> child = parent.Find(sr::Autorelease(sr::String::FromUtf8(name)));
    if (!KolviEngine::Object::IsTruthy(child.Get()))
        sr::Throw<sr::NullReferenceException>(std::string("TwoStateOverlay has no child ") + name);
    return child->get_gameObject();
}

} // namespace

KV_REFLECT(TwoStateOverlay, kSampleNamespace, "TwoStateOverlay", kSampleScriptAssembly)
{
    KV_F(firstState);
    KV_F(secondState);
    b.Static("instance", &Instance());
    KV_M(GetInstance);
    KV_M(ShowFirst);
    KV_M(ShowSecond);
    KV_M(Hide);
    KV_M(Awake);
}

sr::Ref<TwoStateOverlay> TwoStateOverlay::GetInstance()
{
    sr::StaticRef<TwoStateOverlay>& instance = Instance();
    if (KolviEngine::Object::IsTruthy(instance.Get()))
        return instance;
    const sr::Ref<KolviEngine::GameObject> prefab =
        KolviEngine::Resources::Load<KolviEngine::GameObject>(sr::Autorelease(sr::String::FromUtf8(kPrefabPath)));
    Checked(prefab.Get(), "TwoStateOverlay: no prefab");
    // The root is asked for before the copy is made, so a missing one leaves no stray copy.
    const sr::Ref<GameHall::UI::UiRoot> root = GameHall::UI::UiRoot::get_Instance();
    if (!root)
        sr::Throw<sr::NullReferenceException>("TwoStateOverlay: no UI root");
    const sr::Ref<KolviEngine::GameObject> made = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(prefab.Get());
    Checked(made.Get(), "TwoStateOverlay: the prefab was not copied");
    const sr::Ref<KolviEngine::Transform> transform = made->get_transform();
    // Keeping the world placement changes the local values to suit the layer, so they are reset
    // right after.
    transform->SetParent(root->layer.Get(), true);
    GamePlatform::PlatformUtil::ResetLocalTransform(transform.Get());
    instance = made->AddComponent<TwoStateOverlay>();
    return instance;
}

void TwoStateOverlay::Awake()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    // The order shows on failure: when the second child is missing, the first is already stored.
    firstState = ChildObject(*own, kFirstStateName);
    secondState = ChildObject(*own, kSecondStateName);
}

void TwoStateOverlay::Show(KolviEngine::GameObject* shown, KolviEngine::GameObject* hidden)
{
    get_gameObject()->SetActive(true);
    Checked(shown, "TwoStateOverlay: its children were not found").SetActive(true);
    Checked(hidden, "TwoStateOverlay: its children were not found").SetActive(false);
}

void TwoStateOverlay::ShowFirst()
{
    Show(firstState.Get(), secondState.Get());
}

void TwoStateOverlay::ShowSecond()
{
    Show(secondState.Get(), firstState.Get());
}

void TwoStateOverlay::Hide()
{
    get_gameObject()->SetActive(false);
}

} // namespace KolviSamples
