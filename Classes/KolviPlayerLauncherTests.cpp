// The single-game launch's bundle, as the build writes it (Content/Hall/LauncherBundle.h), run by
// the real shell with a port, a game id and a content address on the script's command line,
// against the scripted content server (the launcher's content) and the scripted direct game
// server: the bundle chain step by step, the game's scene held until the load stands at 0.9 and
// the game server is connected, then the game's scene; and the boxes of its failures.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Classes/DemoRunTestSupport.h"
#include "Classes/FailureBoxTestSupport.h"
#include "Classes/KolviAppController.h"
#include "Classes/LauncherRunTestSupport.h"
#include "Content/Hall/LauncherBundle.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Hall/Protocol/DirectRoomClient.h"
#include "Game/Hall/UI/Loading/GameLauncher.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Platform/TestSupport/LoopbackListener.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/Http/URLConnection.h"
#include "Host/UIKit/RunLoop.h"
#include "Host/UIKit/Screen.h"
#include "Runtime/Core/Application/CommandLine.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "ScriptAPI/Application.h"
#include "UI/Graphics/Text.h"

namespace playerlaunchertest
{
using GameHall::UI::GameLauncher;

const std::string kGameBundle = "games/" + std::to_string(HallContent::kLauncherGameId) + "/main";

void Stop(std::string& failure, const std::string& what)
{
    if (failure.empty())
        failure = what;
    uikit::RunLoop::Main().Stop();
}

// Each change of a line on a line of its own.
void NoteChange(const char* what, std::string& last, const std::string& now)
{
    if (now == last)
        return;
    last = now;
    std::fprintf(stderr, "%s: %s\n", what, now.c_str());
}

std::string TextOf(const sr::Ref<KolviEngine::UI::Text>& text)
{
    return text && text->get_text() ? text->get_text()->ToUtf8() : std::string();
}

// A loopback port nothing listens on: bound a moment ago and closed.
// The content server's request log (JSON text). Asked from the run's own process: a request from
// the test's process would start its transfer thread there, which the later runs' forks lack.
std::string RequestLog(const std::string& contentBase)
{
    std::optional<http::URLResponse> response;
    std::optional<http::URLError> error;
    http::URLRequest request;
    request.url = contentBase + "log";
    const auto body = http::URLConnection::SendSynchronousRequest(request, response, error);
    return body ? std::string(body->begin(), body->end()) : std::string();
}

// The launch with the command line, in a sandbox of its own, until the game's scene has been in
// for 30 frames and the game server's first keep-alive has come, or for 120 frames (or frame
// 1500): the launcher's message changes, whether the scene load stood held at 0.9 without the
// connection, the connection, then the game's scene with the launcher gone, the content server's
// requests in order and both bundles stored. 0 when the game's scene came in after the connection
// and the load's 0.9.
int RunLaunch(const std::vector<std::string>& commandLine, const std::string& sandbox)
{
    const std::string contentBase = commandLine.back();
    SetLibraryFolderPath(sandbox + "/Library");
    SetScriptCommandLine(commandLine);
    uikit::Screen::SetMain({720, 405}, 2);
    std::string failure, message;
    bool readyToActivate = false, heldNoted = false, connectedNoted = false;
    uint64_t drawnFrames = 0, gameSeenAt = 0, keepAliveAt = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn)
            return;
        if (++drawnFrames == 1500)
            return Stop(failure, "no game scene by frame 1500");
        const sr::Ref<GameLauncher> launcher = KolviEngine::Object::FindObjectOfType<GameLauncher>();
        const sr::Ref<KolviEngine::GameObject> game =
            KolviEngine::GameObject::Find(sr::String::FromUtf8(HallContent::kLauncherGameCanvas).Get());
        if (launcher)
        {
            if (launcher->messageBox && launcher->messageBox->IsShown())
                return Stop(failure, "a box: " + TextOf(launcher->messageBox->message));
            NoteChange("message", message, TextOf(launcher->messageText));
            const bool loadHeld = launcher->sceneLoad && launcher->sceneLoad->get_progress() >= GameLauncher::kActivationProgress;
            if (game)
                return Stop(failure, "the game's scene came in while the launcher waited");
            if (loadHeld && !launcher->connected && !heldNoted)
            {
                heldNoted = true;
                std::fprintf(stderr, "scene load held at 0.9 without the connection\n");
            }
            if (launcher->connected && !connectedNoted)
            {
                connectedNoted = true;
                std::fprintf(stderr, "game server connected\n");
            }
            readyToActivate = loadHeld && launcher->connected;
            return;
        }
        if (!game)
            return;
        if (!gameSeenAt)
        {
            gameSeenAt = drawnFrames;
            std::fprintf(stderr, "game scene shown, the launcher gone\n");
            // The content server saw the version file, then the base bundle, then the game's.
            const std::string log = RequestLog(contentBase);
            const size_t versions = log.find("\"/content/versions.xml\""), base = log.find("\"/content/ios/ios\""),
                         game = log.find("\"/content/ios/" + kGameBundle + "\"");
            std::fprintf(stderr, "requests: %s\n",
                         game != std::string::npos && versions < base && base < game ? "versions, base, game" : log.c_str());
            if (!readyToActivate)
                return Stop(failure, "the game's scene came in before the load's 0.9 and the connection");
        }
        // On in the game until the server's first keep-alive has come and a little after it (the
        // answer leaves from the client's receive thread), or 120 frames.
        if (!keepAliveAt && GameHall::DirectRoomClient::HasInstance() &&
            GameHall::DirectRoomClient::get_Instance()->LastHeartbeat() != -1)
            keepAliveAt = drawnFrames;
        if (drawnFrames >= gameSeenAt + 30 && ((keepAliveAt && drawnFrames >= keepAliveAt + 10) || drawnFrames >= gameSeenAt + 120))
            uikit::RunLoop::Main().Stop();
    });
    if (!RunBundleInProcess(KOLVI_LAUNCHER_BUNDLE_PATH))
        return 3;
    SetDisplayLinkFrameObserver(nullptr);
    const std::string persistent = KolviEngine::Application::get_persistentDataPath()->ToUtf8();
    std::error_code missing;
    const bool stored = std::filesystem::exists(persistent + "/content/ios/ios", missing) &&
                        std::filesystem::exists(persistent + "/content/ios/" + kGameBundle, missing);
    std::fprintf(stderr, "launch: %s, bundles %s\n", failure.empty() ? "in the game" : failure.c_str(),
                 stored ? "stored" : "missing");
    return failure.empty() && stored ? 0 : 4;
}

