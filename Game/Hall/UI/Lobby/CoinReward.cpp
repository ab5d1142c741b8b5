#include "Game/Hall/UI/Lobby/CoinReward.h"

#include <string>

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/UI/Lobby/UserBadge.h"
#include "Game/Hall/UI/UISortingOrder.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "UI/Graphics/Image.h"

namespace GameHall::UI
{
using KolviEngine::Vector3;

sr::Ref<KolviEngine::Sprite> CoinShower::LoadCoinSprite()
{
    return GameCore::ResourceLoader::get_Instance().LoadSpriteFromBundle(kCoinSprite,
                                                                         GameCore::BundleNames::kSharedBundleName);
}

sr::Ref<KolviEngine::RectTransform> CoinShower::Target()
{
    const sr::Ref<UserBadge> badge = UserBadge::get_Instance();
    if (!badge || !KolviEngine::Object::IsTruthy(badge->goldText.Get()))
        return nullptr;
    return sr::As<KolviEngine::RectTransform>(badge->goldText->get_transform().Get());
}

float CoinShower::StartX(int32_t index)
{
    if (index >= kFixedCoins)
        return float(KolviEngine::Random::Range(kRandomXFrom, kRandomXTo));
    // Coins 0..7 fan out from -50 in steps of 60, even ones to the right, odd ones to the left.
    const int32_t step = (index + 1) / 2;
    return float(index % 2 == 0 ? 60 * step - 50 : -60 * step - 50);
}

sr::Ref<KolviEngine::GameObject> CoinShower::MakeCoin(KolviEngine::Sprite* sprite, KolviEngine::Transform* layer,
                                                      KolviEngine::RectTransform* target, int32_t index)
{
    const std::string name = kCoinNamePrefix + std::to_string(index);
    const sr::Ref<KolviEngine::GameObject> coin = KolviEngine::GameObject::Create(sr::String::FromUtf8(name).Get());
    coin->AddComponent<KolviEngine::RectTransform>();
    const sr::Ref<KolviEngine::Transform> transform = coin->get_transform();
    transform->SetParent(layer, true);
    transform->set_localPosition(Vector3(StartX(index), kStartY, 0));
    transform->SetParent(target, true);
    transform->set_localEulerAngles(Vector3::get_zero());
    transform->set_localScale(Vector3::get_one());
    // Its own canvas above the popups.
    coin->AddComponent<UISortingOrder>()->order = kSortingOrder;
    coin->AddComponent<KolviEngine::CanvasRenderer>();
    const sr::Ref<KolviEngine::UI::Image> image = coin->AddComponent<KolviEngine::UI::Image>();
    image->set_sprite(sprite);
    image->SetNativeSize();
    return coin;
}

bool CoinShower::Play(KolviEngine::Sprite* sprite, KolviEngine::Transform* layer, int32_t count,
                      const sr::Ref<Tweening::TweenCallback>& arrived, CoinList& coins)
{
    const float drop = KolviEngine::Random::Range(50.0f, 100.0f);
    const sr::Ref<KolviEngine::RectTransform> target = Target();
    if (!target || !layer)
        return false;
    for (int32_t i = 0; i < count; ++i)
    {
        const sr::Ref<KolviEngine::GameObject> coin = MakeCoin(sprite, layer, target.Get(), i);
        KolviEngine::Transform* transform = coin->get_transform().Get();
        const Vector3 start = transform->get_localPosition();
        const sr::Ref<Tweening::Tween> fall =
            Tweening::DOLocalMove(transform, start - Vector3(0, drop, 0), 1.0f)->SetEase(Tweening::Ease::OutBounce);
        const sr::Ref<Tweening::Tween> fallAgain =
            Tweening::DOLocalMove(transform, start - Vector3(0, 2 * drop, 0), 1.0f)->SetEase(Tweening::Ease::OutBounce);
        const sr::Ref<Tweening::Tween> flyIn = Tweening::DOLocalMove(transform, Vector3(0, kEndY, 0), 1.0f);
        const sr::Ref<Tweening::Tween> shrink = Tweening::DOScale(transform, Vector3::get_zero(), 1.0f);
        // The shrink starts with the flight, so that both end together.
        const float shrinkAt = fall->Duration(true) + fallAgain->Duration(true) + 1.25f;
        const sr::Ref<Tweening::Sequence> sequence = Tweening::MakeSequence();
        sequence->AppendInterval(0.5f)
            ->Append(fall.Get())
            ->AppendInterval(0.25f)
            ->Append(fallAgain.Get())
            ->AppendInterval(0.5f)
            ->Append(flyIn.Get())
            ->Insert(shrinkAt, shrink.Get())
            ->AppendInterval(1.0f);
        sequence->OnComplete(arrived);
        coins.push_back(coin);
        ++m_Flying;
    }
    GameCore::GameSoundManager::PlayEffectByName(kCoinSound);
    return true;
}

bool CoinShower::CoinArrived()
{
    --m_Flying;
    return m_Flying <= 0;
}

void CoinShower::Clear(CoinList& coins)
{
    for (const sr::Ref<KolviEngine::GameObject>& coin : coins)
        if (KolviEngine::Object::IsTruthy(coin.Get()))
            KolviEngine::Object::Destroy(coin.Get());
    coins.clear();
    if (const sr::Ref<GameCore::GameSoundManager> sounds =
            GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance())
        sounds->StopEffectsNamed(sr::String::FromUtf8(kCoinSound).Get());
    m_Flying = 0;
}
} // namespace GameHall::UI
