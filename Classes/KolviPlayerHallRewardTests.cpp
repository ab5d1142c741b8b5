// The hall's sounds and the lobby's claim popup in the whole player, against the demo's servers:
// the loading screen starts the hall music, the built-in resources' clip; a guest in the lobby
// claims through the claim popup its prefab carries (kind 3, mode 2: two 144/1 claims, the second
// variant first) and picks the first music track in the sound settings, a clip of "hall/shared".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Classes/DemoRunTestSupport.h"
#include "Classes/LauncherRunTestSupport.h"
#include "Content/Hall/HallSounds.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/Protocol/ClaimHandler.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/PopupHost.h"
#include "Game/Hall/UI/Lobby/RewardClaimPanel.h"
#include "Game/Hall/UI/Lobby/SoundSettingsPanel.h"
#include "Game/Hall/UI/Login/LoginPanel.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/UIKit/Screen.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "UI/Controls/Button.h"

namespace playerhallrewardtest
{
// The amounts the two claim variants send, set before the claim so the wire tells them apart.
constexpr int64_t kFirstAmount = 10;
constexpr int64_t kSecondAmount = 20;

void Fail(std::string& failure, const std::string& what)
{
    if (failure.empty())
        failure = what;
    uikit::RunLoop::Main().Stop();
}

// The music the sound manager plays, as "<clip> <length> s, playing|silent".
std::string MusicPlaying()
{
    const sr::Ref<GameCore::GameSoundManager> sounds =
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::get_Instance();
    const sr::Ref<KolviEngine::AudioSource> music = sounds ? sounds->GetComponent<KolviEngine::AudioSource>() : nullptr;
    const sr::Ref<KolviEngine::AudioClip> clip = music ? music->get_clip() : nullptr;
    if (!clip)
        return "none";
    char line[160];
    std::snprintf(line, sizeof line, "%s %.3f s, %s", clip->get_name()->ToUtf8().c_str(), double(clip->get_length()),
                  music->get_isPlaying() ? "playing" : "silent");
    return line;
}

// The player signs in as a guest; once the lobby shows, the claim popup opens from its host and
// its claim button is pressed three times. 0 when all of it held.
int RunClaimFromTheLobby(int32_t entryPort, const std::string& contentBase, const std::string& sandbox)
{
    SetLibraryFolderPath(sandbox + "/Library");
    GameHall::ServerConfig::get_Instance().Port = entryPort;
    GameHall::ServerConfig::get_Instance().DownloadBase = contentBase;
    uikit::Screen::SetMain({720, 405}, 2);
    std::string failure;
    uint64_t drawnFrames = 0, lobbySeenAt = 0, claimedAt = 0;
    bool tapped = false;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn)
            return;
        if (++drawnFrames == 2400)
            return Fail(failure, "no claim by frame 2400");
        using namespace GameHall::UI;
        if (!tapped)
        {
            const sr::Ref<LoginPanel> login = KolviEngine::Object::FindObjectOfType<LoginPanel>();
            if (!login || !login->guestButton)
                return;
            std::fprintf(stderr, "music at login: %s\n", MusicPlaying().c_str());
            tapped = true;
            login->guestButton->get_onClick()->Invoke();
            return;
        }
        const sr::Ref<HallView> view = HallView::get_Instance();
        if (!view || !view->get_PopupHost())
            return;
        if (!lobbySeenAt)
            lobbySeenAt = drawnFrames;
        if (drawnFrames < lobbySeenAt + 30)
            return;
        if (claimedAt)
        {
            // The claims have had their frames to leave.
            if (drawnFrames > claimedAt + 30)
                uikit::RunLoop::Main().Stop();
            return;
        }
        const sr::Ref<HallPopupHost> host = view->get_PopupHost();
        host->ShowRewardClaim();
        const sr::Ref<RewardClaimPanel> panel = sr::As<RewardClaimPanel>(host->PopupComponent(20).Get());
        if (!panel || !panel->claimButton)
            return Fail(failure, "the claim popup has no panel with its claim button");
        std::fprintf(stderr, "claim popup: kind %d, mode %d, panels %u\n", int(panel->kind), int(panel->mode),
                     unsigned(panel->GetComponents<RewardClaimPanel>()->Length()));
        GameHall::ClaimHandler::get_Instance().AmountOne = kFirstAmount;
        GameHall::ClaimHandler::get_Instance().AmountTwo = kSecondAmount;
        panel->ShowAmount(kFirstAmount);
        for (int press = 0; press < 3; ++press)
            panel->claimButton->get_onClick()->Invoke();
        claimedAt = drawnFrames;
        host->ShowSoundSettings();
        const sr::Ref<SoundSettingsPanel> sound = sr::As<SoundSettingsPanel>(host->PopupComponent(9).Get());
        if (!sound)
            return Fail(failure, "the sound settings popup has no panel");
        sound->OnTrackAToggled(true);
        std::fprintf(stderr, "music after the first track's choice: %s\n", MusicPlaying().c_str());
    });
    if (!RunBundleInProcess(KOLVI_HALL_BUNDLE_PATH))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    std::fprintf(stderr, "claim road: %s\n", failure.empty() ? "done" : failure.c_str());
    return failure.empty() ? 0 : 4;
}