TEST(KolviPlayerLauncherDeathTest, APortGameAndAddressLaunchDownloadsLoadsBothBundlesAndActivatesTheGameOnceConnected)
{
    TemporaryFolder folder("player-launcher");
    HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {LauncherContentScript(folder.Path())});
    ASSERT_NE(content.Port(), 0);
    GamePlatform::PeerProcess direct(R"({"direct": {"keepalives": 2, "interval_ms": 100}})", KOLVI_DIRECT_PEER);
    ASSERT_NE(direct.Port("direct"), 0);
    const std::vector<std::string> commandLine = LauncherCommandLine(direct.Port("direct"), content.Url("/"));
    EXPECT_EXIT(std::_Exit(RunLaunch(commandLine, folder.Path())), testing::ExitedWithCode(0),
                std::string("message: ") + GameLauncher::kStepTexts[0] + "\n(.|\n)*message: " + GameLauncher::kStepTexts[1] +
                    "\n(.|\n)*message: " + GameLauncher::kStepTexts[2] + "\n(.|\n)*message: " + GameLauncher::kStepTexts[3] +
                    "\n(.|\n)*game server connected\n(.|\n)*game scene shown, the launcher gone\nrequests: versions, base, game\n(.|\n)*"
                    "launch: in the game, bundles stored");
    // Whatever the client sent the direct server is the keep-alive's answer, the same pair.
    const auto& headers = direct.Finish();
    EXPECT_TRUE(direct.Mismatches().empty()) << direct.Mismatches().front();
    for (const auto& header : headers)
        EXPECT_EQ(std::make_pair(header.fields[1], header.fields[2]), std::make_pair(1, 2));
}

