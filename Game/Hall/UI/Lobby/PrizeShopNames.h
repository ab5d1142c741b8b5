#pragma once
// The prize shop's prefab and the children its behaviours look up: the catalogue with its
// template tile, the exchange form, the records page with its template row, the return button,
// the tab bar and the points (the content writer builds them by these names; the player's lint
// resolves the lookups).
#include "Game/Hall/UI/HallUiNames.h"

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
inline constexpr Names::PrefabLookups kPrefabLookups[] = {{kPrefab, kLookups}};
} // namespace PrizeShopNames
} // namespace GameHall::UI
