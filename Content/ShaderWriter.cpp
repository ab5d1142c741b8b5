/*
 * Turns shader source into what a player data file stores. Unnamed SubProgram blocks are cut out,
 * parsed, encoded as entries and replaced by their index; the entries then form one blob that is
 * compressed. ShaderTextCursor finds the blocks by skipping over items instead of parsing, so the
 * text around them is copied unchanged. MakeShaderObject compiles first, then parses the compiled
 * text for its dependencies, and fills the object only when both steps succeed. Errors travel as
 * strings, where an empty one means success.
 */
#include "Content/ShaderWriter.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "Content/PlayerDataFolder.h"
#include "Runtime/Files/Archive/Compressors.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderLang/BinaryProgramData.h"
#include "Runtime/Shaders/ShaderLang/ShaderLangParser.h"

namespace
{
// Walks the text past comments (nested block comments included) and strings.
class ShaderTextCursor
{
public:
    // Only a reference is kept, so the text must outlive the cursor.
    explicit ShaderTextCursor(const std::string& text) : m_Text(text) {}

    size_t Position() const { return m_Position; }
    bool AtEnd() const { return m_Position >= m_Text.size(); }
    // The '\0' given at the end is no space, quote, brace or word character, so callers can
    // compare the result without a bounds check of their own.
    char Peek() const { return AtEnd() ? '\0' : m_Text[m_Position]; }

    // Past white space and comments; false when a block comment is left open.
    bool SkipSpace()
    {
        while (!AtEnd())
        {
            // The cast matters for bytes above 127: passing a negative char to std::isspace is
            // undefined behaviour.
            if (std::isspace(static_cast<unsigned char>(Peek())))
                ++m_Position;
            else if (m_Text.compare(m_Position, 2, "//") == 0)
                while (!AtEnd() && Peek() != '\n')
                    ++m_Position;
            else if (m_Text.compare(m_Position, 2, "/*") == 0)
            {
                if (!SkipBlockComment())
                    return false;
            }
            else
                break;
        }
        return true;
    }
    // One item: a string, a word, or a single character. False at an open string or comment.
    bool SkipItem()
    {
        if (Peek() == '"')
        {
            // The next quote ends the string, as no escapes are recognised. When there is none the
            // cursor stays on the opening quote, so the caller's line number points to where the
            // string starts.
            const size_t end = m_Text.find('"', m_Position + 1);
            if (end == std::string::npos)
                return false;
            m_Position = end + 1;
            return true;
        }
        if (IsWordCharacter(Peek()))
        {
            while (!AtEnd() && IsWordCharacter(Peek()))
                ++m_Position;
            return true;
        }
        // This also steps when the cursor is at the end, which would leave it beyond the text,
        // where compare and substr throw. Callers therefore check AtEnd first.
        ++m_Position;
        return true;
    }
    // The word at the cursor (empty when none), without moving.
    std::string Word() const
    {
        size_t end = m_Position;
        while (end < m_Text.size() && IsWordCharacter(m_Text[end]))
            ++end;
        return m_Text.substr(m_Position, end - m_Position);
    }
    // From an opening brace to just past its closing one; false when it is never closed.
    bool SkipBlock()
    {
        // Depth changes before the brace itself is skipped, so "{ a { b } }" goes 1, 2, 1, 0 and
        // stops just past the last brace. Braces inside strings and comments do not count, because
        // those are skipped whole.
        int32_t depth = 0;
        do
        {
            if (!SkipSpace() || AtEnd())
                return false;
            if (Peek() == '{')
                ++depth;
            else if (Peek() == '}')
                --depth;
            if (!SkipItem())
                return false;
        } while (depth > 0);
        return true;
    }

private:
    static bool IsWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }
    bool SkipBlockComment()
    {
        int32_t depth = 0;
        do
        {
            if (AtEnd())
                return false;
            if (m_Text.compare(m_Position, 2, "/*") == 0)
            {
                ++depth;
                m_Position += 2;
            }
            else if (m_Text.compare(m_Position, 2, "*/") == 0)
            {
                --depth;
                m_Position += 2;
            }
            else
                ++m_Position;
        } while (depth > 0);
        return true;
    }