// One failure of a launch: the box it ends in and the button that must quit.
struct LaunchFailure
{
    const char* what;
    // Routes of the content server before its folder (a JSON object text).
    std::string contentRoutes;
    // The game server's port: the direct peer's, or one nothing listens on.
    bool portRefused;
    const char* boxText;
    // Whether the box offers cancel (a load's retry): OK first retries, and the box must come
    // back; then cancel must quit. Else OK must quit.
    bool cancelShown;
};

// The launch until the launcher's box shows, then the quitting button: the shell ends the process
// with status 0. A run that goes on ends with 4.
int RunLaunchFailure(const LaunchFailure& failure, const std::vector<std::string>& commandLine, const std::string& sandbox)
{
    SetLibraryFolderPath(sandbox + "/Library");
    SetScriptCommandLine(commandLine);
    uikit::Screen::SetMain({720, 405}, 2);
    FailureBoxPresser presser(failure.what, failure.boxText, failure.cancelShown, false);
    uint64_t drawnFrames = 0;
    SetDisplayLinkFrameObserver([&](const DisplayLinkFrameReport& report) {
        if (!report.drawn || ++drawnFrames == 1500)
            return uikit::RunLoop::Main().Stop();
        const sr::Ref<GameLauncher> launcher = KolviEngine::Object::FindObjectOfType<GameLauncher>();
        // OK deletes the stored copy and downloads it again: the load fails again, the box comes back.
        presser.Frame(launcher ? launcher->messageBox : nullptr, [&] {
            std::fprintf(stderr, "%s: OK downloads %s again\n", failure.what, launcher->currentBundle.c_str());
        });
    });
    RunBundleInProcess(KOLVI_LAUNCHER_BUNDLE_PATH);
    SetDisplayLinkFrameObserver(nullptr);
    presser.SayTheRunWentOn();
    return 4;
}

TEST(KolviPlayerLauncherDeathTest, ALaunchThatFailsShowsTheLaunchersBoxWhoseQuittingButtonQuits)
{
    const std::string served = std::string(KOLVI_LAUNCHER_CONTENT_PATH) + "/content/ios/" + kGameBundle;
    const std::string damaged = R"({"/content/ios/)" + kGameBundle + R"(": {"text": ")" +
                                std::string(std::filesystem::file_size(served), 'x') + R"("}})";
    const LaunchFailure failures[] = {
        {"download failed", R"({"/content/ios/)" + kGameBundle + R"(": {"text": "gone", "faults": [{"status": 404}]}})",
         false, "not found，资源下载失败", false},
        {"game bundle damaged", damaged, false, GameLauncher::kLoadCauseTexts[1], true},
        {"connection refused", "{}", true, GameLauncher::kConnectionFailedText, false},
    };
    for (const LaunchFailure& failure : failures)
    {
        TemporaryFolder folder("player-launcher-failure");
        HttpTestPeer content(KOLVI_PYTHON, KOLVI_CONTENT_PEER, {LauncherContentScript(folder.Path(), failure.contentRoutes)});
        ASSERT_NE(content.Port(), 0);
        GamePlatform::PeerProcess direct(R"({"direct": {"keepalives": 0}})", KOLVI_DIRECT_PEER);
        // A refused port: held bound but not listening for the case's life.
        const std::optional<GamePlatform::RefusingPort> refusing =
            failure.portRefused ? std::make_optional<GamePlatform::RefusingPort>() : std::nullopt;
        const int32_t port = refusing ? refusing->Port() : direct.Port("direct");
        const std::vector<std::string> commandLine = LauncherCommandLine(port, content.Url("/"));
        EXPECT_EXIT(std::_Exit(RunLaunchFailure(failure, commandLine, folder.Path())), testing::ExitedWithCode(0),
                    (failure.cancelShown ? std::string(failure.what) + ": OK downloads " + kGameBundle + " again\n(.|\n)*" : "") +
                        failure.what + ": the failure's box\n")
            << failure.what;
    }
}
} // namespace playerlaunchertest
