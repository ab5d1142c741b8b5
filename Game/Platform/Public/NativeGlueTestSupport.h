#pragma once
// The fixture of the native glue's tests: the vendor kits' doubles reset, the engine's script
// message queue emptied, and a receiver on "IosPlatformUtil" whose methods log
// "<method>(<text>)" when the queue delivers (as the engine does once a frame).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Platform/Pay/PaymentSettings.h"
#include "Host/Services/PaymentKits.h"
#include "Host/Services/StoreKit.h"
#include "Host/Services/SystemKit.h"
#include "Runtime/Core/Behaviours/BehaviourTestSupport.h"
#include "Runtime/Player/iOS/ScriptMessageQueue.h"
#include "Testing/ScriptMessageBridgeDouble.h"
#include "Testing/ScriptingTwinDouble.h"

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
