#pragma once
// The prize shop (slot 4): the prize catalogue from the web service (asked once, parsed on the
// request's thread), one tile a prize, the player's prize points, and three pages: the
// catalogue, the player's exchange records and the exchange form of the tapped tile.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Platform/Runtime/HttpRequest.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
namespace PrizeShopNames
{
inline constexpr const char* kPrefab = "Prefabs/Hall/Lobby/PrizeShop";
inline constexpr const char* kCataloguePage = "Catalogue";
inline constexpr const char* kContent = "Content";
inline constexpr const char* kTemplateTile = "Tile";
inline constexpr const char* kForm = "Form";
inline constexpr const char* kRecords = "Records";
inline constexpr const char* kReturnButton = "ReturnButton";
inline constexpr const char* kTabBar = "Tabs";
inline constexpr const char* kCatalogueTab = "CatalogueTab";
inline constexpr const char* kRecordsTab = "RecordsTab";
inline constexpr const char* kPoints = "Points";
// A tile's children.
inline constexpr const char* kTileName = "Name";
inline constexpr const char* kTileFrame = "Frame";
inline constexpr const char* kTilePicture = "Picture";
inline constexpr const char* kTileCost = "Cost";
inline constexpr const char* kTileButton = "Button";
// The form's children.
inline constexpr const char* kFormPicture = "Picture";
inline constexpr const char* kFormName = "Name";
inline constexpr const char* kFormCost = "Cost";
inline constexpr const char* kFormInputs[3] = {"InputA", "InputB", "InputC"};
inline constexpr const char* kFormSubmit = "Submit";
// The records page's container, its template row and the row's four texts.
inline constexpr const char* kRecordRows = "Rows";
inline constexpr const char* kRecordTemplate = "Row";
inline constexpr const char* kRecordTexts[3] = {"First", "Second", "Third"};
inline constexpr const char* kRecordStatus = "Status";
inline constexpr const char* kLookups[] = {"Catalogue", "Catalogue/Content", "Catalogue/Content/Tile",
                                           "Catalogue/Content/Tile/Name", "Catalogue/Content/Tile/Frame",
                                           "Catalogue/Content/Tile/Frame/Picture", "Catalogue/Content/Tile/Cost",
                                           "Catalogue/Content/Tile/Button", "Form", "Form/Picture", "Form/Name",
                                           "Form/Cost", "Form/InputA", "Form/InputB", "Form/InputC", "Form/Submit",
                                           "Records", "Records/Rows", "Records/Rows/Row", "Records/Rows/Row/First",
                                           "Records/Rows/Row/Second", "Records/Rows/Row/Third",
                                           "Records/Rows/Row/Status", "ReturnButton", "Tabs", "Tabs/CatalogueTab",
                                           "Tabs/RecordsTab", "Points"};
} // namespace PrizeShopNames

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
    void Init();
    void Start();
    void OnEnable();
    void OnDisable();
    void LoadPrizes();
    // Request thread: the catalogue of the reply; an empty or unreadable reply, or a bad element,
    // raises std::invalid_argument.
    static std::vector<PrizeInfo> ParseList(std::u16string_view text);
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
    void OnPrizeList(GamePlatform::HttpRequest& request);
    void SetReturnAction(sr::Ref<KolviEngine::EngineAction<>> action);
    void ShowPage(bool catalogue, bool records, bool form);

    std::vector<PrizeInfo> prizes;
    sr::Vector<sr::Ref<PrizeItemView>> tiles;
    bool initialised = false;
};
} // namespace GameHall::UI
