#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Game/Platform/Runtime/JsonReader.h"

namespace GamePlatform {
namespace {

// A read document with texts longer than fit in place, nested lists and objects.
JsonValue ReadDocument(int index)
{
    std::u16string text = u"{\"records\":[";
    for (int i = 0; i < 20; ++i)
        text += u"{\"name\":\"a player's long name " + std::u16string(1, char16_t(u'a' + i)) + u"\",\"seat\":{\"table\":" +
                std::u16string(1, char16_t(u'0' + i % 10)) + u"},\"tags\":[\"one long tag\",7]},";
    text += u"{}],\"owner\":\"document number " + std::u16string(1, char16_t(u'0' + index)) + u"\"}";
    return JsonReader::Parse(std::u16string_view(text));
}

// Each thread takes a copy of a part of a document and reads it there; every other thread also
// takes the whole document, and the main thread drops the documents of the rest meanwhile.
TEST(JsonReaderConcurrency, ADocumentOrACopiedPartMovesToAnotherThreadAndIsDroppedThere)
{
    constexpr int kThreads = 8;
    std::vector<JsonValue> documents;
    std::vector<JsonValue> parts;
    for (int t = 0; t < kThreads; ++t)
    {
        documents.push_back(ReadDocument(t));
        parts.push_back(*documents.back().Find(u"records"));
    }
    std::vector<std::u16string> owners(kThreads);
    std::vector<std::u16string> names(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        const bool takesDocument = t % 2 == 0;
        JsonValue document = takesDocument ? std::move(documents[size_t(t)]) : JsonValue();
        threads.emplace_back([&owners, &names, t, takesDocument, document = std::move(document),
                              part = std::move(parts[size_t(t)])]() mutable {
            names[size_t(t)] = part.As<JsonArray>()->front().StringAt(u"name");
            if (takesDocument)
                owners[size_t(t)] = document.StringAt(u"owner");
            document = JsonValue();
            part = JsonValue();
        });
    }
    documents.clear(); // the odd threads' documents, while those threads read their parts
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 0; t < kThreads; ++t)
    {
        EXPECT_EQ(names[size_t(t)], u"a player's long name a");
        EXPECT_EQ(owners[size_t(t)], t % 2 == 0 ? u"document number " + std::u16string(1, char16_t(u'0' + t)) : u"");
    }
}

// Threads read one document at once; the main thread drops it after them.
TEST(JsonReaderConcurrency, ThreadsReadOneDocumentAtOnce)
{
    constexpr int kThreads = 8;
    const JsonValue document = ReadDocument(0);
    std::vector<size_t> counts(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            const JsonValue copy = document;
            counts[size_t(t)] = copy.Find(u"records")->As<JsonArray>()->size() +
                                document.Find(u"records")->As<JsonArray>()->back().As<JsonObject>()->size();
        });
    for (std::thread& thread : threads)
        thread.join();
    for (size_t count : counts)
        EXPECT_EQ(count, 21u);
}

} // namespace
} // namespace GamePlatform
