#pragma once
// Tests only: the landlord table as a private room in the player
// (Game/Games/Landlord/Testing/private_room_round.json, played instead of the demo's round): the
// room's phase as its bar, chat and panels show it, and the guest's taps through the eight rounds.
// The golden frames' run taps them with its fingers, the round recorder presses them: both tap the
// same widgets on the same frames of the same phases. Main thread.
#include <cstdint>
#include <optional>
#include <string>

#include "Classes/LandlordTableTestSupport.h"
#include "Game/Games/Landlord/ChatPanel.h"
#include "Game/Games/Landlord/ResultPanel.h"
#include "Game/Games/Landlord/RoomInfoBar.h"
#include "Game/Games/Landlord/RoomSummaryPanel.h"

namespace landlordtabletest
{
// The rounds of the private room.
constexpr int32_t kPrivateRounds = 8;

inline sr::Ref<Landlord::RoomInfoBar> LandlordRoomBar() { return KolviEngine::Object::FindObjectOfType<Landlord::RoomInfoBar>(); }
inline sr::Ref<Landlord::LandlordChatPanel> LandlordChat() { return KolviEngine::Object::FindObjectOfType<Landlord::LandlordChatPanel>(); }

inline std::string ShownText(KolviEngine::UI::Text* text) { return text ? GameCore::Utf8(text->get_text().Get()) : ""; }

inline bool IsRoundOne(Landlord::RoomInfoBar& bar)
{
    return ShownText(bar.RoundText.Get()) == Landlord::RoomInfoBar::RoundWording(1, kPrivateRounds);
}

// The private room's phase: the summary over everything; each round's result; the dissolve vote
// while its rows are up; in the first round the three lines of the chairs ("Chat") and the line
// after the refusal ("Refused"); else the table's own phase.
inline std::string LandlordPrivatePhase()
{
    const std::string table = LandlordPhase();
    const sr::Ref<Landlord::RoomInfoBar> bar = LandlordRoomBar();
    const sr::Ref<Landlord::LandlordChatPanel> chat = LandlordChat();
    if (table.empty() || !bar || !chat)
        return "";
    if (const sr::Ref<Landlord::RoomSummaryPanel> summary = KolviEngine::Object::FindObjectOfType<Landlord::RoomSummaryPanel>();
        summary && summary->Content && summary->Content->get_activeSelf())
        return "Summary";
    if (table == "Result")
        return table;
    if (bar->VotePanel && bar->VotePanel->get_transform()->get_localScale().x == 1.0f)
        return "Vote";
    if (IsRoundOne(*bar) && chat->LineCount == 3)
        return "Chat";
    if (IsRoundOne(*bar) && chat->LineCount == 4)
        return "Refused";
    return table;
}

// A part of the chat panel by its path, or null.
inline KolviEngine::Transform* ChatPart(const char* path)
{
    const sr::Ref<Landlord::LandlordChatPanel> chat = LandlordChat();
    return chat ? chat->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8(path))).Get() : nullptr;
}

// A widget the guest taps, and what it is (for the line when it is not on the screen).
struct LandlordPrivateTap
{
    KolviEngine::Transform* widget;
    const char* what;
};

// The guest's tap due on the frame `framesIn` of the phase, if any: in the first round the chat
// window opened, its phrase list opened and closed again, the dissolve asked for; after the
// refusal the window closed again, so that the summary shows whole; each result's "again".
inline std::optional<LandlordPrivateTap> LandlordPrivateTapDue(const std::string& phase, int64_t framesIn)
{
    using Chat = Landlord::LandlordChatPanel;
    if (phase == "Chat" && framesIn == 20)
        return LandlordPrivateTap{ChatPart(Chat::kWindowButton), "chat window button"};
    if (phase == "Chat" && (framesIn == 45 || framesIn == 90))
        return LandlordPrivateTap{ChatPart(Chat::kPhraseButton), "phrase button"};
    if (phase == "Chat" && framesIn == 110)
    {
        const sr::Ref<Landlord::RoomInfoBar> bar = LandlordRoomBar();
        return LandlordPrivateTap{bar && bar->DissolveButton ? bar->DissolveButton->get_transform().Get() : nullptr, "dissolve button"};
    }
    if (phase == "Refused" && framesIn == 20)
        return LandlordPrivateTap{ChatPart(Chat::kWindowButton), "chat window button"};
    if (phase == "Result" && framesIn == 30)
    {
        const sr::Ref<Landlord::ResultPanel> result = KolviEngine::Object::FindObjectOfType<Landlord::ResultPanel>();
        return LandlordPrivateTap{result ? result->get_transform()->Find(sr::Autorelease(sr::String::FromUtf8("Again"))).Get() : nullptr,
                                  "result's again button"};
    }
    return std::nullopt;
}

// The taps of the private round: the chat window twice, the phrase button twice, the dissolve and
// an "again" each round.
constexpr size_t kLandlordPrivateTaps = 5 + kPrivateRounds;
} // namespace landlordtabletest
