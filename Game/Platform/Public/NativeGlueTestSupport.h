#pragma once
// The fixture of the native glue's tests: the vendor kits' doubles reset, the engine's script
// message queue emptied, and a receiver on "IosPlatformUtil" whose methods log
// "<method>(<text>)" when the queue delivers (as the engine does once a frame).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/Platform/Pay/PaymentSettings.h"
#include "Host/Services/PaymentKits.h"
#include "Host/Services/StoreKit.h"
#include "Host/Services/SystemKit.h"
#include "Runtime/Core/Behaviours/BehaviourTestSupport.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Player/iOS/ScriptMessageQueue.h"
#include "Testing/ScriptMessageBridgeDouble.h"
#include "Testing/ScriptingTwinDouble.h"

// A fresh sandbox home below the test's temporary folder whose Library folder (made empty) is the
// application's while this lives. Named after the process, so that test runs on one machine at
// once keep apart; removed again at the end.
class ScopedSandboxHome
{
public:
    explicit ScopedSandboxHome(const std::string& name)
        : m_Home(testing::TempDir() + name + "_" + std::to_string(getpid())), m_PreviousLibrary(GetLibraryFolderPath())
    {
        std::filesystem::remove_all(m_Home);
        std::filesystem::create_directories(Library());
        SetLibraryFolderPath(Library());
    }
    ~ScopedSandboxHome()
    {
        SetLibraryFolderPath(m_PreviousLibrary);
        std::error_code ignored;
        std::filesystem::remove_all(m_Home, ignored);
    }
    ScopedSandboxHome(const ScopedSandboxHome&) = delete;
    ScopedSandboxHome& operator=(const ScopedSandboxHome&) = delete;

    const std::string& Home() const { return m_Home; }
    std::string Library() const { return m_Home + "/Library"; }

private:
    std::string m_Home;
    std::string m_PreviousLibrary;
};

// Everything written to the error stream (the system log's stream) while it lives.
class StderrCapture
{
public:
    StderrCapture() : m_File(std::tmpfile())
    {
        std::fflush(stderr);
        m_Saved = dup(STDERR_FILENO);
        if (m_File)
            dup2(fileno(m_File), STDERR_FILENO);
    }
    ~StderrCapture()
    {
        Restore();
        if (m_File)
            std::fclose(m_File);
    }
    StderrCapture(const StderrCapture&) = delete;
    StderrCapture& operator=(const StderrCapture&) = delete;

    // Ends the capture and gives what was written.
    std::string Text()
    {
        Restore();
        std::string text;
        if (!m_File)
            return text;
        std::rewind(m_File);
        char buffer[4096];
        for (size_t read; (read = std::fread(buffer, 1, sizeof(buffer), m_File)) > 0;)
            text.append(buffer, read);
        return text;
    }

private:
    void Restore()
    {
        if (m_Saved < 0)
            return;
        std::fflush(stderr);
        dup2(m_Saved, STDERR_FILENO);
        close(m_Saved);
        m_Saved = -1;
    }

    std::FILE* m_File;
    int m_Saved = -1;
};

// The secret is not in the log, neither whole nor, when it is long (a key), any 32-character
// piece of it (a key written in lines, or cut).
inline void ExpectNotLogged(const std::string& log, const std::string& secret, const char* what)
{
    ASSERT_FALSE(secret.empty()) << what;
    EXPECT_EQ(log.find(secret), std::string::npos) << what << " is in the log";
    if (secret.size() <= 64)
        return;
    for (size_t start = 0; start + 32 <= secret.size(); start += 16)
        EXPECT_EQ(log.find(secret.substr(start, 32)), std::string::npos) << what << " from " << start << " is in the log";
}

class NativeGlueTest : public BehaviourTest
{
protected:
    NativeGlueTest()
    {
        ResetKits();
        GetScriptMessageQueue().DeliverAll();
        GameObject& bridge = MakeGameObject("IosPlatformUtil");
        ScriptClass& script = MakeScript("NativeBridge", 0, {});
        for (const char* method : {"GetUDIDRes", "ApplePayResponse", "DinPayResult", "OpenPhotoCallback",
                                   "SavePhotoCallback"})
            script.methods[method] = [this, method](UserBehaviour&, ScriptingObjectPtr argument) {
                const ScriptMessageBridgeDouble::Value* value = m_Bridge.FindValue(argument);
                m_Delivered.push_back(std::string(method) + "(" + (value ? value->text : "null") + ")");
            };
        UserBehaviour& behaviour = StandIn::AddScriptBehaviour(bridge, script);
        behaviour.SetScriptingObject(m_Twins.CreateTwin(&behaviour, behaviour.GetInstanceID()));
    }

    ~NativeGlueTest() override
    {
        GetScriptMessageQueue().DeliverAll();
        ResetKits();
    }

    static void ResetKits()
    {
        services::system::SystemKit::Shared().Reset();
        services::storekit::Store::Shared().Reset();
        services::payments::WalletKit::Shared().Reset();
        services::payments::WeChatKit::Shared().Reset();
        services::payments::BankCardKit::Shared().Reset();
        NativeGlue::PaymentSettings::Set({});
    }

    // The messages the engine delivers at its next frame, as "<method>(<text>)".
    std::vector<std::string> DeliverFrame()
    {
        m_Delivered.clear();
        GetScriptMessageQueue().DeliverAll();
        return m_Delivered;
    }

    ScriptingTwinDouble m_Twins;
    ScriptMessageBridgeDouble m_Bridge{m_Twins};
    std::vector<std::string> m_Delivered;
};
