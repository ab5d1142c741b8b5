#pragma once
// The coin shower the lobby's reward popups play when they grant coins: coins drop below the
// popup, bounce, fly into the lobby's gold display (the user badge's gold text) and vanish. Each
// popup keeps one shower (the coins still flying) and, as a traced member of its own, the list of
// the coins made; the popup decides what the last arrival does. Main thread.
#include <cstdint>
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameHall::UI
{
class CoinShower
{
public:
    using CoinList = sr::Vector<sr::Ref<KolviEngine::GameObject>>;
    // In the hall's shared bundle.
    static constexpr const char* kCoinSprite = "coin";
    static constexpr const char* kCoinSound = "coin";
    static constexpr const char* kCoinNamePrefix = "Coin";
    static constexpr int32_t kCoinsPerPlay = 10;
    static constexpr int32_t kSortingOrder = 100;
    static constexpr float kStartY = -220;
    // Where each coin ends inside the gold display.
    static constexpr float kEndY = 10;
    // The first eight coins stand in a fixed fan; later ones start at a random x in this range.
    static constexpr int32_t kFixedCoins = 8;
    static constexpr int32_t kRandomXFrom = -280;
    static constexpr int32_t kRandomXTo = 180;
    // One coin's sequence, end to end.
    static constexpr float kCoinSeconds = 5.25f;

    // The coin sprite from the shared bundle (null, logged, when it is missing).
    static sr::Ref<KolviEngine::Sprite> LoadCoinSprite();
    // The gold display the coins fly into; null without the user badge or its gold text.
    static sr::Ref<KolviEngine::RectTransform> Target();
    // The start x of coin `index` (random from the ninth coin on).
    static float StartX(int32_t index);

    // Makes `count` coins into the list, starts their sequences at once (each ends with
    // `arrived`) and plays the coin sound; without the gold display nothing is made and false is
    // returned.
    bool Play(KolviEngine::Sprite* sprite, KolviEngine::Transform* layer, int32_t count,
              const sr::Ref<Tweening::TweenCallback>& arrived, CoinList& coins);
    // One coin arrived; true when it was the last one in flight.
    bool CoinArrived();
    // Destroys the listed coins, stops the coin sound, and forgets the
    // coins in flight.
    void Clear(CoinList& coins);
    void ResetCount() { m_Flying = 0; }

    int32_t Flying() const { return m_Flying; }

private:
    // One coin: placed in the layer, then moved under the target keeping its place.
    sr::Ref<KolviEngine::GameObject> MakeCoin(KolviEngine::Sprite* sprite, KolviEngine::Transform* layer,
                                              KolviEngine::RectTransform* target, int32_t index);

    int32_t m_Flying = 0;
};
} // namespace GameHall::UI
