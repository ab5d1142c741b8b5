#pragma once
// The lobby's profile popups in the built-in resources, at the root of the hall frame's file: the
// web form (four inputs and its submit button), the contact panel (its content with the mail,
// phone and message entries), the application form (the form's six inputs, the photo area with
// both pick buttons and pictures, the status area with the submit button and its caption, the
// status line and the close button) and the game record row (its five texts and its detail with
// four player rows). Children are named as the behaviours' headers say; the popup host adds the
// behaviour to the copy it makes, the record list adds the row's. They draw with the frame's panel
// sprite, the font and the widget scripts of the same file, and with the photo placeholder drawn
// here.
#include "Content/Demo/UiSceneWriter.h"
#include "Game/Hall/Panels/ListPanel.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/ApplicationPanel.h"
#include "Game/Hall/UI/Lobby/ContactPanel.h"
#include "Game/Hall/UI/Lobby/WebFormPanel.h"

namespace HallContent
{
inline constexpr const char* kWebFormPrefab = GameHall::UI::Names::kWebFormPanelPrefab;
inline constexpr const char* kContactPrefab = GameHall::UI::Names::kContactPanelPrefab;
inline constexpr const char* kApplicationPrefab = "Prefabs/Hall/ApplicationPanel";
inline constexpr const char* kRecordRowPrefab = GameHall::ListPanel::kEntryPrefabPath;
inline constexpr const char* kPhotoPlaceholderSprite = "HallPhotoPlaceholder";
inline constexpr int32_t kPhotoPlaceholderSize = 32;

inline constexpr const char* kWebFormLookups[] = {"Inputs/First", "Inputs/Confirmation", "Inputs/Third", "Inputs/Fourth",
                                                  GameHall::UI::WebFormPanel::kSubmitButton};
inline constexpr const char* kContactLookups[] = {"Content/MailEntry", "Content/PhoneEntry", "Content/MessageEntry"};
inline constexpr const char* kApplicationLookups[] = {
    "Window/Form/InputA", "Window/Form/InputB", "Window/Form/InputC", "Window/Form/InputD", "Window/Form/InputE",
    "Window/Form/InputF", "Window/Photos/Pictures/First/PickButton", "Window/Photos/Pictures/First/Photo",
    "Window/Photos/Pictures/Second/PickButton", "Window/Photos/Pictures/Second/Photo", "Window/Status/SubmitButton/Label",
    "Window/Status/StatusText", "Window/CloseButton"};
inline constexpr const char* kRecordRowLookups[] = {"FirstName", "FirstScore", "RecordText", "RecordNumber", "Date",
                                                    "Detail/Player0/Name", "Detail/Player1/Score", "Detail/Player2/Total",
                                                    "Detail/Player3/Name"};

// The photo placeholder: a light grey square with a darker cross, as an empty picture frame.
UiContent::DrawnTexture PhotoPlaceholderTexture();

// The four prefabs; the writer must hold the button, text, image and input field scripts, the
// frame's panel sprite of that name, the placeholder sprite and the font.
void AddProfilePrefabs(UiContent::UiSceneWriter& writer, const char* panelSprite);
} // namespace HallContent
