// A project file of about 5 MB read, written and read back, beside rapidjson (its UTF-16 document,
// as the tree's texts are UTF-16) parsing, writing and parsing again the same tree as JSON. The
// project holds file references and their uses, a group and a list of them and the root object,
// as a large project's file does: texts bare and quoted, integers, identifiers with the comments
// that name their objects, sections per kind.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>

#include "Tools/ProjectFiles/PlistTextCodec.h"
#include "Tools/ProjectFiles/ProjectTexts.h"

namespace {

using KolviProjectFiles::PlistArray;
using KolviProjectFiles::PlistDict;
using KolviProjectFiles::PlistTextCodec;
using JsonDocument = rapidjson::GenericDocument<rapidjson::UTF16<char16_t>>;
using JsonValue = rapidjson::GenericValue<rapidjson::UTF16<char16_t>>;
using JsonBuffer = rapidjson::GenericStringBuffer<rapidjson::UTF16<char16_t>>;

// 5 x 1,048,576 = 5,242,880, compared below with the text's length in characters.
constexpr size_t kProjectBytes = 5u << 20;

sr::Ref<sr::String> Text(const std::string& utf8)
{
    return sr::String::FromUtf8(utf8);
}

// Makes a 24-character identifier: an 'A', zeros, and the index in hexadecimal in the last eight
// places. Index 26 is 1A, which gives 'A', 21 zeros and "1A". Different indices from 0 up give
// different identifiers, because eight digits hold any such int.
std::string Identifier(int index)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string id(24, '0');
    for (int i = 23, rest = index; i >= 16 && rest > 0; --i, rest /= 16)
        id[size_t(i)] = kDigits[rest % 16];
    id[0] = 'A';
    return id;
}

// The key constants are UTF-16 already and need no conversion, unlike the texts that pass through
// Text.
sr::Ref<sr::String> Key(std::u16string_view key)
{
    return sr::String::New(key);
}

// The kind is added before anything else, so it is the first entry of every object made here.
sr::Ref<PlistDict> Object(const char* kind)
{
    const sr::Ref<PlistDict> object = sr::New<PlistDict>();
    object->Add(Key(KolviProjectFiles::kKindKey), Text(kind));
    return object;
}

// A project of about `objects` objects: file references and their uses in one list, a top group
// holding the references, and the root object; the writer names every identifier in a comment.
sr::Ref<PlistDict> MakeProject(int objects)
{
    using namespace KolviProjectFiles;
    // Each file makes two objects, a reference and its use, and three more follow the loop: 1000
    // asked for gives 500 files and 1003 objects. An odd number is rounded down first.
    const int files = objects / 2;
    const sr::Ref<PlistDict> all = sr::New<PlistDict>();
    const sr::Ref<PlistArray> children = sr::New<PlistArray>();
    const sr::Ref<PlistArray> uses = sr::New<PlistArray>();
    // References take the even identifiers and uses the odd ones, so file 3 has 6 and 7. The root
    // object, the group and the list take the next three numbers; with 500 files these are 1000,
    // 1001 and 1002, clear of the loop's 0 to 999.
    for (int i = 0; i < files; ++i)
    {
        const sr::Ref<PlistDict> file = Object("FileReference");
        // Every third file is an image. The type below uses the same test, so name and type agree:
        // file 3 is "file3.png" of type "image.png".
        const std::string name = "file" + std::to_string(i) + (i % 3 ? ".c" : ".png");
        file->Add(Key(kNameKey), Text(name));
        // The folder number repeats after 97 files, so file 100 lies in "Module 3". The space in
        // the path is one of the things that make the text need quotes.
        file->Add(Key(kPathKey), Text("Sources/Module " + std::to_string(i % 97) + "/" + name));
        file->Add(Key(kTreeKey), Text("project"));
        file->Add(Key(kLastKnownTypeKey), Text(i % 3 ? "source.c" : "image.png"));
        all->Add(Text(Identifier(2 * i)), file);
        children->Add(Text(Identifier(2 * i)));
        const sr::Ref<PlistDict> use = Object("FileUse");
        use->Add(Key(kFileKey), Text(Identifier(2 * i)));
        const sr::Ref<PlistDict> settings = sr::New<PlistDict>();
        settings->Add(Key(kWordListKey), Text("-O2 -fast"));
        use->Add(Key(kUseSettingsKey), settings);
        all->Add(Text(Identifier(2 * i + 1)), use);
        uses->Add(Text(Identifier(2 * i + 1)));
    }
    const sr::Ref<PlistDict> list = Object("SourceUseList");
    list->Add(Key(kFileUsesKey), uses);
    all->Add(Text(Identifier(2 * files + 2)), list);
    const sr::Ref<PlistDict> top = Object("FileGroup");
    top->Add(Key(kNameKey), Text("Sources"));
    top->Add(Key(kChildrenKey), children);
    all->Add(Text(Identifier(2 * files + 1)), top);
    const sr::Ref<PlistDict> rootObject = Object("ProjectRootObject");
    // Objects refer to one another by identifier text and not by pointer, so this must be the same
    // number the group was added under.
    rootObject->Add(Key(kTopGroupKey), Text(Identifier(2 * files + 1)));
    all->Add(Text(Identifier(2 * files)), rootObject);
    const sr::Ref<PlistDict> root = sr::New<PlistDict>();
    // The two header values are boxed rather than made into texts, unlike the other plain values
    // of the tree.
    root->Add(Key(kFirstHeaderKey), sr::BoxValue(kFirstHeaderValue));
    root->Add(Key(kThirdHeaderKey), sr::BoxValue(kThirdHeaderValue));
    root->Add(Key(kObjectsKey), all);
    root->Add(Key(kRootObjectKey), Text(Identifier(2 * files)));
    return root;
}

