// Parse throughput of the platform's JSON reader against rapidjson's UTF-16 document over the same
// text: a web answer's list of records (texts with escapes, integers, decimals, booleans, nulls,
// one nested object and list each).
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>

#include "Game/Platform/Runtime/JsonReader.h"

namespace {

const std::u16string& WebAnswerText()
{
    static const std::u16string text = [] {
        std::u16string out = u"{\"code\":0,\"message\":\"ok\",\"records\":[";
        for (int i = 0; i < 200; ++i)
        {
            const std::u16string n = std::u16string(u"1234567").substr(0, size_t(1 + i % 7));
            if (i > 0)
                out += u",";
            out += u"{\"id\":" + n + u",\"name\":\"player\\u73a9\\u5bb6 " + n +
                   u"\",\"score\":-" + n + u".25,\"online\":true,\"note\":null,"
                   u"\"seat\":{\"table\":" + n + u",\"chair\":3},\"tags\":[\"a\\/b\",\"line\\n\",7]}";
        }
        out += u"]}";
        return out;
    }();
    return text;
}

void JsonReaderParse(benchmark::State& state)
{
    const std::u16string& text = WebAnswerText();
    for (auto _ : state)
        benchmark::DoNotOptimize(GamePlatform::JsonReader::Parse(std::u16string_view(text)));
    state.SetBytesProcessed(state.iterations() * int64_t(text.size() * sizeof(char16_t)));
}
BENCHMARK(JsonReaderParse);

void RapidJsonUtf16Parse(benchmark::State& state)
{
    const std::u16string& text = WebAnswerText();
    using Document = rapidjson::GenericDocument<rapidjson::UTF16<char16_t>>;
    for (auto _ : state)
    {
        Document document;
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.HasParseError());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size() * sizeof(char16_t)));
}
BENCHMARK(RapidJsonUtf16Parse);

} // namespace
