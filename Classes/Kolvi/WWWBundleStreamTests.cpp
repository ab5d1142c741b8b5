// A bundle that the engine's web download loads while it arrives, over the shell's HTTP
// connections from the loopback peer: written by the archive writer as one streamed block and
// served in small chunks.
#include <gtest/gtest.h>

#include "Classes/Kolvi/WWWConnection.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Testing/LogCapture.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/Bundles/AssetBundleAssetLoads.h"
#include "Runtime/Serialize/Bundles/BundleDownloadTestSupport.h"

namespace
{
class WWWBundleStreamTest : public BundleDownloadTest
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_Peer.Port(), 0);
        BundleDownloadTest::SetUp();
        InstallShellWebConnections();
        const Bytes bundle = MakeStreamedBundle(m_Description);
        m_Served = PathOf("served.kolvi");
        WriteDiskFile(m_Served, bundle);
        m_Url = m_Peer.Url("/file?chunk=1000&pause=0.001&path=" + m_Served);
    }
    void TearDown() override
    {
        ShellWWWWebQueue().WaitUntilAllOperationsAreFinished();
        SetWebConnectionFactory(nullptr);
        BundleDownloadTest::TearDown();
    }

    HttpTestPeer m_Peer{KOLVI_PYTHON, KOLVI_HTTP_PEER_PATH};
    TestBundleDescription m_Description;
    std::string m_Served;
    std::string m_Url;
};
} // namespace

TEST_F(WWWBundleStreamTest, AStreamedBundleIsDoneOnlyAfterTheNextFramesIntegration)
{
    WWW* download = CreateWWW(m_Url.c_str(), nullptr, 0, {}, 0, Hash128(), 0);
    // Everything a frame runs except the bundle streams' integration step.
    const auto loadsOnly = [] {
        FinishBackgroundJobs();
        GetPreloadManager().UpdatePreloading();
    };
    const auto deadline = std::chrono::steady_clock::now() + kPumpLimit;
    for (int frame = 0; std::chrono::steady_clock::now() < deadline &&
                        !(download->IsDownloadingDone() && download->GetBundleStream() &&
                          download->GetBundleStream()->HasStreamEnded());
         ++frame)
    {
        loadsOnly();
        EXPECT_FALSE(download->IsDone()) << "frame " << frame;
        std::this_thread::yield();
    }
    StreamedBundleDownload* stream = download->GetBundleStream();
    ASSERT_NE(stream, nullptr) << download->GetError();
    for (int frame = 0; frame < 20; ++frame)
        loadsOnly();
    EXPECT_FALSE(download->IsDone()) << "the stream ended, but no frame integrated it yet";
    EXPECT_FALSE(stream->IsFailed()) << stream->GetErrorText();

    UpdateStreamedBundleDownloads();
    EXPECT_TRUE(download->IsDone()) << "one integration step makes it done";
    EXPECT_EQ(download->GetError(), "");
    auto* bundle = dynamic_cast<AssetBundle*>(DereferenceInstanceID(stream->GetAssetBundleInstanceID()));
    ASSERT_NE(bundle, nullptr);
    auto* icon = dynamic_cast<TextAsset*>(LoadAssetSync(*bundle, "icon", TextAsset::kClassID));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetScript(), "icon pixels");
    download->Release();
}

TEST_F(WWWBundleStreamTest, AWrongChecksumEndsTheDownloadWithTheCRCMismatchMessage)
{
    const uint32_t wrong = m_DataCRC ^ 0x5A5Au;
    LogCapture log;
    WWW* download = CreateWWW(m_Url.c_str(), nullptr, 0, {}, 0, Hash128(), wrong);
    ASSERT_TRUE(PumpUntil([&] { return download->IsDone(); }));
    const std::string expected =
        FormatString("CRC Mismatch. Provided %x, calculated %x from data. Will not load AssetBundle '%s'", wrong,
                     m_DataCRC, m_Url.c_str());
    EXPECT_EQ(download->GetError(), expected);
    ASSERT_NE(download->GetBundleStream(), nullptr);
    EXPECT_TRUE(download->GetBundleStream()->IsFailed());
    EXPECT_EQ(download->GetBundleStream()->GetAssetBundleInstanceID(), 0);
    download->Release();
}
