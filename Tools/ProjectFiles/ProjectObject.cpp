#include "Tools/ProjectFiles/ProjectObject.h"

#include <algorithm>
#include <random>
#include <string>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "ScriptAPI/Core/Logging.h"
#include "Tools/ProjectFiles/PlistTexts.h"
#include "Tools/ProjectFiles/ProjectTexts.h"

namespace KolviProjectFiles {

namespace {

constexpr std::string_view kKindMismatchError = "A project object's kind is not the kind it is loaded as: ";

bool IsUpperHexDigit(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F');
}

} // namespace

sr::Ref<sr::String> KeyText(std::u16string_view key)
{
    return sr::String::New(key);
}

ProjectObject::ProjectObject() : m_Id(NewId()), m_Properties(sr::New<PlistDict>())
{
    m_Properties->Add(KeyText(kKindKey), KindName());
}

ProjectObject::ProjectObject(sr::String* id) : ProjectObject()
{
    if (IsId(id))
        m_Id = sr::Ref<sr::String>(id);
}

ProjectObject::ProjectObject(sr::String* id, PlistDict* dictionary) : ProjectObject(id)
{
    if (!dictionary)
        sr::ThrowNullReference();
    const sr::Ref<sr::String> kindKey = KeyText(kKindKey);
    const sr::Ref<sr::String> kind =
        dictionary->ContainsKey(kindKey.Get()) ? sr::Cast<sr::String>(dictionary->Get(kindKey.Get())) : nullptr;
    if (!kind || kind->View() != KindName()->View())
        KolviEngine::Debug::LogError(sr::String::FromUtf8(std::string(kKindMismatchError) + GetClass()->name).Get());
    dictionary->ForEach(
        [&](sr::Ref<sr::String>& key, sr::Ref<sr::Object>& value) { m_Properties->Set(key, value); });
}

sr::Ref<sr::String> ProjectObject::GetId()
{
    if (!m_Id || m_Id->View().empty())
        m_Id = NewId();
    return m_Id;
}

PlistDict* ProjectObject::GetProperties()
{
    if (!m_Properties)
        m_Properties = sr::New<PlistDict>();
    return m_Properties.Get();
}

void ProjectObject::AddProperty(std::u16string_view key, sr::Ref<sr::Object> value)
{
    GetProperties()->Add(KeyText(key), std::move(value));
}

bool ProjectObject::HasProperty(std::u16string_view key)
{
    return GetProperties()->ContainsKey(KeyText(key).Get());
}

bool ProjectObject::RemoveProperty(std::u16string_view key)
{
    return GetProperties()->Remove(KeyText(key).Get());
}

void ProjectObject::ReplaceProperty(std::u16string_view key, sr::Ref<sr::Object> value)
{
    RemoveProperty(key);
    AddProperty(key, std::move(value));
}

sr::Ref<sr::Object> ProjectObject::GetProperty(std::u16string_view key)
{
    return GetProperties()->Get(KeyText(key).Get());
}

sr::Ref<sr::String> ProjectObject::FindText(std::u16string_view key)
{
    return HasProperty(key) ? sr::Cast<sr::String>(GetProperty(key)) : nullptr;
}

sr::Ref<sr::String> ProjectObject::KindName() const
{
    return sr::String::FromUtf8(GetClass()->name);
}

sr::Ref<sr::String> ProjectObject::NewId()
{
    // A random 128-bit identifier less its first 32 bits, in upper-case hexadecimal.
    thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    std::u16string id(24, u'0');
    uint64_t high = generator() & 0xFFFFFFFFull;
    uint64_t low = generator();
    for (int i = 23; i >= 8; --i, low >>= 4)
        id[size_t(i)] = kDigits[low & 15];
    for (int i = 7; i >= 0; --i, high >>= 4)
        id[size_t(i)] = kDigits[high & 15];
    return sr::String::New(id);
}

bool ProjectObject::IsId(std::u16string_view text)
{
    return text.size() == 24 && std::all_of(text.begin(), text.end(), IsUpperHexDigit);
}

bool ProjectObject::IsId(const sr::String* text)
{
    return text && IsId(text->View());
}

bool ProjectObject::IsEmpty(ProjectObject* object)
{
    return object && object->GetProperties()->Count() == 0;
}

sr::Ref<sr::String> ProjectObject::DescribeEntries()
{
    return sr::String::FromUtf8(std::string(kItemPrefix) + GetProperties()->Describe()->ToUtf8() +
                                std::string(kItemSuffix));
}

sr::Ref<sr::String> ProjectObject::Describe()
{
    return sr::String::FromUtf8(std::string(kDescribeOpening) + DescribeEntries()->ToUtf8() +
                                std::string(kArrayDescribeClosing));
}

sr::Ref<sr::String> ProjectRootObject::GetTopGroupId()
{
    return sr::Cast<sr::String>(GetProperty(kTopGroupKey));
}

sr::Ref<PlistArray> ProjectRootObject::GetIdList()
{
    return sr::Cast<PlistArray>(GetProperty(kIdListKey));
}

void ProjectRootObject::AddToIdList(sr::Ref<sr::String> text)
{
    if (!m_IdListReset)
    {
        ReplaceProperty(kIdListKey, sr::New<PlistArray>());
        m_IdListReset = true;
    }
    GetIdList()->Add(std::move(text));
}

KV_REFLECT(ProjectObject, kProjectFilesNamespace, "ProjectObject", kProjectFilesAssembly)
{
    b.Trace(&ProjectObject::m_Id);
    b.Trace(&ProjectObject::m_Properties);
}

KV_REFLECT(ProjectRootObject, kProjectFilesNamespace, "ProjectRootObject", kProjectFilesAssembly) {}
KV_REFLECT(BuildTarget, kProjectFilesNamespace, "BuildTarget", kProjectFilesAssembly) {}
KV_REFLECT(AggregateTarget, kProjectFilesNamespace, "AggregateTarget", kProjectFilesAssembly) {}
KV_REFLECT(ItemProxy, kProjectFilesNamespace, "ItemProxy", kProjectFilesAssembly) {}
KV_REFLECT(TargetLink, kProjectFilesNamespace, "TargetLink", kProjectFilesAssembly) {}

} // namespace KolviProjectFiles
