/*
 * Writes the lobby's popup windows and the download list's row as separate prefabs, and draws the
 * rank medals' texture. One helper object holds the writer and the sprite names and turns "root
 * plus relative path" into a named object under its parent; the functions below it only choose
 * texts, places and order. Texts left empty are placeholders without content of their own. The
 * medal drawing stands apart and uses neither the writer nor the sprites.
 */
#include "Content/Hall/LobbyPopupPrefabs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Content/Hall/FormWidgets.h"
#include "Content/Hall/PrefabPaths.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "UI/Controls/Button.h"
#include "UI/Controls/Slider.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace HallContent
{
namespace
{
namespace ui = KolviEngine::UI;
namespace Names = GameHall::UI::Names;
using namespace UiContent;

const KolviEngine::Color kConfirmTint = ScriptColor(0.45f, 0.85f, 0.45f);
const KolviEngine::Color kCancelTint = ScriptColor(0.85f, 0.45f, 0.45f);
// The dull and bright pair is used for a slider's track and fill as well as for a music track's
// off and on looks.
const KolviEngine::Color kTrackOff = ScriptColor(0.35f, 0.35f, 0.4f);
const KolviEngine::Color kTrackOn = ScriptColor(0.95f, 0.75f, 0.25f);

// Places objects by a path relative to a prefab's root and gives back the full path of what it
// wrote. It does not make missing parents: a path such as "Frame/Title" needs "Frame" written
// first. Rectangles are centre x, centre y, width and height.
class PopupWriter
{
public:
    PopupWriter(UiSceneWriter& writer, const LobbyPopupArt& art) : m_Writer(writer), m_Art(art) {}

    // A prefab's root over the whole screen with a blocker behind its window.
    std::string Root(const char* prefab)
    {
        // The empty parent puts the object at the root of the file, which makes it a prefab root
        // of its own.
        const std::string root = m_Writer.AddGameObject(LastPart(prefab), "", kRect, {}, &Stretch);
        m_Writer.AddGameObject("Blocker", root, kWidget, {SpriteImage(m_Art.blockerSprite)}, &Stretch);
        return root;
    }
    std::string Window(const std::string& root, const char* path, CentredRect rect)
    {
        return m_Writer.AddGameObject(LastPart(path), ParentOf(root, path), kWidget, {SpriteImage(m_Art.panelSprite, true)},
                                      Centred(rect));
    }
    std::string Group(const std::string& root, const std::string& path, CentredRect rect)
    {
        return m_Writer.AddGameObject(LastPart(path), ParentOf(root, path), kRect, {}, Centred(rect));
    }
    std::string Label(const std::string& root, const std::string& path, const char* text, int32_t size, CentredRect rect)
    {
        return m_Writer.AddGameObject(LastPart(path), ParentOf(root, path), kWidget, {TextOf(text, size)}, Centred(rect));
    }
    std::string Picture(const std::string& root, const std::string& path, CentredRect rect, const KolviEngine::Color& tint)
    {
        return m_Writer.AddGameObject(LastPart(path), ParentOf(root, path), kWidget,
                                      {SpriteImage(m_Art.panelSprite, true, tint)}, Centred(rect));
    }
    std::string Button(const std::string& root, const std::string& path, const char* label, CentredRect rect,
                       const KolviEngine::Color& tint)
    {
        const std::string button = m_Writer.AddGameObject(LastPart(path), ParentOf(root, path), kWidget,
                                                          {SpriteImage(m_Art.panelSprite, true, tint), Behave<ui::Button>()},
                                                          Centred(rect));
        m_Writer.AddGameObject("Label", button, kWidget, {TextOf(label, 26)}, &Stretch);
        return button;
    }
    // A slider whose fill is its "Fill Area/Fill" child, filling left to right.
    std::string Slider(const std::string& root, const std::string& path, CentredRect rect)
    {
        // The slider's full path is worked out before it is written, because its behaviour has to
        // name a fill below it. For root "Panel" and path "Frame/Bar" the fill is
        // "Panel/Frame/Bar/Fill Area/Fill".
        const std::string sliderPath = ParentOf(root, path) + "/" + LastPart(path);
        const std::string fill = sliderPath + "/Fill Area/Fill";
        // There is no first function, so no value is stored and the slider stays as its class sets
        // it up; only the fill reference is added.
        const UiBehaviour slider = Behave<ui::Slider>(nullptr, [fill](ui::Slider& bar, UiWriting& writing) {
            UiWriting::StoreReference(bar, "m_FillRect", writing.RectTransformOf(fill));
        });
        const std::string bar = m_Writer.AddGameObject(LastPart(path), ParentOf(root, path), kRect, {slider}, Centred(rect));
        m_Writer.AddGameObject("Background", bar, kWidget, {SpriteImage(m_Art.panelSprite, true, kTrackOff)}, &Stretch);
        const std::string area = m_Writer.AddGameObject("Fill Area", bar, kRect, {}, &Stretch);
        m_Writer.AddGameObject("Fill", area, kWidget, {SpriteImage(m_Art.panelSprite, true, kTrackOn)}, &Stretch);
        return bar;
    }
    // A switch within the rectangle: its square box at the left showing its check while on, its
    // label beside it in the window's light ink.
    std::string Switch(const std::string& root, const std::string& path, const char* label, CentredRect rect)
    {
        // The box is a square as high as the rectangle. For {320, 120, 120, 50} its centre is 320
        // - 60 + 25 = 285, so it spans 260 to 310, and the label gets 120 - 50 - 10 = 60 units.
        // The width must therefore exceed the height by more than 10.
        const float side = rect.height;
        ToggleLook look{m_Art.panelSprite, kPlainTint};
        look.labelSize = 22;
        return AddCheckToggle(m_Writer, ParentOf(root, path), LastPart(path), label, look,
                              {rect.x - rect.width / 2 + side / 2, rect.y, side, side}, rect.width - side - 10);
    }

private:
    // Both are references, so the writer and the art must outlive this helper.
    UiSceneWriter& m_Writer;
    const LobbyPopupArt& m_Art;
};

void AddDownloadPanel(PopupWriter& popup)
{
    const std::string root = popup.Root(Names::kGameDownloadPanelPrefab);
    popup.Window(root, Names::kDownloadBody, {0, 0, 1040, 680});
    popup.Label(root, std::string(Names::kDownloadBody) + "/Title", "游戏管理", 34, {0, 290, 600, 60});
    // Left empty, as a row is a prefab of its own. The 480 units of height equal six rows of 80,
    // and the 960 of width leave 20 on each side of a row.
    popup.Group(root, Names::kDownloadRows, {0, 20, 960, 480});
    popup.Button(root, Names::kDownloadConfirmButton, "确定", {-160, -280, 220, 64}, kConfirmTint);
    popup.Button(root, Names::kDownloadCloseButton, "关闭", {160, -280, 220, 64}, kCancelTint);
}

void AddDownloadRow(PopupWriter& popup, UiSceneWriter& writer, const LobbyPopupArt& art)
{
    // Written through the writer directly: a row has a fixed size and its own panel, while `Root`
    // would stretch it over the screen and add a blocker.
    const std::string root = writer.AddGameObject(LastPart(Names::kGameDownloadRowPrefab), "", kWidget,
                                                  {SpriteImage(art.panelSprite, true, kPlainTint)},
                                                  Centred({0, 0, 920, 80}));
    popup.Label(root, Names::kRowName, "", 28, {-250, 0, 320, 60});
    popup.Group(root, Names::kRowSelectArea, {-20, 0, 120, 60});
    popup.Switch(root, Names::kRowToggle, "预载", {0, 0, 100, 50});
    popup.Group(root, Names::kRowDownloadArea, {280, 0, 340, 70});
    // Button and slider share the area without touching: the button spans x from -150 to -10, the
    // slider from 0 to 160.
    popup.Button(root, Names::kRowDownloadButton, "下载", {-80, 0, 140, 56}, kConfirmTint);
    popup.Slider(root, Names::kRowProgress, {80, 0, 160, 20});
    popup.Label(root, Names::kRowQueuedMark, "等待中", 22, {80, 26, 160, 30});
}

void AddSoundPanel(PopupWriter& popup)
{
    const std::string root = popup.Root(Names::kSoundPanelPrefab);
    popup.Window(root, "Frame", {0, 0, 900, 560});
    popup.Label(root, "Frame/Title", "声音设置", 34, {0, 230, 600, 60});
    popup.Label(root, "Frame/MusicLabel", "音乐", 28, {-340, 120, 140, 50});
    popup.Slider(root, Names::kSoundMusicSlider, {0, 120, 420, 28});
    popup.Switch(root, Names::kSoundMusicOff, "静音", {320, 120, 120, 50});
    popup.Label(root, "Frame/EffectLabel", "音效", 28, {-340, 30, 140, 50});
    popup.Slider(root, Names::kSoundEffectSlider, {0, 30, 420, 28});
    popup.Switch(root, Names::kSoundEffectOff, "静音", {320, 30, 120, 50});
    popup.Group(root, Names::kSoundMusicChoice, {0, -90, 780, 90});
    // The names become object names and are the same as those of the music tracks in the shared
    // sounds. Both arrays are read with the same index, so they must keep the same order and
    // length.
    const char* tracks[] = {"music_1", "music_2", "music_3"};
    const char* labels[] = {"曲目一", "曲目二", "曲目三"};
    for (int i = 0; i < 3; ++i)
    {
        const std::string member = std::string(Names::kSoundMusicChoice) + "/" + tracks[i];
        // The middle track is at 0 and the others 260 to either side; at 220 wide they stand 40
        // apart and span -370 to 370, inside the 780 wide group.
        popup.Picture(root, member, {float(i - 1) * 260, 0, 220, 70}, kPlainTint);
        // Both looks fill the same place with the same size. Which of them shows is not decided
        // here.
        popup.Picture(root, member + "/" + Names::kTrackOffLook, {0, 0, 210, 60}, kTrackOff);
        popup.Picture(root, member + "/" + Names::kTrackOnLook, {0, 0, 210, 60}, kTrackOn);
        // Written after both looks, so that the label stays readable over either one.
        popup.Label(root, member + "/Label", labels[i], 26, {0, 0, 200, 50});
    }
    popup.Button(root, Names::kSoundCloseButton, "关闭", {0, -220, 220, 64}, kCancelTint);
}

// The rank row's four parts, at the template's and the own row's places.
void AddRankParts(PopupWriter& popup, const std::string& root, const std::string& row, const char* lastPart)
{
    // The row has to exist already, as the parts are written under it. Equal offsets in both rows,
    // each centred at x 0, keep the own row's columns in line with the list's.
    popup.Label(root, row + "/" + Names::kRankRowPlace, "", 26, {-330, 0, 80, 50});
    popup.Label(root, row + "/" + Names::kRankRowName, "", 26, {-80, 0, 300, 50});
    popup.Label(root, row + "/" + Names::kRankRowAmount, "", 26, {220, 0, 240, 50});
    popup.Picture(root, row + "/" + lastPart, {-250, 0, 48, 48}, kTrackOn);
}

void AddRankPanel(PopupWriter& popup)
{
    const std::string root = popup.Root(Names::kRankPanelPrefab);
    popup.Window(root, Names::kRankWindow, {0, 0, 860, 720});
    popup.Label(root, std::string(Names::kRankWindow) + "/Title", "财富榜", 34, {0, 310, 600, 60});
    popup.Button(root, Names::kRankCloseButton, "关闭", {350, 310, 120, 56}, kPlainTint);
    popup.Group(root, Names::kRankList, {0, 40, 800, 480});
    popup.Group(root, Names::kRankTemplateRow, {0, 210, 780, 56});
    AddRankParts(popup, root, Names::kRankTemplateRow, Names::kRankRowMedal);
    // The own row is a picture with a background, where the template is a bare group; it also ends
    // in an avatar instead of a medal.
    popup.Picture(root, Names::kRankMyRow, {0, -280, 800, 80}, kTrackOff);
    AddRankParts(popup, root, Names::kRankMyRow, Names::kRankRowAvatar);
}

void AddLogoutPanel(PopupWriter& popup)
{
    const std::string root = popup.Root(Names::kLogoutPanelPrefab);
    popup.Window(root, "Frame", {0, 0, 640, 400});
    popup.Label(root, "Frame/Title", "切换账号", 32, {0, 150, 400, 60});
    popup.Picture(root, Names::kLogoutAvatar, {0, 50, 120, 120}, kPlainTint);
    popup.Label(root, Names::kLogoutNickname, "", 28, {0, -40, 500, 50});
    // Cancel is on the left here and confirm on the right, the other way round from the download
    // panel.
    popup.Button(root, Names::kLogoutCloseButton, "取消", {-130, -130, 200, 64}, kCancelTint);
    popup.Button(root, Names::kLogoutConfirmButton, "确定", {130, -130, 200, 64}, kConfirmTint);
}
} // namespace

void AddLobbyPopupPrefabs(UiSceneWriter& writer, const LobbyPopupArt& art)
{
    // One helper serves all the prefabs, since it keeps no state between calls; none of them
    // refers to another's objects.
    PopupWriter popup(writer, art);
    AddDownloadPanel(popup);
    AddDownloadRow(popup, writer, art);
    AddSoundPanel(popup);
    AddRankPanel(popup);
    AddLogoutPanel(popup);
}

UiContent::DrawnTexture MedalTexture(int32_t place)
{
    const ColorRGBA32 fills[] = {ColorRGBA32(232, 190, 64, 255), ColorRGBA32(200, 204, 214, 255),
                                 ColorRGBA32(196, 122, 72, 255)};
    // Places outside 1 to 3 take the nearest metal: 0 gives the first, 7 the third.
    const ColorRGBA32 fill = fills[std::clamp(place, 1, 3) - 1];
    const ColorRGBA32 rim(120, 84, 30, 255);
    UiContent::DrawnTexture drawn{kMedalTextureSize, kMedalTextureSize, {}};
    const float centre = float(kMedalTextureSize) * 0.5f;
    // Texels are added row by row, so the one at (x, y) has the index y * width + x.
    for (int32_t y = 0; y < kMedalTextureSize; ++y)
        for (int32_t x = 0; x < kMedalTextureSize; ++x)
        {
            // Measured from the texel's middle, hence the added half; this keeps the disc
            // symmetric about the texture's centre. Texels less than 4 from the edge take the
            // rim's colour.
            const float distance = std::hypot(float(x) + 0.5f - centre, float(y) + 0.5f - centre);
            ColorRGBA32 texel = distance > centre - 4 ? rim : fill;
            // The edge fades over one texel: full alpha up to 1 inside the radius, 64 at a quarter
            // texel inside, 0 from the radius outwards. Transparent texels keep the rim's colour,
            // so filtering at the edge blends in no foreign colour.
            texel.a = uint8_t(std::lround(255.0f * std::clamp(centre - distance, 0.0f, 1.0f)));
            drawn.texels.push_back(texel);
        }
    return drawn;
}
} // namespace HallContent