std::string Hex(int64_t value, int bytes)
{
    std::string out;
    for (int b = 0; b < bytes; ++b)
    {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", unsigned((uint64_t(value) >> (8 * b)) & 0xFF));
        out += pair;
    }
    return out;
}

TEST(KolviPlayerHallRewardDeathTest, TheHallMusicPlaysFromTheLoadingScreenTheClaimPopupClaimsTheSecondVariantThenTheFirstAndATrackPlaysFromTheSharedBundle)
{
    GamePlatform::PeerProcess hall(R"({"demo": {"entry_port": 0}})");
    ASSERT_NE(hall.Port("entry"), 0);
    TemporaryFolder folder("player-hall-reward");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {ContentFolderScript(folder.Path(), KOLVI_HALL_CONTENT_PATH)});
    ASSERT_NE(content.Port(), 0);
    const HallContent::NamedSound music{GameCore::ResourceLoader::kHallMusicName, HallContent::HallMusicSound()};
    const auto seconds = [](const HallContent::NamedSound& sound) {
        char length[32];
        std::snprintf(length, sizeof length, "%.3f",
                      double(sound.sound.samples.size()) / double(HallContent::kHallSoundFrequency));
        return std::string(length);
    };
    const std::vector<HallContent::NamedSound> shared = HallContent::SharedBundleSounds();
    const auto track = std::ranges::find(shared, std::string(GameHall::UI::SoundSettingsPanel::kTrackA),
                                         &HallContent::NamedSound::name);
    ASSERT_NE(track, shared.end());
    EXPECT_EXIT(std::_Exit(RunClaimFromTheLobby(hall.Port("entry"), content.Url("/"), folder.Path())),
                testing::ExitedWithCode(0),
                "music at login: " + music.name + " " + seconds(music) + " s, playing\n(.|\n)*" +
                    "claim popup: kind 3, mode 2, panels 1\n(.|\n)*" + "music after the first track's choice: " +
                    track->name + " " + seconds(*track) + " s, playing\n(.|\n)*claim road: done");
    // Both claims of kind 3 on the wire, the second variant's amount first.
    std::vector<std::string> claims;
    for (const auto& header : hall.Finish())
        if (header.listener == "hall" && header.fields[1] == 144 && header.fields[2] == 1)
            claims.push_back(header.payloadHex.substr(8));
    EXPECT_EQ(claims, (std::vector<std::string>{Hex(3, 4) + Hex(kSecondAmount, 8), Hex(3, 4) + Hex(kFirstAmount, 8)}));
}
} // namespace playerhallrewardtest
