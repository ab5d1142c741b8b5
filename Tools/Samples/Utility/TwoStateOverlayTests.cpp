// The shared two-state overlay in the running engine: made once from its prefab (a resource of
// the built-in resources) under the hall's panel layer, made again after its object is destroyed,
// and showing one child at a time.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/UiRoot.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Serialize/Resources/ResourceManager.h"
#include "Tools/Samples/SampleScripts.h"
#include "Tools/Samples/Utility/TwoStateOverlay.h"

namespace KolviSamples {
namespace {

// Supplies what GetInstance depends on, a resource manager and the real copy call, and leaves the
// prefab and the UI root to each test so that either can be left out.
class TwoStateOverlayTest : public GameHall::UI::HallUiTest
{
protected:
    TwoStateOverlayTest() : HallUiTest({kSampleScriptAssembly})
    {
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        // Resource loading goes through the manager in this slot, so the test's own manager is put
        // there before any prefab is asked for.
        SetManagerAt(kResourceManagerSlot, m_Resources);
    }
    ~TwoStateOverlayTest() override
    {
        // The shared reference is static and outlives the test. Destroying the overlay makes the
        // next GetInstance build a new one instead of returning this one.
        if (const sr::Ref<TwoStateOverlay> overlay = LiveOverlay())
            KolviEngine::Object::DestroyImmediate(overlay->get_gameObject().Get());
        // Emptied so that the slot does not keep pointing at this test's manager.
        SetManagerAt(kResourceManagerSlot, nullptr);
    }
    // The prefab with its two children, kept under an inactive parent as a stored prefab is
    // outside every scene.
    void AddOverlayPrefab(bool withSecondChild = true)
    {
        KolviEngine::GameObject* prefab = NewRectObject("Overlay", m_Parked);
        NewRectObject(TwoStateOverlay::kFirstStateName, prefab);
        if (withSecondChild)
            NewRectObject(TwoStateOverlay::kSecondStateName, prefab);
        // The prefab is registered under the lower-case key samples/twostateoverlay, while
        // GetInstance asks for the path with its capitals.
        std::string key = TwoStateOverlay::kPrefabPath;
        for (char& c : key)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        // The entry refers to the prefab by instance ID, so the object has to stay alive under its
        // parked parent.
        m_Resources->AddResource(key, PPtr<::Object>(prefab->m_InstanceID));
    }
    // The hall's root with its panel layer.
    KolviEngine::Transform* AddUiRoot()
    {
        KolviEngine::GameObject* rootObject = NewRectObject("UiRoot", canvas);
        KolviEngine::GameObject* layer = NewRectObject("Layer", rootObject);
        // The scale of 2 makes the reset of the local transform visible. A copy that kept its
        // world size under this layer would end with a local scale of 0.5, not the 1 that the test
        // expects.
        TransformOf(layer)->set_localScale(KolviEngine::Vector3(2, 2, 2));
        const sr::Ref<GameHall::UI::UiRoot> root = rootObject->AddComponent<GameHall::UI::UiRoot>();
        root->layer = TransformOf(layer);
        return TransformOf(layer);
    }
    static sr::Ref<TwoStateOverlay> LiveOverlay() { return KolviEngine::Object::FindObjectOfType<TwoStateOverlay>(); }
    static int CountOverlays() { return KolviEngine::Object::FindObjectsOfType<TwoStateOverlay>()->Count(); }

