// What the input field's label refresh costs: a multi-line value of 1,000 characters put into the
// label (the whole value laid out, the visible lines found and handed to the text graphic),
// against the peer, one layout of the same text with the same settings.
#include <benchmark/benchmark.h>

#include <string>

#include "Runtime/TextRendering/Testing/TextTestFonts.h"
#include "UI/Benchmarks/CanvasScene.h"
#include "UI/Controls/InputField.h"

namespace KolviEngine::UI {
namespace {

constexpr int kValueLength = 1000;
constexpr int kLineLength = 40;

// 1,000 characters in lines of 40; `last` ends it, so two values differ and each refresh lays out.
std::u16string MultiLineValue(char16_t last)
{
    std::u16string value;
    for (int i = 0; i < kValueLength - 1; ++i)
        value.push_back((i + 1) % kLineLength == 0 ? u'\n' : char16_t(u'a' + i % 26));
    value.push_back(last);
    return value;
}

// The player's input module is not part of the scene: no composition is under way.
sr::String* NoComposition() { return nullptr; }

struct FieldScene
{
    explicit FieldScene(CanvasScene& scene)
    {
        sr::RegisterInternalCall("KolviEngine.Input::get_compositionString", &NoComposition);
        TextRenderingPrivate::Font::StaticInitialize();
        font = static_cast<Font*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(&texttest::MakeGridFont())));
        GameObject* object = scene.NewRectObject(scene.canvas, 0, 0, 400, 100);
        label = scene.NewGraphic<Text>(object, 0, 0, 400, 100);
        label->set_font(font.Get());
        label->set_fontSize(10);
        field = object->AddComponent<InputField>();
        field->set_textComponent(label);
        field->set_lineType(InputFieldLineType::MultiLineNewline);
        values[0] = sr::String::New(MultiLineValue(u'x'));
        values[1] = sr::String::New(MultiLineValue(u'y'));
    }
    sr::Ref<Font> font;
    sr::Ref<Text> label;
    sr::Ref<InputField> field;
    sr::Ref<sr::String> values[2];
};

void BM_InputFieldLabelRefreshOf1000MultiLine(benchmark::State& state)
{
    CanvasScene scene;
    FieldScene field(scene);
    int next = 0;
    for (auto _ : state)
    {
        field.field->set_text(field.values[next].Get());
        next ^= 1;
    }
}
BENCHMARK(BM_InputFieldLabelRefreshOf1000MultiLine);

// The peer: the same value laid out once per iteration.
void BM_PopulateOf1000MultiLine(benchmark::State& state)
{
    CanvasScene scene;
    FieldScene field(scene);
    TextGenerationSettings settings = field.label->MakeGenerationSettings(Vector2(400, 100));
    settings.generateOutOfBounds = true;
    const sr::Ref<TextGenerator> generator = sr::New<TextGenerator>();
    int next = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(generator->PopulateAlways(field.values[next].Get(), settings));
        next ^= 1;
    }
}
BENCHMARK(BM_PopulateOf1000MultiLine);

} // namespace
} // namespace KolviEngine::UI
