#pragma once
// The prize shop (slot 4): the prize catalogue from the web service (asked once, parsed on the
// request's thread), one tile a prize, the player's prize points, and three pages: the
// catalogue, the player's exchange records and the exchange form of the tapped tile.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Hall/UI/Lobby/PrizeShopNames.h"
#include "Game/Platform/Runtime/HttpRequest.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
struct PrizeInfo
{
    int64_t id = 0;
    std::u16string name;
    std::u16string pictureUrl;
    int64_t valueA = 0;
    int64_t cost = 0;
    int64_t valueB = 0;

    // For the log: the six fields in order.
    std::string ToText() const;
};

// The shops' short plain tip (3 s, no busy icon).
void ShowShopTip(const char16_t* text);

class PrizeItemView;
class PrizeExchangeForm;
class WebRecordListPanel;

class PrizeShopPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PrizeShopPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "PrizeShopPanel";
    static constexpr const char16_t* kWaitingTip = u"\u6b63\u5728\u83b7\u53d6\u5956\u54c1\u5217\u8868\u2026";
    static constexpr const char16_t* kFailedTip = u"\u5956\u54c1\u5217\u8868\u83b7\u53d6\u5931\u8d25\uff0c\u8bf7\u7a0d\u540e\u518d\u8bd5";

    void Awake();
    void OnDestroy();
    void Init();
    void Start();
    void OnEnable();
    void OnDisable();
    void LoadPrizes();
    // Request thread: the catalogue of the reply; an empty or unreadable reply, or a bad element,
    // raises std::invalid_argument.
    static std::vector<PrizeInfo> ParseList(std::u16string_view text);
    // Main thread: the parsed prizes kept, one tile each.
    void ShowPrizes(std::vector<PrizeInfo> parsed);
    void CreateTiles();
    void ShowCatalogue();
    void ShowRecords();
    void ShowExchangeForm(PrizeItemView* tile);
    void RefreshPoints();
    void Close();

    const std::vector<PrizeInfo>& Prizes() const { return prizes; }
    const sr::Vector<sr::Ref<PrizeItemView>>& Tiles() const { return tiles; }

    sr::Ref<KolviEngine::Transform> content;
    sr::Ref<KolviEngine::Transform> cataloguePage;
    sr::Ref<PrizeExchangeForm> exchangeForm;
    sr::Ref<WebRecordListPanel> recordsPage;
    sr::Ref<KolviEngine::UI::Button> returnButton;
    sr::Ref<KolviEngine::Transform> tabBar;
    sr::Ref<KolviEngine::UI::Button> catalogueTab;
    sr::Ref<KolviEngine::UI::Button> recordsTab;
    sr::Ref<KolviEngine::UI::Text> pointsText;

private:
    template<class>
    friend class sr::ClassBuilder;
    // This behaviour until it is destroyed; what a request's reply reaches it through (main
    // thread): the request's thread holds no reference to it.
    std::shared_ptr<PrizeShopPanel*> m_Live = std::make_shared<PrizeShopPanel*>(this);
    // Request thread: the reply read there and handed over on the main thread while this lives.
    static void OnPrizeList(const std::shared_ptr<PrizeShopPanel*>& live, GamePlatform::HttpRequest& request);
    void SetReturnAction(sr::Ref<KolviEngine::EngineAction<>> action);
    void ShowPage(bool catalogue, bool records, bool form);

    std::vector<PrizeInfo> prizes;
    sr::Vector<sr::Ref<PrizeItemView>> tiles;
    bool initialised = false;
};
} // namespace GameHall::UI
