// Downloads that a script starts with KolviEngine.WWW, end to end: the script object, its
// internal calls, the engine's download and web transport, and the shell's HTTP connections to
// the loopback peer. The script polls the object until it is done, as a coroutine's wait does.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Classes/Kolvi/WWWConnection.h"
#include "Game/Platform/TestSupport/LoopbackListener.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/Files/Downloads/WebConnection.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "ScriptAPI/ScriptTypes.h"

namespace
{
class WWWScriptDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_Peer.Port(), 0);
        ASSERT_NE(m_Refusing.Port(), 0);
        RegisterAllInternalCalls();
        sr::RegisterAllClasses();
        InstallShellWebConnections();
    }
    void TearDown() override
    {
        ShellWWWWebQueue().WaitUntilAllOperationsAreFinished();
        SetWebConnectionFactory(nullptr);
    }

    static sr::String* Text(const std::string& text) { return sr::Autorelease(sr::String::FromUtf8(text.c_str())); }
    static sr::Array<uint8_t>* Bytes(const std::string& bytes)
    {
        if (bytes.empty())
            return nullptr;
        sr::Array<uint8_t>* array = sr::Autorelease(sr::Array<uint8_t>::New(bytes.size()));
        for (size_t i = 0; i < bytes.size(); ++i)
            (*array)[i] = uint8_t(bytes[i]);
        return array;
    }
    static sr::Array<sr::Ref<sr::String>>* Pairs(const std::vector<std::string>& pairs)
    {
        if (pairs.empty())
            return nullptr;
        sr::Array<sr::Ref<sr::String>>* array = sr::Autorelease(sr::Array<sr::Ref<sr::String>>::New(pairs.size()));
        for (size_t i = 0; i < pairs.size(); ++i)
            (*array)[i] = sr::String::FromUtf8(pairs[i].c_str());
        return array;
    }
    // What a coroutine waiting on the download sees: isDone, asked once a frame.
    static bool PollUntilDone(KolviEngine::WWW& download)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!download.get_isDone())
        {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // The script class gives no bytes; they are read from the engine download it holds.
    static std::string BytesOf(KolviEngine::WWW& download)
    {
        WWW& engineDownload = RequireDownload(&download);
        const uint8_t* data = engineDownload.GetData();
        return data ? std::string(reinterpret_cast<const char*>(data), engineDownload.GetSize()) : std::string();
    }
    static std::string TextOf(const sr::Ref<sr::String>& text) { return text.Get() ? text->ToUtf8() : std::string(); }
    // The header text's lines, each ended by CR LF.
    static std::set<std::string> LinesOf(const std::string& text)
    {
        std::set<std::string> lines;
        for (size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
            lines.insert(text.substr(start, end - start));
        return lines;
    }

    HttpTestPeer m_Peer{KOLVI_PYTHON, KOLVI_HTTP_PEER_PATH};
    GamePlatform::RefusingPort m_Refusing;
    sr::PoolScope m_Pool;
};
} // namespace

TEST_F(WWWScriptDownloadTest, AScriptDownloadEndsWithItsBytesHeadersAndError)
{
    const std::string refused = "http://127.0.0.1:" + std::to_string(m_Refusing.Port()) + "/text";
    struct Case
    {
        std::string url;
        std::string postBody;
        std::vector<std::string> headerPairs;
        std::string bytes;
        std::vector<std::string> headerLines; // none: no response, so no header text at all
        std::string error; // how the error starts; empty: the script sees a null error
    };
    const Case cases[] = {
        // Two header names that differ only in case are one header, the last value kept.
        {m_Peer.Url("/cases"), "", {}, "ok", {"Status: HTTP/1.1 200 no error", "X-Case: two"}, ""},
        {m_Peer.Url("/text?body=seat%20table"), "", {"Accept", "text/plain"}, "seat table",
         {"Status: HTTP/1.1 200 no error", "Content-Type: text/plain"}, ""},
        {m_Peer.Url("/echo"), "seat=3&table=7", {}, "POST:seat=3&table=7",
         {"Status: HTTP/1.1 200 no error", "Content-Length: 19"}, ""},
        // A status of 400 or more is the download's error, and its body still arrives.
        {m_Peer.Url("/status/404?body=no%20such%20table"), "", {}, "no such table",
         {"Status: HTTP/1.1 404 not found", "Content-Length: 13"}, "not found"},
        {m_Peer.Url("/status/503?body=later"), "", {}, "later",
         {"Status: HTTP/1.1 503 service unavailable", "Content-Length: 5"}, "service unavailable"},
        {refused, "", {}, "", {}, "Could not connect to the server."},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.url);
        sr::Ref<KolviEngine::WWW> download =
            sr::New<KolviEngine::WWW>(Text(test.url), Bytes(test.postBody), Pairs(test.headerPairs));
        ASSERT_TRUE(PollUntilDone(*download));
        EXPECT_EQ(BytesOf(*download), test.bytes);
        EXPECT_EQ(TextOf(download->get_error()).substr(0, test.error.size()), test.error);
        if (test.error.empty())
        {
            EXPECT_EQ(download->get_error().Get(), nullptr) << "no error is null for the script";
        }
        EXPECT_FLOAT_EQ(download->get_progress(), 1.0f);
        const std::string headers = TextOf(download->get_responseHeadersString());
        const std::set<std::string> lines = LinesOf(headers);
        if (test.headerLines.empty())
        {
            EXPECT_EQ(headers, "");
        }
        for (const std::string& line : test.headerLines)
            EXPECT_EQ(lines.count(line), 1u) << line << " in " << headers;
        EXPECT_EQ(headers.find("x-case"), std::string::npos) << headers;
        download->Dispose();
    }
}

TEST_F(WWWScriptDownloadTest, TheScriptsHeadersAndBodyReachThePeer)
{
    sr::Ref<KolviEngine::WWW> download = sr::New<KolviEngine::WWW>(
        Text(m_Peer.Url("/echo?from=script")), Bytes("hand=7"), Pairs({"X-Seat", "north", "X-Table", "12"}));
    ASSERT_TRUE(PollUntilDone(*download));
    download->Dispose();

    sr::Ref<KolviEngine::WWW> log = sr::New<KolviEngine::WWW>(Text(m_Peer.Url("/log")), nullptr, nullptr);
    ASSERT_TRUE(PollUntilDone(*log));
    const std::string records = BytesOf(*log);
    for (const char* expected : {"\"method\": \"POST\"", "\"path\": \"/echo?from=script\"", "\"X-Seat\": \"north\"",
                                 "\"X-Table\": \"12\"", "\"body_length\": 6"})
        EXPECT_NE(records.find(expected), std::string::npos) << expected << " in " << records;
    log->Dispose();
}
