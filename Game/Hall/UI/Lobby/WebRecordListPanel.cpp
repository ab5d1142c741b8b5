#include "Game/Hall/UI/Lobby/WebRecordListPanel.h"

#include <algorithm>
#include <stdexcept>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/PrizeShopPanel.h"
#include "Game/Hall/UI/Lobby/WebReplyReading.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::Transform;

void SetChildText(Transform* row, const char* child, const std::u16string& text)
{
    if (const sr::Ref<Transform> found = TransformUtil::FindRequired(row, child, WebRecordListPanel::kTag))
        if (const sr::Ref<KolviEngine::UI::Text> label = found->GetComponent<KolviEngine::UI::Text>())
            label->set_text(sr::String::New(text).Get());
}

std::u16string ChildText(Transform* row, const char* child)
{
    const sr::Ref<Transform> found = TransformUtil::FindRequired(row, child, WebRecordListPanel::kTag);
    const sr::Ref<KolviEngine::UI::Text> label = found ? found->GetComponent<KolviEngine::UI::Text>() : nullptr;
    const sr::Ref<sr::String> text = label ? label->get_text() : nullptr;
    return text ? std::u16string(text->View()) : std::u16string();
}

// The outcome of a records reply: a tip, or the records read.
struct RecordsOutcome
{
    const char16_t* tip = nullptr;
    bool show = false;
    std::vector<WebRecord> read = {};
};

RecordsOutcome ReadRecords(std::u16string_view text)
{
    if (text.empty())
        return {WebRecordListPanel::kEmptyTip};
    const GamePlatform::JsonValue root = GamePlatform::JsonReader::Parse(text);
    if (!root.Is<GamePlatform::JsonObject>())
        throw std::invalid_argument("the records reply is no object");
    const GamePlatform::JsonValue* list = root.Find(HallWeb::kRecordList);
    if (!list)
        return {};
    const GamePlatform::JsonArray* elements = list->As<GamePlatform::JsonArray>();
    if (!elements || elements->empty())
        return {WebRecordListPanel::kEmptyTip};
    RecordsOutcome outcome;
    outcome.show = true;
    for (const GamePlatform::JsonValue& element : *elements)
    {
        WebRecord record;
        record.first = WebReplyReading::TextOf(element, HallWeb::kRecordTexts[0]);
        record.second = WebReplyReading::TextOf(element, HallWeb::kRecordTexts[1]);
        record.third = WebReplyReading::TextOf(element, HallWeb::kRecordTexts[2]);
        const bool* status = WebReplyReading::MemberOf(element, HallWeb::kRecordStatus).As<bool>();
        if (!status)
            throw std::invalid_argument("a record's status is no boolean");
        record.status = *status;
        outcome.read.push_back(std::move(record));
    }
    return outcome;
}
} // namespace

KV_REFLECT(WebRecordListPanel, kUiNamespace, "WebRecordListPanel", GameCore::kGameAssembly)
{
    KV_F(rowContainer).Private();
    KV_F(templateRow).Private();
    b.Trace(&WebRecordListPanel::rows);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnDisable);
}

void WebRecordListPanel::OnDestroy()
{
    *m_Live = nullptr;
}

void WebRecordListPanel::Awake()
{
    rowContainer = TransformUtil::FindRequired(get_transform().Get(), PrizeShopNames::kRecordRows, kTag);
    if (!rowContainer)
        return;
    templateRow = TransformUtil::FindRequired(rowContainer.Get(), PrizeShopNames::kRecordTemplate, kTag);
    if (!templateRow)
        return;
    templateRow->get_gameObject()->SetActive(false);
    rows.push_back(templateRow);
}

void WebRecordListPanel::OnDisable()
{
    for (const sr::Ref<Transform>& row : rows)
        if (KolviEngine::Object::IsTruthy(row.Get()))
            row->get_gameObject()->SetActive(false);
}

std::string WebRecordListPanel::RequestUrl() const
{
    return sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetServiceUrl());
}

void WebRecordListPanel::Reload()
{
    const sr::Ref<sr::String> loading = sr::String::New(std::u16string_view(kLoadingTip));
    TipPanel::Show(loading.Get(), true, true, true, 3.0f);
    const std::string url = RequestUrl();
    // One records request at a time; the catalogue and the form share the address under their keys.
    if (GamePlatform::HttpRequest::IsRunning(url, HallWeb::kPrizeRecordsAction))
    {
        GameCore::Log("the records are still on their way", kTag);
        return;
    }
    const std::shared_ptr<WebRecordListPanel*> live = m_Live;
    const std::shared_ptr<GamePlatform::HttpRequest> request =
        GamePlatform::HttpRequest::Get(url, [live](GamePlatform::HttpRequest& finished) { OnReply(live, finished); });
    if (!request)
        return;
    const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
    request->set_Key(HallWeb::kPrizeRecordsAction);
    request->AddParameter(HallWeb::kServiceActionParameter, HallWeb::kPrizeRecordsAction);
    request->AddParameter(HallWeb::kServiceUserParameter, std::to_string(user ? user->get_UserId() : 0));
    request->StartThread();
}

void WebRecordListPanel::OnReply(const std::shared_ptr<WebRecordListPanel*>& live, GamePlatform::HttpRequest& request)
{
    RecordsOutcome outcome{kFailedTip};
    if (!request.IsError)
    {
        GameCore::Log("records: " + request.get_Text(), kTag);
        try
        {
            outcome = ReadRecords(sr::Utf8ToUtf16(request.get_Text()));
        }
        catch (const std::exception& error)
        {
            GameCore::LogWithStack(std::string("the records are unreadable: ") + error.what(), kTag);
            outcome = {kUnreadableTip};
        }
    }
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait([live, &outcome] {
        WebRecordListPanel* self = *live;
        TipPanel::Hide();
        if (outcome.tip)
            ShowShopTip(outcome.tip);
        if (!outcome.show || !self || !KolviEngine::Object::IsTruthy(self))
            return;
        for (WebRecord& record : outcome.read)
            if (std::find(self->records.begin(), self->records.end(), record) == self->records.end())
            {
                // Each record its own row: the position in the kept list, not in this reply.
                record.index = int32_t(self->records.size());
                self->records.push_back(std::move(record));
            }
        self->ShowAll();
    });
}

void WebRecordListPanel::ShowAll()
{
    for (const WebRecord& record : records)
        ShowRecord(record);
}

void WebRecordListPanel::ShowRecord(const WebRecord& record)
{
    if (!templateRow || !rowContainer)
        return;
    sr::Ref<Transform> row;
    if (size_t(record.index) < rows.size())
    {
        row = rows[record.index];
        if (ChildText(row.Get(), PrizeShopNames::kRecordTexts[0]) == record.first)
        {
            row->get_gameObject()->SetActive(true);
            return;
        }
    }
    else
    {
        row = KolviEngine::Object::Instantiate<KolviEngine::GameObject>(templateRow->get_gameObject().Get())->get_transform();
        rows.push_back(row);
    }
    row->SetParent(rowContainer.Get());
    row->set_localScale(KolviEngine::Vector3::get_one());
    SetChildText(row.Get(), PrizeShopNames::kRecordTexts[0], record.first);
    SetChildText(row.Get(), PrizeShopNames::kRecordTexts[1], record.second);
    SetChildText(row.Get(), PrizeShopNames::kRecordTexts[2], record.third);
    SetChildText(row.Get(), PrizeShopNames::kRecordStatus, kStatusTexts[record.status ? 0 : 1]);
    row->get_gameObject()->SetActive(true);
}
} // namespace GameHall::UI