    const std::string& m_Text;
    size_t m_Position = 0;
};

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must end together; a mere prefix such as "SubProg" does not match "SubProgram",
    // and neither does an empty word.
    return i == a.size() && !b[i];
}

// The sub-program the block's items give, parsed as the only block of a minimal shader.
std::unique_ptr<ShaderLang::ParserSubProgram> ParseSubProgramBlock(const std::string& block)
{
    // The block brings its own braces, so only the levels around it are added here.
    const std::string text =
        "Shader \"\" { SubShader { Pass { Program \"vp\" { SubProgram " + block + " } } } }";
    ShaderErrors errors;
    std::unique_ptr<ShaderLang::ParserShader> parsed = ShaderLang::ParseShader(text.data(), text.size(), kGfxRendererOpenGLES3x, errors);
    if (!parsed || errors.HasErrors() || parsed->subShaders.empty() || parsed->subShaders[0]->passes.empty())
        return nullptr;
    auto& pass = static_cast<ShaderLang::ParserPass&>(*parsed->subShaders[0]->passes[0]);
    // Slot 1 is where the "vp" program of the wrapper text is looked up. The wrapper always says
    // "vp", whichever program the block came from.
    ShaderLang::ParserProgram* program = pass.programs[1].get();
    if (!program || program->empty())
        return nullptr;
    // Ownership is moved out because the rest of the parsed tree is destroyed on return.
    return std::move(program->front());
}

int32_t LineAt(const std::string& text, size_t position)
{
    int32_t line = 1;
    for (size_t i = 0; i < position && i < text.size(); ++i)
        line += text[i] == '\n';
    return line;
}
} // namespace

std::string CompileShaderText(const std::string& source, CompiledShader& compiled)
{
    compiled = CompiledShader();
    std::vector<std::vector<uint8_t>> entries;
    ShaderTextCursor cursor(source);
    // Everything in the source before this offset has already been written to the output or
    // replaced. It advances only when a block is replaced, so skipped parts wait for the next
    // append.
    size_t copied = 0;
    while (true)
    {
        if (!cursor.SkipSpace())
            return "unterminated comment";
        if (cursor.AtEnd())
            break;
        // The cursor stands at the start of an item here, so the whole word is compared and a
        // longer name that begins with "SubProgram" is passed over.
        if (!EqualsIgnoringCase(cursor.Word(), "SubProgram"))
        {
            if (!cursor.SkipItem())
                return "unterminated string at line " + std::to_string(LineAt(source, cursor.Position()));
            continue;
        }
        cursor.SkipItem();
        if (!cursor.SkipSpace())
            return "unterminated comment";
        // A named sub-program is for one platform and stays as written.
        if (cursor.Peek() != '{')
            continue;
        // Kept for the error messages too, which name the line of the opening brace and not the
        // place where scanning stopped.
        const size_t blockStart = cursor.Position();
        if (!cursor.SkipBlock())
            return "unclosed SubProgram block at line " + std::to_string(LineAt(source, blockStart));
        const std::string block = source.substr(blockStart, cursor.Position() - blockStart);
        std::unique_ptr<ShaderLang::ParserSubProgram> subProgram = ParseSubProgramBlock(block);
        if (!subProgram)
            return "SubProgram block at line " + std::to_string(LineAt(source, blockStart)) + " does not parse";
        // A block already naming an entry is compiled content: nothing to move.
        if (subProgram->gpuProgramIndex != -1)
            continue;
        subProgram->gpuProgramType = kCompiledShaderProgramType;
        // The stretch from the last replaced block up to this one is copied as it stands,
        // including comments, named sub-programs and blocks that already had an index.
        compiled.text.append(source, copied, blockStart - copied);
        // The index is the entry count before the push below, so the first moved block gets 0, the
        // second 1, and each index matches its entry's place in the blob.
        compiled.text += "{ GpuProgramIndex " + std::to_string(entries.size()) + " }";
        copied = cursor.Position();
        entries.push_back(ShaderLang::EncodeBinarySubProgram(*subProgram));
    }
    compiled.text.append(source, copied, std::string::npos);
    compiled.entryCount = uint32_t(entries.size());
    // With nothing moved, the text equals the source and the program data stays empty with size 0.
    if (entries.empty())
        return "";
    const std::vector<uint8_t> blob = ShaderLang::BuildBinaryProgramBlob(entries);
    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
    // The buffer is made large enough for the worst case first, then cut to the size the
    // compressor reports.
    compiled.compressedPrograms.resize(compressor->GetMaxCompressedSize(uint32_t(blob.size())));
    // Passed by pointer: it goes in as the buffer's capacity and comes back as the number of bytes
    // written.
    uint64_t size = compiled.compressedPrograms.size();
    const bool compressed = compressor->Compress(blob.data(), blob.size(), compiled.compressedPrograms.data(), &size, 0);
    // Released before the result is tested, so the failure path does not leak it.
    DestroyCompressor(compressor, kMemTempAlloc);
    if (!compressed)
        return "the compiled programs could not be compressed";
    compiled.compressedPrograms.resize(size);
    // The size before compression; the compressed length is the vector's own size.
    compiled.programsSize = uint32_t(blob.size());
    return "";
}

