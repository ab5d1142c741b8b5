#pragma once
// The fixed names the hall's frame looks up: the built-in resources' prefabs and the children of
// each prefab, shared by the content writer that builds them and the behaviours that find them.
#include <cstdint>
#include <span>

namespace GameHall::UI::Names
{
// The root prefab and its dialog layer's parent.
inline constexpr const char* kRootPrefab = "Prefabs/Hall/UiRoot";
inline constexpr const char* kLayerChild = "Layer";
// The root's canvas sorts above every scene canvas (all at 0) and the coin flight's (100), so the
// tips, boxes and the exit dialog draw and take touches over every screen.
inline constexpr int32_t kRootSortingOrder = 1000;
inline constexpr const char* kEventSystemObject = "EventSystem";
// The three dialog layers, in the order they are made.
inline constexpr const char* kTipLayerPrefab = "Prefabs/Hall/TipLayer";
inline constexpr const char* kMessageLayerPrefab = "Prefabs/Hall/MessageLayer";
inline constexpr const char* kExitLayerPrefab = "Prefabs/Hall/ExitLayer";

// The tip panel.
inline constexpr const char* kTipFrame = "Frame";
inline constexpr const char* kTipMessage = "Frame/Message";
inline constexpr const char* kTipBusyIcon = "Frame/BusyIcon";
inline constexpr const char* kTipBlocker = "Blocker";

// The message box (and the local message box): its panel with the message and the buttons, over
// a blocker that keeps touches from what lies behind.
inline constexpr const char* kBoxBlocker = "Blocker";
inline constexpr const char* kBoxFrame = "Frame";
inline constexpr const char* kBoxMessage = "Frame/Message";
inline constexpr const char* kBoxOkButton = "Frame/OkButton";
inline constexpr const char* kBoxCancelButton = "Frame/CancelButton";

// The exit dialog (the third layer): a close button and two panels, one shown in a game and
// one elsewhere. The switch button leaves the game for the lobby in the first and logs out in
// the second.
inline constexpr const char* kExitCloseButton = "CloseButton";
inline constexpr const char* kExitInGamePanel = "InGamePanel";
inline constexpr const char* kExitLobbyPanel = "LobbyPanel";
inline constexpr const char* kExitQuitButton = "QuitButton";
inline constexpr const char* kExitContinueButton = "ContinueButton";
inline constexpr const char* kExitSwitchButton = "SwitchButton";
inline constexpr const char* kExitButtonPaths[] = {"InGamePanel/QuitButton", "InGamePanel/ContinueButton",
                                                   "InGamePanel/SwitchButton", "LobbyPanel/QuitButton",
                                                   "LobbyPanel/ContinueButton", "LobbyPanel/SwitchButton"};

// The loading screen's scene children.
inline constexpr const char* kLoadingBar = "ProgressBar";
inline constexpr const char* kLoadingMessage = "MessageText";
inline constexpr const char* kLoadingStep = "StepText";
inline constexpr const char* kLoadingIndicator = "Indicator";

// The lobby: the hall view's children under its own object.
inline constexpr const char* kLobbyPrefab = "Prefabs/Hall/Lobby";
inline constexpr const char* kLobbyVideoBackground = "VideoBackground";
inline constexpr const char* kLobbyStaticBackground = "StaticBackground";
inline constexpr const char* kLobbyHomeDecoration = "HomeDecoration";
inline constexpr const char* kLobbyPopupHost = "PopupHost";
inline constexpr const char* kLobbyContent = "Content";
inline constexpr const char* kLobbyNoticeStore = "Content/NoticeBoard/Store";
inline constexpr const char* kLobbyReturnButton = "Content/ReturnButton";
inline constexpr const char* kLobbyFirstBar = "Content/FirstBar";
inline constexpr const char* kLobbySecondBar = "Content/SecondBar";
// Both bars' buttons sit in a row of six under the bar.
inline constexpr const char* kLobbyBarButtons[] = {"Row/Button1", "Row/Button2", "Row/Button3",
                                                   "Row/Button4", "Row/Button5", "Row/Button6"};
inline constexpr const char* kLobbyBadge = "Content/UserBadge";
inline constexpr const char* kLobbyCarousel = "Content/Views/Carousel";
inline constexpr const char* kLobbyRoomView = "Content/Views/RoomView";
inline constexpr const char* kLobbyTableView = "Content/Views/TableView";
inline constexpr const char* kLobbyMatchView = "Content/Views/MatchView";
// The home decoration's buttons: downloads, notices, gold exchange, application.
inline constexpr const char* kLobbyDecorationButtons[] = {"Downloads", "Notices", "GoldExchange", "Application"};
// The lobby's own objects: the notice marquee's strip (its text child is the marquee's), the
// holder the web form and the contact panel are made under (the contact panel's anchor beside it,
// a child of the panel's grandparent), their prefabs and the two home decoration buttons that
// open them.
inline constexpr const char* kLobbyMarquee = "Content/Marquee";
inline constexpr const char* kLobbyObjects = "Objects";
inline constexpr const char* kLobbyContactAnchor = "ContactAnchor";
inline constexpr const char* kLobbyObjectButtons[] = {"WebForm", "Contact"};
inline constexpr const char* kWebFormPanelPrefab = "Prefabs/Hall/WebFormPanel";
inline constexpr const char* kContactPanelPrefab = "Prefabs/Hall/ContactPanel";
// The user badge's children.
inline constexpr const char* kBadgeGold = "Gold";
inline constexpr const char* kBadgeHead = "Head";
// The notice list popup and its row.
inline constexpr const char* kNoticeListPrefab = "Prefabs/Hall/Lobby/NoticeList";
inline constexpr const char* kNoticeRowPrefab = "Prefabs/Hall/Lobby/NoticeRow";
inline constexpr const char* kNoticeListBody = "Body";
inline constexpr const char* kNoticeListRoot = "Body/List";
inline constexpr const char* kNoticeListContent = "Content";
inline constexpr const char* kNoticeListDetail = "Detail";
inline constexpr const char* kNoticeListDetailText = "Text";
inline constexpr const char* kNoticeListBackButton = "Body/BackButton";
inline constexpr const char* kNoticeListCloseButton = "Body/CloseButton";
inline constexpr const char* kNoticeListLinks = "Body/Links";
inline constexpr const char* kNoticeRowTitle = "Title";
inline constexpr const char* kNoticeRowSubtitle = "Subtitle";
// The payment dialog (its body scales in and out) and the coin shop's two row prefabs (the first
// for kind 1 products).
inline constexpr const char* kPayPanelPrefab = "Prefabs/Hall/PayPanel";
inline constexpr const char* kPayBody = "Body";
inline constexpr const char* kPayChannelPage = "Body/Channels";
inline constexpr const char* kPayShop = "Body/Shop";
inline constexpr const char* kPayGold = "Body/Gold";
inline constexpr const char* kPayBackButton = "Body/BackButton";
inline constexpr const char* kPayNotice = "Body/Notice";
inline constexpr const char* kPayCardPage = "Body/Card";
// The channel buttons, by channel value.
inline constexpr const char* kPayChannelButtons[5] = {"Body/Channels/Channel0", "Body/Channels/Channel1",
                                                      "Body/Channels/Channel2", "Body/Channels/Channel3",
                                                      "Body/Channels/Channel4"};
// Under the shop's object.
inline constexpr const char* kShopItems = "Items";
inline constexpr const char* kShopRowPrefabs[2] = {"Prefabs/Hall/ShopRowCoins", "Prefabs/Hall/ShopRowOther"};
inline constexpr const char* kShopRowAmount = "Amount";
inline constexpr const char* kShopRowPrice = "Price";
inline constexpr const char* kShopRowBuyButton = "BuyButton";
inline constexpr const char* kPayLookups[] = {kPayBody, kPayChannelPage, kPayShop, kPayGold, kPayBackButton,
                                              kPayNotice, kPayCardPage, "Body/Shop/Items",
                                              kPayChannelButtons[0], kPayChannelButtons[1], kPayChannelButtons[2],
                                              kPayChannelButtons[3], kPayChannelButtons[4]};
inline constexpr const char* kShopRowLookups[] = {kShopRowAmount, kShopRowPrice, kShopRowBuyButton};
// The login screen's panel: the root with the centre (both views), the top and the bottom (the
// button bars) that the fly-in and fly-out move.
inline constexpr const char* kLoginPanelPrefab = "Prefabs/Hall/LoginPanel";
inline constexpr const char* kLoginRoot = "Root";
inline constexpr const char* kLoginCentre = "Root/Centre";
inline constexpr const char* kLoginTop = "Root/Top";
inline constexpr const char* kLoginBottom = "Root/Bottom";
inline constexpr const char* kLoginView = "Root/Centre/LoginView";
inline constexpr const char* kRegisterView = "Root/Centre/RegisterView";
inline constexpr const char* kLoginViewEffect = "Root/Centre/LoginView/Effect";
inline constexpr const char* kRegisterViewEffect = "Root/Centre/RegisterView/Effect";
inline constexpr const char* kLoginAccountInput = "Root/Centre/LoginView/AccountInput";
inline constexpr const char* kLoginPasswordInput = "Root/Centre/LoginView/PasswordInput";
inline constexpr const char* kLoginRememberToggle = "Root/Centre/LoginView/RememberToggle";
inline constexpr const char* kRegisterAccountInput = "Root/Centre/RegisterView/AccountInput";
inline constexpr const char* kRegisterPasswordInput = "Root/Centre/RegisterView/PasswordInput";
inline constexpr const char* kRegisterNicknameInput = "Root/Centre/RegisterView/NicknameInput";
inline constexpr const char* kRegisterReferralInput = "Root/Centre/RegisterView/ReferralInput";
// The phone registration's part of the register view, and its button on the register bar.
inline constexpr const char* kRegisterRepeatInput = "Root/Centre/RegisterView/RepeatInput";
inline constexpr const char* kRegisterPhoneInput = "Root/Centre/RegisterView/PhoneInput";
inline constexpr const char* kRegisterCodeInput = "Root/Centre/RegisterView/CodeInput";
inline constexpr const char* kRegisterGetCodeButton = "Root/Centre/RegisterView/GetCodeButton";
inline constexpr const char* kRegisterGetCodeLabel = "Root/Centre/RegisterView/GetCodeButton/Label";
inline constexpr const char* kRegisterButton = "Root/Bottom/RegisterBar/RegisterButton";
inline constexpr const char* kLoginServiceButton = "Root/Top/ServiceButton";
inline constexpr const char* kLoginButtonBar = "Root/Bottom/ButtonBar";
inline constexpr const char* kLoginRegisterBar = "Root/Bottom/RegisterBar";
inline constexpr const char* kLoginButton = "Root/Bottom/ButtonBar/LoginButton";
inline constexpr const char* kLoginGuestButton = "Root/Bottom/ButtonBar/GuestButton";
inline constexpr const char* kLoginToRegisterButton = "Root/Bottom/ButtonBar/RegisterButton";
inline constexpr const char* kLoginWeChatButton = "Root/Bottom/ButtonBar/WeChatButton";
inline constexpr const char* kLoginQQButton = "Root/Bottom/ButtonBar/QQButton";
inline constexpr const char* kLoginBackButton = "Root/Bottom/RegisterBar/BackButton";
inline constexpr const char* kLoginClickEffect = "ClickEffect";
inline constexpr const char* kLoginVersionLabel = "VersionLabel";
// The lobby's download, sound, rank and logout popups and the download panel's pooled row.
inline constexpr const char* kGameDownloadPanelPrefab = "Prefabs/Hall/GameDownloadPanel";
inline constexpr const char* kGameDownloadRowPrefab = "Prefabs/Hall/GameDownloadRow";
inline constexpr const char* kDownloadBody = "Body";
inline constexpr const char* kDownloadConfirmButton = "Body/ConfirmButton";
inline constexpr const char* kDownloadCloseButton = "Body/CloseButton";
inline constexpr const char* kDownloadRows = "Body/Rows";
inline constexpr const char* kRowName = "Name";
inline constexpr const char* kRowSelectArea = "SelectArea";
inline constexpr const char* kRowToggle = "SelectArea/Toggle";
inline constexpr const char* kRowDownloadArea = "DownloadArea";
inline constexpr const char* kRowDownloadButton = "DownloadArea/DownloadButton";
inline constexpr const char* kRowProgress = "DownloadArea/Progress";
inline constexpr const char* kRowQueuedMark = "DownloadArea/Queued";
inline constexpr const char* kSoundPanelPrefab = "Prefabs/Hall/SoundSettingsPanel";
inline constexpr const char* kSoundMusicSlider = "Frame/MusicSlider";
inline constexpr const char* kSoundEffectSlider = "Frame/EffectSlider";
inline constexpr const char* kSoundMusicChoice = "Frame/MusicChoice";
inline constexpr const char* kSoundMusicOff = "Frame/MusicOff";
inline constexpr const char* kSoundEffectOff = "Frame/EffectOff";
inline constexpr const char* kSoundCloseButton = "Frame/CloseButton";
// Each track member of the choice (named by its track) shows one of these two children.
inline constexpr const char* kTrackOnLook = "On";
inline constexpr const char* kTrackOffLook = "Off";
inline constexpr const char* kRankPanelPrefab = "Prefabs/Hall/RankPanel";
inline constexpr const char* kRankWindow = "Window";
inline constexpr const char* kRankCloseButton = "Window/CloseButton";
inline constexpr const char* kRankMyRow = "Window/MyRow";
inline constexpr const char* kRankList = "Window/List";
inline constexpr const char* kRankTemplateRow = "Window/List/Row";
inline constexpr const char* kRankRowName = "Name";
inline constexpr const char* kRankRowAmount = "Amount";
inline constexpr const char* kRankRowMedal = "Medal";
inline constexpr const char* kRankRowPlace = "Place";
inline constexpr const char* kRankRowAvatar = "Avatar";
inline constexpr const char* kLogoutPanelPrefab = "Prefabs/Hall/LogoutPanel";
inline constexpr const char* kLogoutNickname = "Frame/Nickname";
inline constexpr const char* kLogoutAvatar = "Frame/Avatar";
inline constexpr const char* kLogoutCloseButton = "Frame/CancelButton";
inline constexpr const char* kLogoutConfirmButton = "Frame/ConfirmButton";
// The account popups, at the popup host's slot paths: the login password dialog (its body and,
// under it, the three inputs and two buttons) and the phone binding (its window over the number
// and code inputs, the send button with its label, the bind and close buttons).
inline constexpr const char* kLoginPasswordPanelPrefab = "Prefabs/Hall/Lobby/LoginPassword";
inline constexpr const char* kLoginPasswordRoot = "Root";
inline constexpr const char* kLoginPasswordOldInput = "Root/OldPassword";
inline constexpr const char* kLoginPasswordNewInput = "Root/NewPassword";
inline constexpr const char* kLoginPasswordConfirmInput = "Root/ConfirmPassword";
inline constexpr const char* kLoginPasswordCloseButton = "Root/CloseButton";
inline constexpr const char* kLoginPasswordOkButton = "Root/OkButton";
inline constexpr const char* kBindPhonePanelPrefab = "Prefabs/Hall/Lobby/BindPhone";
inline constexpr const char* kBindPhoneWindow = "Window";
inline constexpr const char* kBindPhoneNumberInput = "Window/NumberInput";
inline constexpr const char* kBindPhoneCodeInput = "Window/CodeInput";
inline constexpr const char* kBindPhoneSendButton = "Window/SendButton";
inline constexpr const char* kBindPhoneSendLabel = "Window/SendButton/Label";
inline constexpr const char* kBindPhoneBindButton = "Window/BindButton";
inline constexpr const char* kBindPhoneCloseButton = "Window/CloseButton";
// The personal popup: its window; the avatar area (portrait, user id) and the info area (the
// account's texts, the photo, bind and unbind buttons) under it; the close button, the password
// button (the popup of slot 8) and the grid of built-in avatars with its hidden template. The
// avatars are the prefix and 0 to 11, the sprites' names in the hall's shared bundle too.
inline constexpr const char* kPersonalPanelPrefab = "Prefabs/Hall/Lobby/Personal";
inline constexpr const char* kPersonalRoot = "Window";
inline constexpr const char* kPersonalAvatarImage = "Window/AvatarArea/Avatar";
inline constexpr const char* kPersonalIdText = "Window/AvatarArea/IdText";
inline constexpr const char* kPersonalAccountText = "Window/Info/AccountText";
inline constexpr const char* kPersonalNickText = "Window/Info/NickText";
inline constexpr const char* kPersonalGenderText = "Window/Info/GenderText";
inline constexpr const char* kPersonalGoldText = "Window/Info/GoldText";
inline constexpr const char* kPersonalBalanceText = "Window/Info/BalanceText";
inline constexpr const char* kPersonalPhoneText = "Window/Info/PhoneText";
inline constexpr const char* kPersonalPhotoButton = "Window/Info/PhotoButton";
inline constexpr const char* kPersonalBindButton = "Window/Info/BindButton";
inline constexpr const char* kPersonalUnbindButton = "Window/Info/UnbindButton";
inline constexpr const char* kPersonalCloseButton = "Window/CloseButton";
inline constexpr const char* kPersonalPasswordButton = "Window/PasswordButton";
inline constexpr const char* kPersonalAvatarGrid = "Window/AvatarGrid";
inline constexpr const char* kPersonalAvatarTemplate = "Window/AvatarGrid/Template";
inline constexpr const char* kPersonalAvatarPrefix = "avatar_";
inline constexpr int32_t kPersonalAvatarCount = 12;
// The game carousel of the lobby's home mode: the icons' parent (also the prefix of each game's
// icon prefab in its main bundle, "GameIcon" + game id), the two arrows and the five slots,
// named by the prefix and 0 to 4 (the number after the separator is the slot pose's number).
inline constexpr const char* kCarouselPrefab = "Prefabs/Hall/GameCarousel";
inline constexpr const char* kCarouselContainer = "GameIcon";
inline constexpr const char* kCarouselLeftArrow = "LeftArrow";
inline constexpr const char* kCarouselRightArrow = "RightArrow";
inline constexpr const char* kCarouselSlotHolder = "Slots";
inline constexpr const char* kCarouselSlotPrefix = "Slot_";
inline constexpr char kCarouselSlotSeparator = '_';
inline constexpr const char* kCarouselSlotPaths[] = {"Slots/Slot_0", "Slots/Slot_1", "Slots/Slot_2", "Slots/Slot_3",
                                                     "Slots/Slot_4"};
// A game icon: the ready marker, the group whose images are greyed, and the download progress
// (a slider) with its percentage label.
inline constexpr const char* kIconReadyMarker = "Ready";
inline constexpr const char* kIconImageGroup = "Images";
inline constexpr const char* kIconProgress = "Progress";
inline constexpr const char* kIconPercentLabel = "Progress/Percent";
// The room view: the arrows' group with the previous and next arrows, and the host of the room
// entry. The entry prefabs of the shared hall bundle: A for most chair counts, B for 3, 4 and 6.
inline constexpr const char* kRoomSwitchGroup = "Switch";
inline constexpr const char* kRoomPreviousArrow = "Switch/Previous";
inline constexpr const char* kRoomNextArrow = "Switch/Next";
inline constexpr const char* kRoomEntryHost = "EntryHost";
inline constexpr const char* kRoomEntryPrefabA = "RoomEntryA";
inline constexpr const char* kRoomEntryPrefabB = "RoomEntryB";
// A room entry: the banner and placeholder (each child's image carries art), the two wings with
// their images, and the badge whose hit area holds the highlight, the amount and the name.
inline constexpr const char* kRoomEntryBanner = "Banner";
inline constexpr const char* kRoomEntryLeftWing = "LeftWing";
inline constexpr const char* kRoomEntryRightWing = "RightWing";
inline constexpr const char* kRoomEntryWingImage = "Image";
inline constexpr const char* kRoomEntryPlaceholder = "Placeholder";
inline constexpr const char* kRoomEntryBadge = "Badge";
inline constexpr const char* kRoomEntryHitArea = "HitArea";
inline constexpr const char* kRoomEntryHighlight = "Highlight";
inline constexpr const char* kRoomEntryAmount = "Amount";
inline constexpr const char* kRoomEntryName = "Name";

// Each prefab with the paths under it that the behaviours look up.
struct PrefabLookups
{
    const char* prefab;
    std::span<const char* const> paths;
};
inline constexpr const char* kRootLookups[] = {kLayerChild};
inline constexpr const char* kTipLookups[] = {kTipFrame, kTipMessage, kTipBusyIcon, kTipBlocker};
inline constexpr const char* kBoxLookups[] = {kBoxMessage, kBoxOkButton, kBoxCancelButton};
inline constexpr const char* kExitLookups[] = {kExitCloseButton, kExitInGamePanel, kExitLobbyPanel,
                                               kExitButtonPaths[0], kExitButtonPaths[1], kExitButtonPaths[2],
                                               kExitButtonPaths[3], kExitButtonPaths[4], kExitButtonPaths[5]};
inline constexpr const char* kLobbyLookups[] = {
    kLobbyVideoBackground, kLobbyStaticBackground, kLobbyHomeDecoration, kLobbyPopupHost, kLobbyContent,
    kLobbyNoticeStore, kLobbyReturnButton, kLobbyFirstBar, kLobbySecondBar, kLobbyBadge, kLobbyCarousel,
    kLobbyRoomView, kLobbyTableView, kLobbyMatchView,
    "Content/FirstBar/Row/Button1", "Content/FirstBar/Row/Button2", "Content/FirstBar/Row/Button3",
    "Content/FirstBar/Row/Button4", "Content/FirstBar/Row/Button5", "Content/FirstBar/Row/Button6",
    "Content/SecondBar/Row/Button1", "Content/SecondBar/Row/Button2", "Content/SecondBar/Row/Button3",
    "Content/SecondBar/Row/Button4", "Content/SecondBar/Row/Button5", "Content/SecondBar/Row/Button6",
    "HomeDecoration/Downloads", "HomeDecoration/Notices", "HomeDecoration/GoldExchange", "HomeDecoration/Application",
    "Content/UserBadge/Gold", "Content/UserBadge/Head",
    // The lobby's own objects.
    kLobbyMarquee, "Content/Marquee/Text", kLobbyObjects, kLobbyContactAnchor, "HomeDecoration/WebForm",
    "HomeDecoration/Contact",
    // The match view's children (MatchRoomViewNames.h).
    "Content/Views/MatchView/Prizes/First", "Content/Views/MatchView/Prizes/Second", "Content/Views/MatchView/Prizes/Third",
    "Content/Views/MatchView/Prizes/ValueA", "Content/Views/MatchView/Values/ValueB", "Content/Views/MatchView/Values/ValueC",
    "Content/Views/MatchView/Values/ValueD", "Content/Views/MatchView/Count", "Content/Views/MatchView/Missing",
    "Content/Views/MatchView/Start", "Content/Views/MatchView/Countdown", "Content/Views/MatchView/SignUpButton",
    "Content/Views/MatchView/SignUpButton/Label"};
inline constexpr const char* kNoticeListLookups[] = {
    kNoticeListBody, kNoticeListRoot, "Body/List/Content", "Body/List/Detail", "Body/List/Detail/Text",
    kNoticeListBackButton, kNoticeListCloseButton, kNoticeListLinks};
inline constexpr const char* kNoticeRowLookups[] = {kNoticeRowTitle, kNoticeRowSubtitle};
// The lobby's prefabs, linted beside the frame's.
inline constexpr PrefabLookups kLobbyPrefabLookups[] = {
    {kLobbyPrefab, kLobbyLookups},
    {kNoticeListPrefab, kNoticeListLookups},
    {kNoticeRowPrefab, kNoticeRowLookups},
};
inline constexpr const char* kLoginLookups[] = {
    kLoginRoot, kLoginCentre, kLoginTop, kLoginBottom, kLoginView, kRegisterView, kLoginViewEffect, kRegisterViewEffect,
    kLoginAccountInput, kLoginPasswordInput, kLoginRememberToggle, kRegisterAccountInput, kRegisterPasswordInput,
    kRegisterNicknameInput, kRegisterReferralInput, kLoginServiceButton, kLoginButtonBar, kLoginRegisterBar, kLoginButton,
    kLoginGuestButton, kLoginToRegisterButton, kLoginWeChatButton, kLoginQQButton, kLoginBackButton, kLoginClickEffect,
    kLoginVersionLabel,
    // The phone registration's.
    kRegisterRepeatInput, kRegisterPhoneInput, kRegisterCodeInput, kRegisterGetCodeButton, kRegisterGetCodeLabel,
    kRegisterButton};
inline constexpr PrefabLookups kPrefabLookups[] = {
    {kRootPrefab, kRootLookups},
    {kTipLayerPrefab, kTipLookups},
    {kMessageLayerPrefab, kBoxLookups},
    {kExitLayerPrefab, kExitLookups},
    {kLoginPanelPrefab, kLoginLookups},
};
// The payment dialog's prefabs, linted beside the frame's.
inline constexpr PrefabLookups kPayPrefabLookups[] = {
    {kPayPanelPrefab, kPayLookups},
    {kShopRowPrefabs[0], kShopRowLookups},
    {kShopRowPrefabs[1], kShopRowLookups},
};
// The lobby's table list: its containers, the button group with its three buttons, the item
// prefab of a game (the prefix and the game id) and the items' names (the prefix and two digits).
inline constexpr const char* kTableListContainer = "Tables/List";
inline constexpr const char* kTableBoardContainer = "Tables/Board";
inline constexpr const char* kTableButtons[] = {"Buttons/Previous", "Buttons/Next", "Buttons/Request"};
inline constexpr const char* kTableItemPrefabPrefix = "TableItem";
inline constexpr const char* kTableItemNamePrefix = "prefix";
inline constexpr const char* kTableFirstPageTip = "This is the first page";
inline constexpr const char* kTableLastPageTip = "This is the last page";
inline constexpr const char* kTableEnteringTip = "Entering the game...";
inline constexpr const char* kTableConnectionLostText = "The connection to the room was lost. Connect again?";
// A table item's texts and the sprite names of its pictures (each followed by the game id).
inline constexpr const char* kTableNumberSuffix = "";
inline constexpr const char* kTablePicturePrefix = "table_";
inline constexpr const char* kTableOwnMarkerPrefix = "own_";
inline constexpr const char* kTableAvatarPrefix = "avatar_";
inline constexpr const char* kTableGenderWords[] = {"male", "female"};
inline constexpr const char* kTableHighlightPrefix = "highlight_";
inline constexpr const char* kTableSeatTakenTip = "This seat is taken";
// The private table popup (slot 21): its three views, the join view's code slots (children "0"
// to "5", each with its digit text) and key pad (keys "0" to "9" and two buttons), the create
// view's key field, texts and buttons, and the choice view's four buttons (the first closes).
inline constexpr const char* kPrivateTablePrefab = "Prefabs/Hall/Lobby/PrivateTable";
inline constexpr const char* kPrivateTableChoiceView = "Choice";
inline constexpr const char* kPrivateTableJoinView = "Join";
inline constexpr const char* kPrivateTableCreateView = "Create";
inline constexpr const char* kPrivateTableCodeSlots = "Join/Slots";
inline constexpr const char* kPrivateTableCodeSlotText = "Digit";
inline constexpr const char* kPrivateTableKeyPad = "Join/Pad";
inline constexpr const char* kPrivateTableBackspaceKey = "Join/Pad/Backspace";
inline constexpr const char* kPrivateTableSubmitKey = "Join/Pad/Confirm";
inline constexpr const char* kPrivateTableJoinCloseButton = "Join/Close";
inline constexpr const char* kPrivateTableKeyField = "Create/Key";
inline constexpr const char* kPrivateTableBalanceText = "Create/Balance";
inline constexpr const char* kPrivateTableCostText = "Create/Cost";
inline constexpr const char* kPrivateTableNextKeyButton = "Create/Next";
inline constexpr const char* kPrivateTablePreviousKeyButton = "Create/Previous";
inline constexpr const char* kPrivateTableCreateButton = "Create/Confirm";
inline constexpr const char* kPrivateTableCreateCloseButtons[] = {"Create/Close", "Create/Back"};
inline constexpr const char* kPrivateTableChoiceButtons[] = {"Choice/Close", "Choice/Create", "Choice/Join",
                                                              "Choice/Rooms"};
// The coin reward popups. The caption labels of the claim popup's result view.
inline constexpr const char* kCaptionText = "Caption";
inline constexpr const char* kCaptionFirstCount = "FirstCount";
inline constexpr const char* kCaptionSecondCount = "SecondCount";
// The reward claim popup (slot 20) and the timed reward popup (slot 18) share their layout.
inline constexpr const char* kRewardCoinLayer = "CoinLayer";
inline constexpr const char* kRewardAmountArea = "Frame/Amount";
inline constexpr const char* kRewardAmountText = "Frame/Amount/Value";
inline constexpr const char* kRewardResultView = "Frame/Result";
inline constexpr const char* kRewardReadyArea = "Frame/Ready";
inline constexpr const char* kRewardClaimButton = "Frame/ClaimButton";
inline constexpr const char* kRewardCloseButton = "Frame/CloseButton";
inline constexpr const char* kRewardNoRewardArea = "Frame/NoReward";
inline constexpr const char* kRewardTitle = "Frame/Title";
inline constexpr const char* kRewardFooter = "Frame/Footer";
inline constexpr const char* kTimedCountdownArea = "Frame/Countdown";
inline constexpr const char* kTimedCountdownText = "Frame/Countdown/Time";
inline constexpr const char* kTimedAmountText = "Frame/Countdown/Value";
// The lucky wheel (slot 16); the knob is under the lever, the labels (children "0" to "7")
// under the disc.
inline constexpr const char* kWheelSpinButton = "SpinButton";
inline constexpr const char* kWheelCloseButton = "CloseButton";
inline constexpr const char* kWheelDisc = "Disc";
inline constexpr const char* kWheelHint = "Hint";
inline constexpr const char* kWheelLever = "Lever";
inline constexpr const char* kWheelKnob = "Knob";
inline constexpr const char* kWheelPointer = "Pointer";
inline constexpr const char* kWheelLabels = "Labels";
// A demo game's stand-in scene (scene "<game id>"): the game's name and the back button.
inline constexpr const char* kGameStubTitle = "Title";
inline constexpr const char* kGameStubBackButton = "Back";
} // namespace GameHall::UI::Names
