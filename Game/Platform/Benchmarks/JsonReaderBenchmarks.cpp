// Parse throughput of the platform's JSON reader and of the script JSON codec against rapidjson's
// UTF-16 document over the same text: a web answer's list of records (texts with escapes,
// integers, decimals, booleans, nulls, one nested object and list each), of about 10 KB, 100 KB
// and 1 MB.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <map>
#include <string>

#include "Game/Platform/Bridge/JsonCodec.h"
#include "Game/Platform/Runtime/JsonReader.h"

namespace {

// About 390 bytes of UTF-16 a record.
const std::u16string& WebAnswerText(int records = 200)
{
    // References into a std::map stay valid when other keys are added, so a text handed out
    // earlier survives the building of another size. An empty entry is one not built yet.
    static std::map<int, std::u16string> texts;
    std::u16string& text = texts[records];
    if (text.empty())
    {
        std::u16string out = u"{\"code\":0,\"message\":\"ok\",\"records\":[";
        for (int i = 0; i < records; ++i)
        {
            // The number's length cycles from 1 to 7 digits: record 0 gets 1, record 2 gets 123,
            // record 6 gets 1234567 and record 7 gets 1 again.
            const std::u16string n = std::u16string(u"1234567").substr(0, size_t(1 + i % 7));
            if (i > 0)
                out += u",";
            // The doubled backslashes leave the escapes in the JSON text itself, so decoding them
            // is part of the measured work.
            out += u"{\"id\":" + n + u",\"name\":\"player\\u73a9\\u5bb6 " + n +
                   u"\",\"score\":-" + n + u".25,\"online\":true,\"note\":null,"
                   u"\"seat\":{\"table\":" + n + u",\"chair\":3},\"tags\":[\"a\\/b\",\"line\\n\",7]}";
        }
        out += u"]}";
        text = std::move(out);
    }
    return text;
}

void RunJsonReader(benchmark::State& state, const std::u16string& text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(GamePlatform::JsonReader::Parse(std::u16string_view(text)));
    // Bytes are those of the UTF-16 text, two a unit, in every benchmark here.
    state.SetBytesProcessed(state.iterations() * int64_t(text.size() * sizeof(char16_t)));
}

void RunRapidJson(benchmark::State& state, const std::u16string& text)
{
    using Document = rapidjson::GenericDocument<rapidjson::UTF16<char16_t>>;
    for (auto _ : state)
    {
        // A new document each time, so its set-up and release are timed, as the reader's temporary
        // result is above.
        Document document;
        // Parses up to the terminating null, without being given the length.
        document.Parse(text.c_str());
        benchmark::DoNotOptimize(document.HasParseError());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(text.size() * sizeof(char16_t)));
}

void JsonReaderParse(benchmark::State& state)
{
    // The default of 200 records is about 78 KB.
    RunJsonReader(state, WebAnswerText());
}
BENCHMARK(JsonReaderParse);

void RapidJsonUtf16Parse(benchmark::State& state)
{
    RunRapidJson(state, WebAnswerText());
}
BENCHMARK(RapidJsonUtf16Parse);

// At about 390 bytes a record, 26 records make roughly 10 KB, 260 make 101 KB and 2600 make 1 MB.
constexpr int kSmallDocument = 26;
constexpr int kMediumDocument = 260;
constexpr int kLargeDocument = 2600;

void JsonReaderParseSized(benchmark::State& state)
{
    // The text is built as the argument, before the timed loop starts.
    RunJsonReader(state, WebAnswerText(int(state.range(0))));
}
BENCHMARK(JsonReaderParseSized)->ArgName("records")->Arg(kSmallDocument)->Arg(kMediumDocument)->Arg(kLargeDocument);

void JsonCodecDecodeSized(benchmark::State& state)
{
    const std::u16string& text = WebAnswerText(int(state.range(0)));
    // The script string is made outside the loop, so only decoding is timed.
    const sr::Ref<sr::String> script = sr::String::New(text);
    for (auto _ : state)
        benchmark::DoNotOptimize(GamePlatform::JsonCodec::Decode(script.Get()));
    state.SetBytesProcessed(state.iterations() * int64_t(text.size() * sizeof(char16_t)));
}
BENCHMARK(JsonCodecDecodeSized)->ArgName("records")->Arg(kSmallDocument)->Arg(kMediumDocument)->Arg(kLargeDocument);

void RapidJsonUtf16ParseSized(benchmark::State& state)
{
    RunRapidJson(state, WebAnswerText(int(state.range(0))));
}
BENCHMARK(RapidJsonUtf16ParseSized)->ArgName("records")->Arg(kSmallDocument)->Arg(kMediumDocument)->Arg(kLargeDocument);

} // namespace