namespace
{
// The file's identifiers of the shaders the compiled text's dependency pairs name, in order, each
// once; a pair naming no shader ("") needs none.
std::string FindDependencyIdentifiers(const std::string& compiledText, const ShaderIdentifierInFile& identifierInFile,
                                      std::vector<int64_t>& identifiers)
{
    ShaderErrors errors;
    std::unique_ptr<ShaderLang::ParserShader> parsed =
        ShaderLang::ParseShader(compiledText.data(), compiledText.size(), kGfxRendererOpenGLES3x, errors);
    // A text that does not parse is stored as it is; its load reports the errors.
    if (!parsed || errors.HasErrors())
        return "";
    for (const auto& [dependency, shaderName] : parsed->dependencies)
    {
        if (shaderName.empty())
            continue;
        // Without a lookup function every named dependency counts as missing. The name as written
        // is tried first, and the table of superseded names only when that fails.
        int64_t identifier = identifierInFile ? identifierInFile(shaderName) : -1;
        const char* superseding = LookUpSupersededShaderName(shaderName.c_str());
        if (identifier < 0 && superseding && identifierInFile)
            identifier = identifierInFile(superseding);
        if (identifier < 0)
            return "dependency '" + dependency + "' names '" + shaderName + "', which is not in the shader's file";
        // Two pairs that lead to the same shader, directly or through a superseded name, give one
        // identifier; the first occurrence sets the order.
        if (std::find(identifiers.begin(), identifiers.end(), identifier) == identifiers.end())
            identifiers.push_back(identifier);
    }
    return "";
}
} // namespace

std::string MakeShaderObject(const std::string& assetName, const std::string& source, int64_t localIdentifier,
                             PlayerDataObject& object, const ShaderIdentifierInFile& identifierInFile)
{
    // Shared because the configure callback outlives this call, and copies of the std::function
    // then refer to one compiled result instead of duplicating its buffers.
    auto compiled = std::make_shared<CompiledShader>();
    std::string error = CompileShaderText(source, *compiled);
    std::vector<int64_t> dependencies;
    if (error.empty())
        error = FindDependencyIdentifiers(compiled->text, identifierInFile, dependencies);
    if (!error.empty())
        return "shader '" + assetName + "': " + error;
    // The object is first touched here, after every check, so an error leaves the caller's object
    // as it was.
    object.className = "Shader";
    object.localIdentifier = localIdentifier;
    object.configure = [assetName, compiled](Object& target) {
        Shader& shader = static_cast<Shader&>(target);
        shader.SetName(assetName.c_str());
        shader.SetScriptText(compiled->text, false);
        shader.SetCompiledProgramsForWriting(compiled->compressedPrograms, compiled->programsSize);
    };
    // The list can only be filled once the file's objects can be looked up by identifier, hence a
    // separate callback from configure. It is set only when there is something to link.
    if (!dependencies.empty())
        object.link = [dependencies](Object& target, const PlayerDataObjectOfFile& objectOfFile) {
            std::vector<PPtr<Shader>>& stored = static_cast<Shader&>(target).GetDependencies();
            // An object that is not a Shader becomes a null pointer through the dynamic_cast, yet
            // still takes its place in the list.
            for (int64_t identifier : dependencies)
                stored.push_back(PPtr<Shader>(dynamic_cast<Shader*>(objectOfFile(identifier))));
        };
    return "";
}