    // Member initializers run before the constructor's body, so the manager exists by the time it
    // is put in its slot.
    ResourceManager* m_Resources = CreateObject<ResourceManager>(kMemResource);
    KolviEngine::GameObject* m_Parked = [this] {
        KolviEngine::GameObject* parked = NewRectObject("Prefabs");
        parked->SetActive(false);
        return parked;
    }();
};

// Follows the shared reference through its life: made, returned again unchanged, and replaced once
// its object is gone.
TEST_F(TwoStateOverlayTest, OneOverlayIsMadeUnderThePanelLayerAndAnotherAfterItIsDestroyed)
{
    AddOverlayPrefab();
    KolviEngine::Transform* layer = AddUiRoot();
    const sr::Ref<TwoStateOverlay> overlay = TwoStateOverlay::GetInstance();
    ASSERT_TRUE(overlay);
    // The same pointer and a count of one together show that the second call made no further copy.
    EXPECT_EQ(TwoStateOverlay::GetInstance().Get(), overlay.Get());
    EXPECT_EQ(CountOverlays(), 1);

    const sr::Ref<KolviEngine::Transform> placed = overlay->get_transform();
    EXPECT_EQ(placed->get_parent().Get(), layer);
    const KolviEngine::Vector3 scale = placed->get_localScale();
    const KolviEngine::Vector3 position = placed->get_localPosition();
    EXPECT_EQ(scale.x, 1.0f);
    EXPECT_EQ(scale.y, 1.0f);
    EXPECT_EQ(position.x, 0.0f);
    EXPECT_EQ(position.y, 0.0f);
    // Both fields are already set although no frame has run, so Awake ran inside GetInstance.
    EXPECT_EQ(overlay->firstState->get_name()->ToUtf8(), TwoStateOverlay::kFirstStateName);
    EXPECT_EQ(overlay->secondState->get_name()->ToUtf8(), TwoStateOverlay::kSecondStateName);

    // Destroyed at once and not at the end of a frame, so the very next call must notice it. The
    // old reference is still held, which lets the pointers be compared.
    KolviEngine::Object::DestroyImmediate(overlay->get_gameObject().Get());
    const sr::Ref<TwoStateOverlay> remade = TwoStateOverlay::GetInstance();
    ASSERT_TRUE(remade);
    EXPECT_NE(remade.Get(), overlay.Get());
    EXPECT_EQ(CountOverlays(), 1);
}

TEST_F(TwoStateOverlayTest, EachShowLeavesOnlyItsChildActiveAndHideKeepsTheChildrensStates)
{
    AddOverlayPrefab();
    AddUiRoot();
    const sr::Ref<TwoStateOverlay> overlay = TwoStateOverlay::GetInstance();
    // Hidden first, so that ShowFirst has to activate the overlay as well as the child.
    overlay->Hide();
    overlay->ShowFirst();
    EXPECT_TRUE(overlay->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(overlay->firstState->get_activeSelf());
    EXPECT_FALSE(overlay->secondState->get_activeSelf());
    overlay->ShowSecond();
    EXPECT_FALSE(overlay->firstState->get_activeSelf());
    EXPECT_TRUE(overlay->secondState->get_activeSelf());
    overlay->Hide();
    EXPECT_FALSE(overlay->get_gameObject()->get_activeSelf());
    // Checks the child's own flag, which stays set while its inactive parent keeps it out of view.
    EXPECT_TRUE(overlay->secondState->get_activeSelf());
    EXPECT_FALSE(overlay->firstState->get_activeSelf());
}

// The failures are taken in the order GetInstance meets them, each step adding what the one before
// lacked.
TEST_F(TwoStateOverlayTest, AMissingRootPrefabOrChildIsTheNullReferenceError)
{
    EXPECT_EQ(sr::RaisedClassName([] { TwoStateOverlay::GetInstance(); }), "System.NullReferenceException")
        << "no prefab";
    // The prefab now loads, so the call gets as far as the missing root. It has only its first
    // child, which matters once the root exists.
    AddOverlayPrefab(false);
    EXPECT_EQ(sr::RaisedClassName([] { TwoStateOverlay::GetInstance(); }), "System.NullReferenceException")
        << "no UI root";
    // Neither failed call may leave a copy behind, which holds because the root is asked for
    // before the prefab is copied.
    EXPECT_EQ(CountOverlays(), 0);

    // The child lookup's error ends only the start-up message, and the engine logs it; the
    // overlay is made all the same.
    AddUiRoot();
    const sr::Ref<TwoStateOverlay> overlay = TwoStateOverlay::GetInstance();
    ASSERT_TRUE(overlay);
    size_t lookupErrors = 0;
    for (const CapturedLogMessage& message : m_Log.GetMessages())
        lookupErrors += message.message.find(std::string("has no child ") + TwoStateOverlay::kSecondStateName) !=
                        std::string::npos;
    EXPECT_EQ(lookupErrors, 1u);

    // Shown without the children found: its object is activated, then the error.
    overlay->Hide();
    // The second child is the one to be shown and its reference is empty, so Show raises after
    // activating the overlay and before it touches the first child.
    EXPECT_EQ(sr::RaisedClassName([&] { overlay->ShowSecond(); }), "System.NullReferenceException");
    EXPECT_TRUE(overlay->get_gameObject()->get_activeSelf());
}

} // namespace
} // namespace KolviSamples
