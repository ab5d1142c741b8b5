#pragma once
// The landlord table's notification hub: any code posts a named notification with one argument;
// the command registered for the name runs first (a fresh `TableCommand` each post), then every
// registered panel whose name list holds the name, in the order they were registered. Nothing
// is queued. Main thread only.
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "Game/Games/Landlord/TablePanels.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"

namespace Landlord
{
// The base of the commands the hub runs for a notification name; one instance per post.
class TableCommand : public sr::Object
{
    KV_CLASS(TableCommand, sr::Object)
public:
    virtual void Execute(sr::Object* argument) = 0;

    static void RegisterObject(sr::Object* object, const std::string& name);
    static void RegisterPanel(PanelBase* panel);
};

// A copy of a plain record handed to the panels as a notification's argument.
class RecordNotice final : public sr::Object
{
    KV_CLASS(RecordNotice, sr::Object)
public:
    template<class Record>
    static sr::Ref<RecordNotice> Of(const Record& record)
    {
        static_assert(std::is_trivially_copyable_v<Record>);
        sr::Ref<RecordNotice> notice = sr::New<RecordNotice>();
        notice->m_Type = &typeid(Record);
        notice->m_Bytes.resize(sizeof(Record));
        std::memcpy(notice->m_Bytes.data(), &record, sizeof(Record));
        return notice;
    }
    // The record, when the argument is a notice of that record.
    template<class Record>
    static std::optional<Record> Read(const sr::Object* argument)
    {
        const auto* notice = dynamic_cast<const RecordNotice*>(argument);
        if (!notice || notice->m_Type != &typeid(Record) || notice->m_Bytes.size() != sizeof(Record))
            return std::nullopt;
        Record record;
        std::memcpy(&record, notice->m_Bytes.data(), sizeof(Record));
        return record;
    }

private:
    const std::type_info* m_Type = nullptr;
    std::vector<uint8_t> m_Bytes;
};

// A boxed value argument (a chair, a count, a delay).
template<class T>
sr::Ref<sr::Object> BoxArgument(T value)
{
    return sr::BoxValue(value);
}
template<class T>
std::optional<T> UnboxArgument(sr::Object* argument)
{
    if (!argument || argument->GetClass() != &sr::ClassOf<T>())
        return std::nullopt;
    return sr::Unbox<T>(argument);
}

// A notification name resolved once by `NotifyCenter::Resolve`: a post through it skips the
// name's look-up. It stays good for the process (the table's end forgets what a name runs, not
// the name).
struct NoticeEntry;
class NoticeSlot
{
public:
    bool operator==(const NoticeSlot&) const = default;

private:
    friend class NotifyCenter;
    explicit NoticeSlot(NoticeEntry* entry) : m_Entry(entry) {}
    NoticeEntry* m_Entry;
};

class NotifyCenter
{
public:
    static void Post(std::string_view name, sr::Object* argument = nullptr);
    static void Post(NoticeSlot slot, sr::Object* argument = nullptr);
    static NoticeSlot Resolve(std::string_view name);

    // Drops the entry under the panel's object name, asks the panel for its names and stores it
    // under its panel name.
    static void RegisterPanel(PanelBase* panel);
    static void RegisterObject(sr::Object* object, const std::string& name);
    static sr::Ref<sr::Object> FindObject(std::string_view name);
    // Stores or replaces the command class run for the name.
    static void SetHandler(std::string_view name, const sr::ClassInfo& commandClass);
    template<class Command>
    static void SetHandler(std::string_view name)
    {
        SetHandler(name, Command::Class());
    }

    static sr::Ref<PanelBase> FindPanel(std::string_view name);
    static size_t PanelCount();
    // The table's end: every panel, object and command is forgotten.
    static void Clear();
};
} // namespace Landlord
