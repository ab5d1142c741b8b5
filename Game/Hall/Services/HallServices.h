#pragma once
// The hall's services the game core calls: the hall connection (the face of the hall protocol's
// hall client, the network client of kind 2 with the entry client it owns), and in their least
// forms the hall web service's two requests and the tip panel. The hall installs its instances
// (the hall client installs itself when it is made); until then the getters give none.
#include <cstdint>
#include <functional>
#include <string>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace KolviEngine::UI
{
class Text;
}

namespace GameHall
{
class HallConnection : public sr::Object
{
    KV_CLASS(HallConnection, sr::Object)
public:
    // None until the hall client is made (or a test installs one), and while the application quits.
    static sr::Ref<HallConnection> get_Instance();
    static void SetInstance(sr::Ref<HallConnection> client);

    virtual bool get_IsConnected() = 0;
    // The client holds a server address given with SetServer.
    virtual bool get_HasServer() = 0;
    virtual void Connect() = 0;
    // Connects the entry client, which later gives the hall its server address.
    virtual void ConnectEntry() = 0;
};

class HallWebService : public sr::Object
{
    KV_CLASS(HallWebService, sr::Object)
public:
    static sr::Ref<HallWebService> get_Instance();
    static void SetInstance(sr::Ref<HallWebService> service);
    // Each starts its web request; the reply goes to the target. Nothing without a service.
    static void RequestA(sr::Object* replyTarget);
    static void RequestB(sr::Object* replyTarget);
    // The web address an invitation to a private table starts from; set by the hall's web
    // configuration.
    sr::Ref<sr::String> ShareAddress = sr::String::Empty();

protected:
    virtual void StartRequestA(sr::Object* replyTarget) = 0;
    virtual void StartRequestB(sr::Object* replyTarget) = 0;
};

// The hall's small text popup, every caller's face: each call is recorded (the lower libraries'
// tests read the record) and forwarded to the live panel of the hall's interface once one has
// installed itself; until then a tip is only logged.
class TipPanel
{
public:
    struct Tip
    {
        std::string text;
        bool flag1 = false, flag2 = false, flag3 = false;
        float seconds = 0;
    };
    // What the live panel gives: its three operations (all null: none is live).
    struct Live
    {
        void (*show)(sr::String* text, bool busy, bool autoHide, bool passTouches, float seconds) = nullptr;
        void (*showPersistent)(sr::String* text) = nullptr;
        void (*hide)() = nullptr;
    };
    static void InstallLive(Live live);

    // Text, busy icon, hides itself, lets touches through, seconds.
    static void Show(sr::String* text, bool flag1, bool flag2, bool flag3, float seconds);
    // A plain tip that hides itself after the seconds.
    static void ShowFor(sr::String* text, float seconds);
    // A tip that stays until hidden or replaced.
    static void ShowPersistent(sr::String* text);
    static void Hide();
    static const Tip& Current();
    static int32_t ShownCount();
    static int32_t HiddenCount();
};

// What a table's panels need of the hall's interface, which the games library does not link: the
// way back to the lobby (the application root's restart) and a text's whole-second countdown in
// real time. The hall's application root installs the live forms when it wakes; until then each
// call is one line and does nothing.
class HallInterface
{
public:
    struct Live
    {
        void (*restart)() = nullptr;
        void (*countdown)(KolviEngine::UI::Text* label, int32_t seconds, std::function<void()> onFinished) = nullptr;
    };
    static void InstallLive(Live live);

    static void Restart();
    // The label counts down from the seconds; `onFinished` runs once past zero (at once for 0 or less).
    static void StartCountdown(KolviEngine::UI::Text* label, int32_t seconds, std::function<void()> onFinished);
};
} // namespace GameHall
