#include "Game/Platform/Bridge/PrefabPlaceholder.h"

#include "Game/Platform/Bridge/PlatformUtil.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "UI/Graphics/Image.h"

namespace GamePlatform {

KV_REFLECT(PrefabPlaceholder, "GamePlatform", "PrefabPlaceholder", kPlatformAssembly)
{
    KV_F(Prefab);
    KV_M(Start);
}

void PrefabPlaceholder::Start()
{
    if (Prefab)
    {
        const sr::Ref<KolviEngine::GameObject> copy = KolviEngine::Object::Instantiate(Prefab.Get());
        const sr::Ref<KolviEngine::Transform> transform = copy->get_transform();
        transform->SetParent(get_transform().Get(), true);
        transform->set_localScale({1, 1, 1});
        transform->set_localPosition({0, 0, 0});
        const sr::Ref<KolviEngine::UI::Image> image = copy->GetComponent<KolviEngine::UI::Image>();
        if (image && image->get_sprite())
        {
            // The stretch below sets the rectangle whatever size the image gave it.
            image->SetNativeSize();
            PlatformUtil::StretchToParent(copy->GetComponent<KolviEngine::RectTransform>().Get());
            return;
        }
        // A copy without an image is refused the same way, rather than failing on it.
        WriteLog(LogLevel::Error, kTag, "the placed prefab shows no sprite");
        KolviEngine::Object::Destroy(copy.Get());
    }
    get_gameObject()->SetActive(false);
}

} // namespace GamePlatform