// The same tree as a JSON value.
JsonValue ToJson(sr::Object* value, JsonDocument::AllocatorType& allocator)
{
    // Converts by type and calls itself for the items of dictionaries and arrays. Keys and texts
    // are copied into the allocator, so the JSON outlives the tree it came from.
    if (PlistDict* dictionary = sr::As<PlistDict>(value))
    {
        JsonValue object(rapidjson::kObjectType);
        dictionary->ForEach([&](sr::Ref<sr::String>& key, sr::Ref<sr::Object>& item) {
            object.AddMember(JsonValue(key->Chars(), rapidjson::SizeType(key->Length()), allocator),
                             ToJson(item.Get(), allocator), allocator);
        });
        return object;
    }
    if (PlistArray* array = sr::As<PlistArray>(value))
    {
        JsonValue list(rapidjson::kArrayType);
        for (sr::Ref<sr::Object>& item : *array)
            list.PushBack(ToJson(item.Get(), allocator), allocator);
        return list;
    }
    if (sr::String* text = sr::As<sr::String>(value))
        return JsonValue(text->Chars(), rapidjson::SizeType(text->Length()), allocator);
    // Whatever is not a dictionary, an array or a text is taken to be a boxed 32-bit integer; a
    // tree with another kind of value would need a case of its own above.
    return JsonValue(sr::Unbox<int32_t>(value));
}

struct Project
{
    sr::Ref<sr::String> plist; // readable layout
    std::u16string json;
};

// The project is built once, on the first call, and shared by both benchmarks. Each calls this
// before its loop, so the building is not timed.
const Project& FiveMegabyteProject()
{
    static const Project project = [] {
        // Sized by a small project's bytes an object (about 200), then grown until it reaches the size.
        const int sample = 1000;
        const int32_t sampleLength = PlistTextCodec().Encode(MakeProject(sample).Get(), true)->Length();
        // Scales the sample up to the wanted size. If 1000 objects took 200,000 characters, this
        // would give 5,242,880 / 200,000 x 1000 = 26,214 objects.
        int objects = int(double(kProjectBytes) / sampleLength * sample);
        sr::Ref<sr::String> text = PlistTextCodec().Encode(MakeProject(objects).Get(), true);
        // The estimate can fall short, so the count grows by a fiftieth plus one until the text is
        // long enough: 26,214 becomes 26,739. The one added keeps it growing for counts below 50
        // too.
        while (size_t(text->Length()) < kProjectBytes)
            text = PlistTextCodec().Encode(MakeProject(objects += objects / 50 + 1).Get(), true);
        JsonDocument document;
        // The JSON comes from the decoded text, so it holds the tree that the codec really reads.
        // The cast assigns only the root value and leaves the document its allocator, which owns
        // the converted nodes.
        static_cast<JsonValue&>(document) = ToJson(PlistTextCodec().Decode(text.Get()).Get(), document.GetAllocator());
        JsonBuffer buffer;
        rapidjson::Writer<JsonBuffer, rapidjson::UTF16<char16_t>, rapidjson::UTF16<char16_t>> writer(buffer);
        document.Accept(writer);
        return Project{text, std::u16string(buffer.GetString(), buffer.GetSize())};
    }();
    return project;
}

void PlistTextRoundTrip(benchmark::State& state)
{
    const Project& project = FiveMegabyteProject();
    // Checked once before the timing: decoding and encoding must give back the same text, or the
    // benchmark is skipped with an error. The null test comes first because the view is taken from
    // the result.
    const sr::Ref<sr::String> again = PlistTextCodec().Encode(PlistTextCodec().Decode(project.plist.Get()).Get(), true);
    if (!again || again->View() != project.plist->View())
        state.SkipWithError("the written text differs from the text read");
    for (auto _ : state)
    {
        sr::PoolScope pool;
        PlistTextCodec codec;
        const sr::Ref<PlistDict> tree = codec.Decode(project.plist.Get());
        const sr::Ref<sr::String> written = codec.Encode(tree.Get(), true);
        // Handing over the second tree keeps the compiler from dropping the work that made it.
        benchmark::DoNotOptimize(codec.Decode(written.Get()));
    }
    // The factor of two stands for the two decodes; the encode between them adds to the time but
    // not to the amount. Length counts characters, not the two bytes each takes in memory.
    state.SetBytesProcessed(state.iterations() * int64_t(project.plist->Length()) * 2);
}
BENCHMARK(PlistTextRoundTrip)->Unit(benchmark::kMillisecond);

// Goes through the same three steps as the codec's benchmark: parse, write, parse again. The
// documents and the buffer are made anew in each round, so their allocations are part of the time.
void RapidJsonUtf16RoundTrip(benchmark::State& state)
{
    const Project& project = FiveMegabyteProject();
    for (auto _ : state)
    {
        JsonDocument document;
        document.Parse(project.json.c_str());
        JsonBuffer buffer;
        rapidjson::Writer<JsonBuffer, rapidjson::UTF16<char16_t>, rapidjson::UTF16<char16_t>> writer(buffer);
        document.Accept(writer);
        JsonDocument again;
        again.Parse(buffer.GetString());
        benchmark::DoNotOptimize(again.HasParseError());
    }
    state.SetBytesProcessed(state.iterations() * int64_t(project.json.size()) * 2);
}
BENCHMARK(RapidJsonUtf16RoundTrip)->Unit(benchmark::kMillisecond);

} // namespace
