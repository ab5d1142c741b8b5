// The placeholder in the running engine: the copy it places and stretches, and the cases that
// only hide it.
#include "Game/Platform/Bridge/PrefabPlaceholder.h"

#include <gtest/gtest.h>

#include <utility>

#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "UI/Graphics/Image.h"
#include "UI/Testing/TestSprites.h"

namespace GamePlatform {
namespace {

using KolviEngine::GameObject;
using KolviEngine::RectTransform;
using KolviEngine::Vector2;
using KolviEngine::Vector3;
namespace Calls = KolviEngine::InternalCalls;

// A real copy. The image's sprite is not among the fields a copy carries (a prefab from a bundle
// keeps it), so the copy's image is given the original's sprite.
KolviEngine::Object* CloneWithTheImage(KolviEngine::Object* source)
{
    using KolviEngine::UI::Image;
    // The cast is needed because the call hands back a plain Object. Both tests place game
    // objects, so source and copy are taken as GameObject unchecked.
    auto* copy = static_cast<GameObject*>(ICALL_Object_Internal_CloneSingle(source));
    if (const sr::Ref<Image> image = static_cast<GameObject*>(source)->GetComponent<Image>())
        copy->GetComponent<Image>()->set_sprite(image->get_sprite().Get());
    return copy;
}

// Builds a host that carries the placeholder and a separate object that plays the prefab. Both
// start without an image, so each test decides what the copy will find. Tests call Start
// themselves after setting Prefab.
class PrefabPlaceholderTest : public ScriptApiTesting::EngineTest
{
protected:
    PrefabPlaceholderTest()
        : EngineTest(&KolviEngine::UI::Testing::RegisterSpriteClasses, {kPlatformAssembly, KolviEngine::UI::kUIAssembly})
    {
        // From here on, each clone made through this internal call goes through CloneWithTheImage,
        // so a copy can show the original's sprite.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &CloneWithTheImage);
        m_Host = NewGameObject("host");
        m_Host->AddComponent<RectTransform>();
        // A scale other than 1 makes the parenting visible: a copy that kept its world size under
        // this host would get a local scale of 0.5, not the 1 the first test expects.
        m_Host->get_transform()->set_localScale(Vector3(2, 2, 2));
        m_Placeholder = m_Host->AddComponent<PrefabPlaceholder>();
        m_Prefab = NewGameObject("badge");
        m_Prefab->AddComponent<RectTransform>();
        // An offset away from zero, so the expected local position of (0, 0, 0) can't come about
        // merely because the prefab already stood there.
        m_Prefab->get_transform()->set_localPosition(Vector3(5, 6, 7));
    }
    ~PrefabPlaceholderTest() override
    {
        KolviEngine::Object::DestroyImmediate(m_Host);
        KolviEngine::Object::DestroyImmediate(m_Prefab);
    }
    sr::Ref<KolviEngine::UI::Image> AddImage() { return m_Prefab->AddComponent<KolviEngine::UI::Image>(); }
    // Counts direct children only, which is where a placed copy goes.
    int32_t PlacedCount() { return m_Host->get_transform()->get_childCount(); }

    GameObject* m_Host = nullptr;
    GameObject* m_Prefab = nullptr;
    sr::Ref<PrefabPlaceholder> m_Placeholder;
    LogRecorder m_Lines;
};

TEST_F(PrefabPlaceholderTest, APrefabWhoseImageShowsASpriteIsPlacedAndStretchedAndThePlaceholderStays)
{
    // The sprite is 64 by 32, so a copy left at its sprite's size would not pass the stretch check
    // below.
    AddImage()->set_sprite(KolviEngine::UI::Testing::NewSprite(64, 32, 100).Get());
    m_Placeholder->Prefab = m_Prefab;
    m_Placeholder->Start();

    // A fatal check, because GetChild(0) below needs the child to exist.
    ASSERT_EQ(PlacedCount(), 1);
    const sr::Ref<KolviEngine::Transform> placed = m_Host->get_transform()->GetChild(0);
    EXPECT_NE(placed->get_gameObject().Get(), m_Prefab) << "a copy, not the prefab";
    const Vector3 position = placed->get_localPosition(), scale = placed->get_localScale();
    EXPECT_EQ((std::vector<float>{position.x, position.y, position.z}), (std::vector<float>{0, 0, 0}));
    EXPECT_EQ((std::vector<float>{scale.x, scale.y, scale.z}), (std::vector<float>{1, 1, 1}));
    const sr::Ref<RectTransform> rectangle = placed->GetComponent<RectTransform>();
    Vector2 anchorMin, anchorMax, size;
    Calls::RectTransform_INTERNAL_get_anchorMin(rectangle.Get(), &anchorMin);
    Calls::RectTransform_INTERNAL_get_anchorMax(rectangle.Get(), &anchorMax);
    Calls::RectTransform_INTERNAL_get_sizeDelta(rectangle.Get(), &size);
    // Anchors at (0, 0) and (1, 1) tie the corners to the parent's corners, and a size delta of 0
    // adds nothing to that, so the copy's rectangle equals the host's.
    EXPECT_EQ((std::vector<float>{anchorMin.x, anchorMin.y, anchorMax.x, anchorMax.y, size.x, size.y}),
              (std::vector<float>{0, 0, 1, 1, 0, 0}))
        << "stretched over the placeholder, whatever the sprite's own size";
    // The copy is a child of the host, so hiding the host in this case would hide the copy with
    // it.
    EXPECT_TRUE(m_Host->get_activeSelf());
    EXPECT_EQ(m_Lines.CountContaining("shows no sprite"), 0u);
}

TEST_F(PrefabPlaceholderTest, ACopyWithoutASpriteIsDestroyedAndEveryOtherCaseOnlyHidesThePlaceholder)
{
    struct Case
    {
        const char* what;
        bool prefab, image;
        int destroyed;
        size_t errorLines;
    };
    // The cases run in this order on one host and one prefab. Without a prefab no copy is made, so
    // nothing is destroyed or logged; the other two make a copy first and then expect one destroy
    // call and one error line.
    for (const Case& c : {Case{"no prefab", false, false, 0, 0}, Case{"an image without a sprite", true, true, 1, 1},
                          Case{"no image", true, false, 1, 1}})
    {
        SCOPED_TRACE(c.what);
        if (c.image && !m_Prefab->GetComponent<KolviEngine::UI::Image>())
            AddImage();
        // Undoes the image that the previous case added. It is removed at once, since a removal
        // put off to the end of the frame would still let the coming Start copy it.
        if (!c.image)
            if (const sr::Ref<KolviEngine::UI::Image> image = m_Prefab->GetComponent<KolviEngine::UI::Image>())
                KolviEngine::Object::DestroyImmediate(image.Get());
        // The case before left the host hidden, and without this the final check would pass even
        // if Start did nothing.
        m_Host->SetActive(true);
        m_Placeholder->Prefab = c.prefab ? m_Prefab : nullptr;
        // Counter and log both keep growing over the cases, so only the difference counts. The
        // baseline is taken after the image removal above, which keeps that removal out of it.
        const int destroyedBefore = ScriptApiTesting::g_DestroyCalls;
        const size_t linesBefore = m_Lines.CountContaining("shows no sprite");

        m_Placeholder->Start();
        EXPECT_EQ(ScriptApiTesting::g_DestroyCalls - destroyedBefore, c.destroyed);
        EXPECT_EQ(m_Lines.CountContaining("shows no sprite") - linesBefore, c.errorLines);
        EXPECT_FALSE(m_Host->get_activeSelf());
    }
}

} // namespace
} // namespace GamePlatform
