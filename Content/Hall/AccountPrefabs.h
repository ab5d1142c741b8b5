#pragma once
// The lobby's account popups as widget prefabs in the built-in resources, named as
// `GameHall::UI::Names` says so that their panels (added by the popup host) find the children:
// the login password dialog's body with its three password inputs, the close and the ok button;
// the phone binding's window with the number and code inputs, the send, bind and close buttons;
// the personal popup's window with its avatar and info areas and the grid of built-in avatars.
// They use the hall frame's scripts (the input field among them), panel and blocker art and font.
#include <vector>

#include "Content/Demo/UiSceneWriter.h"
#include "Game/Hall/UI/HallUiNames.h"

namespace HallContent
{
namespace AccountNames = GameHall::UI::Names;

inline constexpr const char* kAccountPrefabs[] = {AccountNames::kLoginPasswordPanelPrefab,
                                                  AccountNames::kBindPhonePanelPrefab,
                                                  AccountNames::kPersonalPanelPrefab};
inline constexpr const char* kLoginPasswordLookups[] = {
    AccountNames::kLoginPasswordRoot, AccountNames::kLoginPasswordOldInput, AccountNames::kLoginPasswordNewInput,
    AccountNames::kLoginPasswordConfirmInput, AccountNames::kLoginPasswordCloseButton,
    AccountNames::kLoginPasswordOkButton};
inline constexpr const char* kBindPhoneLookups[] = {
    AccountNames::kBindPhoneWindow, AccountNames::kBindPhoneNumberInput, AccountNames::kBindPhoneCodeInput,
    AccountNames::kBindPhoneSendButton, AccountNames::kBindPhoneSendLabel, AccountNames::kBindPhoneBindButton,
    AccountNames::kBindPhoneCloseButton};
inline constexpr const char* kPersonalLookups[] = {
    AccountNames::kPersonalRoot, AccountNames::kPersonalAvatarImage, AccountNames::kPersonalIdText,
    AccountNames::kPersonalAccountText, AccountNames::kPersonalNickText, AccountNames::kPersonalGenderText,
    AccountNames::kPersonalGoldText, AccountNames::kPersonalBalanceText, AccountNames::kPersonalPhoneText,
    AccountNames::kPersonalPhotoButton, AccountNames::kPersonalBindButton, AccountNames::kPersonalUnbindButton,
    AccountNames::kPersonalCloseButton, AccountNames::kPersonalPasswordButton, AccountNames::kPersonalAvatarGrid,
    AccountNames::kPersonalAvatarTemplate};
inline constexpr AccountNames::PrefabLookups kAccountLookups[] = {
    {AccountNames::kLoginPasswordPanelPrefab, kLoginPasswordLookups},
    {AccountNames::kBindPhonePanelPrefab, kBindPhoneLookups},
    {AccountNames::kPersonalPanelPrefab, kPersonalLookups},
};

// The sprites of the file the popups draw with, by the names they were written under.
struct AccountPrefabArt
{
    const char* panelSprite;
    const char* blockerSprite;
};

// The built-in avatar of that number for the hall's shared bundle ("avatar_" and the number): a
// disc of its own hue, the number in white at its centre, transparent outside.
inline constexpr int32_t kAvatarTextureSize = 96;
UiContent::DrawnTexture AvatarTexture(int32_t index);
// The default portrait of a user who has none, for the shared bundle: a light head and shoulders
// on a disc, slate for the plain one and gold for a set portrait flag, transparent outside.
UiContent::DrawnTexture DefaultPortraitTexture(bool flagged);

// The widget classes the popups need besides the frame's: the avatar grid's layout.
std::vector<const sr::ClassInfo*> AccountPrefabScripts();

// Writes the prefabs at the root of the writer's file.
void AddAccountPrefabs(UiContent::UiSceneWriter& writer, const AccountPrefabArt& art);
} // namespace HallContent
