#pragma once
// The texts agreed with the operator's web server: the built-in base address and the paths of
// the hall's addresses, the remote settings' request types, list and member names, and the
// profile service's parameter names, actions and reply members. The web server's side (and the
// scripted one of the tests) uses the same texts.
namespace GameHall::HallWeb
{
inline constexpr const char16_t* kBaseAddress = u"http://127.0.0.1:8080/";
inline constexpr const char16_t* kPagePath = u"hall/page.html";
inline constexpr const char16_t* kPortalPath = u"hall/portal.html";
inline constexpr const char16_t* kPayNotifyPath = u"pay/notify";
// The formatted address: the format's one placeholder gets the two texts joined.
inline constexpr const char16_t* kFormattedFormat = u"hall/%s.html";
inline constexpr const char16_t* kFormattedFirst = u"notice";
inline constexpr const char16_t* kFormattedSecond = u"board";
inline constexpr const char16_t* kPostPath = u"hall/post";
inline constexpr const char16_t* kQueryPath = u"hall/query";
inline constexpr const char16_t* kSettingsPath = u"hall/settings";
inline constexpr const char16_t* kProfilePath = u"hall/profile";
inline constexpr const char16_t* kFormPath = u"hall/form";
inline constexpr const char16_t* kVoicePath = u"hall/voice";
inline constexpr const char16_t* kAvatarPath = u"hall/avatar/%s.png";
// The avatar upload: its address's path, its parameters (in the order sent) and the reply's two
// texts, the user and the new avatar number.
inline constexpr const char16_t* kAvatarUploadPath = u"hall/avatar/upload";
inline constexpr const char* kAvatarActionParameter = "action";
inline constexpr const char* kAvatarUploadAction = "upload";
inline constexpr const char* kAvatarUserParameter = "user";
inline constexpr const char* kAvatarPictureParameter = "picture";
inline constexpr const char16_t* kAvatarUserMember = u"user";
inline constexpr const char16_t* kAvatarFaceMember = u"face";

// Remote settings.
inline constexpr const char* kSettingsTypeParameter = "type";
inline constexpr const char* kSettingsSecondParameter = "filter";
inline constexpr const char* kTextsType = "texts";
inline constexpr const char* kSwitchesType = "switches";
inline constexpr const char* kTextsExType = "texts_ex";
inline constexpr const char16_t* kSettingsList = u"items";
inline constexpr const char16_t* kTextName = u"name";
inline constexpr const char16_t* kTextValue = u"value";
inline constexpr const char16_t* kSwitchId = u"id";
inline constexpr const char16_t* kSwitchState = u"on";
// The six text names, in the order of the settings' text fields.
inline constexpr const char16_t* kTextNames[6] = {u"notice", u"service", u"rules", u"share_link", u"share_title", u"extra"};

// The profile service.
inline constexpr const char* kProfileActionParameter = "action";
inline constexpr const char* kProfileUserParameter = "user";
inline constexpr const char* kProfileQueryAction = "query";
inline constexpr const char* kProfileUpdateAction = "update";
inline constexpr const char* kProfileQueryKey = "profile_query";
inline constexpr const char* kProfileUpdateKey = "profile_update";
inline constexpr const char16_t* kProfileCode = u"code";
inline constexpr const char16_t* kProfileText = u"text";
inline constexpr const char16_t* kProfileMessage = u"message";
inline constexpr const char16_t* kProfileDataList = u"data";
inline constexpr const char16_t* kProfileNumber = u"id";
inline constexpr const char16_t* kProfileRaw = u"raw";
inline constexpr const char16_t* kProfileNote = u"note";
inline constexpr const char16_t* kProfileLevel = u"level";
inline constexpr const char16_t* kProfileExtra = u"extra";
// The reply's members of entries 1 to 6 and of the two pictures.
inline constexpr const char16_t* kProfileEntries[6] = {u"real_name", u"nick", u"address", u"phone", u"email", u"id_card"};
inline constexpr const char16_t* kProfilePictures[2] = {u"picture1", u"picture2"};
// The update's parameters, in the order they are sent: entries 1, 3, 6, 4, 5, 2, then the two
// pictures (entries 2, 4, 5 and the pictures under their reply member names).
inline constexpr const char* kProfileUpdateParameters[8] = {"realname", "addr", "idcard", "phone", "email", "nick",
                                                            "picture1", "picture2"};
// The coin shop's product list (at the formatted address): the list member and each product's
// six members, every value a text.
inline constexpr const char16_t* kShopList = u"products";
inline constexpr const char16_t* kShopProductId = u"id";
inline constexpr const char16_t* kShopPrice = u"price";
inline constexpr const char16_t* kShopAmount = u"amount";
inline constexpr const char16_t* kShopProductCode = u"code";
inline constexpr const char16_t* kShopExtra = u"extra";
inline constexpr const char16_t* kShopKind = u"kind";

// Payments: the payment address (the base address and this path) with the order and status
// templates appended; positional arguments, each URL-escaped before it is put in.
inline constexpr const char16_t* kPayPath = u"pay/order";
// {0} the order text, {1} account, {2} price, {3} product id, {4} channel text, {5} kind.
inline constexpr const char16_t* kOrderTemplate = u"?op={0}&account={1}&price={2}&product={3}&channel={4}&kind={5}";
inline constexpr const char16_t* kOrderText = u"create";
// Put after the channel's display text in {4}.
inline constexpr const char16_t* kOrderChannelSuffix = u"支付"; // "支付"
// {0} the status text, {1} order number.
inline constexpr const char16_t* kStatusTemplate = u"?op={0}&order={1}";
inline constexpr const char16_t* kStatusText = u"status";
// The order and status replies' members; the order is made when the status is the success text.
inline constexpr const char16_t* kPayStatus = u"status";
inline constexpr const char16_t* kPayMessage = u"message";
inline constexpr const char16_t* kPayOrderNumber = u"order";
inline constexpr const char* kPaySuccessText = "success";
// The notify paths of Alipay, WeChat Pay and DinPay, set before their native payment.
inline constexpr const char16_t* kPayNotifyPaths[3] = {u"pay/notify/alipay", u"pay/notify/wechat",
                                                       u"pay/notify/dinpay"};
// The App Store receipt check: a GET of the payment address, its duplicate key the action.
inline constexpr const char* kVerifyActionParameter = "action";
inline constexpr const char* kVerifyAction = "verify_receipt";
inline constexpr const char* kVerifyAccountParameter = "account";
inline constexpr const char* kVerifyReceiptParameter = "receipt";
inline constexpr const char* kVerifyOrderParameter = "order";
inline constexpr const char* kVerifyPriceParameter = "price";
inline constexpr const char* kVerifyEmptyParameter = "coupon";
inline constexpr const char* kVerifyProductParameter = "product";
inline constexpr const char* kVerifySuccessParameter = "expect";
// The web payment page of the editor and the Windows player: {0} base address, {1} the channel
// text (the first for Alipay, else the second), {2} account, {3} price.
inline constexpr const char16_t* kWebPayTemplate = u"{0}pay/web.html?type={1}&account={2}&price={3}";
inline constexpr const char16_t* kWebPayChannelTexts[2] = {u"alipay", u"bank"};

// The notices (notice board and marquee): the notice list address (the base address and this
// path), the two queries that follow it, the list member and the members of each notice.
inline constexpr const char16_t* kNoticeListPath = u"hall/notices";
inline constexpr const char16_t* kNoticeBoardQuery = u"?kind=board";
// The marquee's query, its four texts joined in order.
inline constexpr const char16_t* kMarqueeQuery[4] = {u"?kind=", u"marquee", u"&count=", u"all"};
inline constexpr const char16_t* kNoticeList = u"notices";
inline constexpr const char16_t* kNoticeId = u"id";
inline constexpr const char16_t* kNoticeTitle = u"title";
inline constexpr const char16_t* kNoticeContent = u"content";
inline constexpr const char16_t* kNoticePicture = u"picture";
// The marquee's elements: id and order are numbers, the three others texts.
inline constexpr const char16_t* kMarqueeFirstText = u"title";
inline constexpr const char16_t* kMarqueeThirdText = u"link";
inline constexpr const char16_t* kMarqueeOrder = u"order";

// The prize service (at the service address): its action parameter and the actions.
inline constexpr const char16_t* kServicePath = u"hall/service";
inline constexpr const char* kServiceActionParameter = "action";
inline constexpr const char* kServiceUserParameter = "user";
// The catalogue: its list and each prize's six members (id and the three numbers integers, name
// and picture texts).
inline constexpr const char* kPrizeListAction = "prize_list";
inline constexpr const char16_t* kPrizeList = u"prizes";
inline constexpr const char16_t* kPrizeId = u"id";
inline constexpr const char16_t* kPrizeName = u"name";
inline constexpr const char16_t* kPrizePicture = u"picture";
inline constexpr const char16_t* kPrizeStock = u"stock";
inline constexpr const char16_t* kPrizeCost = u"cost";
inline constexpr const char16_t* kPrizeLimit = u"limit";
// The exchange: its parameters in the order sent (after the action and the user), the reply's
// result code, list and points (a text) of each element.
inline constexpr const char* kPrizeExchangeAction = "prize_exchange";
inline constexpr const char* kPrizeExchangePrize = "prize";
inline constexpr const char* kPrizeExchangeNote = "note";
inline constexpr const char* kPrizeExchangeName = "name";
inline constexpr const char* kPrizeExchangePhone = "phone";
inline constexpr const char* kPrizeExchangeEmpty = "extra";
inline constexpr const char16_t* kPrizeExchangeCode = u"code";
inline constexpr const char16_t* kPrizeExchangeList = u"list";
inline constexpr const char16_t* kPrizeExchangePoints = u"points";
// The records: the list and each record's three texts and status (a boolean).
inline constexpr const char* kPrizeRecordsAction = "prize_records";
inline constexpr const char16_t* kRecordList = u"records";
inline constexpr const char16_t* kRecordTexts[3] = {u"order", u"prize", u"time"};
inline constexpr const char16_t* kRecordStatus = u"done";
} // namespace GameHall::HallWeb
