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
} // namespace GameHall::HallWeb
