// The engine side of KolviEngine.Texture, Texture2D and RenderTexture (Runtime/Textures), and the
// texture of a download. Pixel access, encoding, Apply and ReadPixels refuse a texture that is
// not readable.
#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/ImageLoading.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/GfxDevice/TextureFormat.h"

namespace {

// Cleared for the rest of the process once a script gets a downloaded texture that failed the
// cross-domain check, so that such pixels cannot be read back from the screen.
bool g_ScreenReadable = true;

// Scripts see this number in place of -1, so Texture2D.format reports a real enumerator even for a
// texture that was never given a format.
constexpr int32_t kReportedFormatWhenUnset = kTexFormatARGB32;

// Resolves the script object before testing the flag, so a null one raises first and the message
// can rely on having a texture name. The raise leaves the function, which lets callers chain
// straight onto the returned reference, as SetPixel and Apply do.
Texture2D& ReadableTexture(KolviEngine::Texture2D* twin)
{
    Texture2D& texture = RequireEngineObject<Texture2D>(twin);
    if (!texture.IsReadable())
        RaiseEngineException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                             "can make the texture readable in the Texture Import Settings.",
                             texture.GetName());
    return texture;
}

KolviEngine::Texture2D* ToScriptTexture(Texture2D* texture)
{
    return static_cast<KolviEngine::Texture2D*>(ToScriptObject(texture));
}

// An inclusive range on the raw format number: 10, 11 and 12 pass, 9 and 13 do not.
bool IsDXTFormat(int32_t format)
{
    return format >= 10 && format <= 12;
}

} // namespace

int32_t ICALL_Texture_Internal_GetWidth(KolviEngine::Texture* texture)
{
    return RequireEngineObject<Texture>(texture).GetDataWidth();
}

int32_t ICALL_Texture_Internal_GetHeight(KolviEngine::Texture* texture)
{
    return RequireEngineObject<Texture>(texture).GetDataHeight();
}

// Asks for a RenderTexture and reads its own width, while the Texture call above takes any texture
// and goes through GetDataWidth.
int32_t ICALL_RenderTexture_Internal_GetWidth(KolviEngine::RenderTexture* texture)
{
    return RequireEngineObject<RenderTexture>(texture).GetWidth();
}

int32_t ICALL_RenderTexture_Internal_GetHeight(KolviEngine::RenderTexture* texture)
{
    return RequireEngineObject<RenderTexture>(texture).GetHeight();
}

void ICALL_Texture2D_Internal_Create(KolviEngine::Texture2D* twin, int32_t width, int32_t height,
                                     KolviEngine::TextureFormat format, bool mipmap, bool linear,
                                     sr::IntPtr nativeTexture)
{
    // Checked first, so that a missing script object leaves no texture nobody holds.
    RequireNonNull(twin);
    Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
    texture->Reset();
    // The mipmap flag becomes a mask and the native pointer travels as an integer until here. A
    // refusal, such as for a width of 16385, comes back as false and not as an exception.
    if (!texture->InitTexture(width, height, int32_t(format), mipmap ? Texture2D::kMipmapMask : 0u, 1, -1,
                              reinterpret_cast<void*>(intptr_t(nativeTexture))))
    {
        // Must come before the raise, which leaves the function: nothing is bound yet, so no
        // script object could ever release this texture.
        Object::DestroySingle(texture);
        RaiseEngineException("%s", "Failed to create texture because of invalid parameters.");
    }
    // A linear texture keeps the colour space it already has. The choice is made before
    // AwakeFromLoad, so the texture wakes with its final setting.
    if (!linear)
        texture->SetStoredColorSpace(Texture::kTexColorSpaceSRGB);
    // Bound only once InitTexture has succeeded, so a refused creation leaves the script object
    // without an engine object. The inner static_cast reaches the sr::Object base before the
    // pointer is reinterpreted.
    BindScriptingObject(reinterpret_cast<ScriptingObjectPtr>(static_cast<sr::Object*>(twin)), *texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
}

KolviEngine::TextureFormat ICALL_Texture2D_get_format(KolviEngine::Texture2D* self)
{
    const Texture2D& texture = RequireEngineObject<Texture2D>(self);
    // The format of the pixel data wins when there is any. Without data the texture's own format
    // is used, and -1 from either source is replaced by kReportedFormatWhenUnset.
    const SharedTextureData* data = texture.GetTextureData();
    const int32_t format = data ? data->GetFormat() : texture.GetTextureFormat();
    return KolviEngine::TextureFormat(format == -1 ? kReportedFormatWhenUnset : format);
}

KolviEngine::Texture2D* ICALL_Texture2D_get_whiteTexture()
{
    return ToScriptTexture(GetWhiteTexture());
}

void ICALL_Texture2D_INTERNAL_CALL_SetPixel(KolviEngine::Texture2D* self, int32_t x, int32_t y,
                                            KolviEngine::Color* color)
{
    ReadableTexture(self).SetPixel(0, x, y, ColorRGBAf(color->r, color->g, color->b, color->a));
}

void ICALL_Texture2D_INTERNAL_CALL_GetPixelBilinear(KolviEngine::Texture2D* self, float u, float v,
                                                    KolviEngine::Color* out)
{
    // Sampled into a local first, so a texture that is not readable raises with *out untouched.
    const ColorRGBAf color = ReadableTexture(self).GetPixelBilinear(0, u, v);
    *out = KolviEngine::Color(color.r, color.g, color.b, color.a);
}

void ICALL_Texture2D_SetPixels(KolviEngine::Texture2D* self, int32_t x, int32_t y, int32_t blockWidth,
                               int32_t blockHeight, sr::Array<KolviEngine::Color>* colors, int32_t mipLevel)
{
    // SetPixels below hands over the script array's memory reinterpreted and not converted, which
    // holds only while both colour types have the same size.
    static_assert(sizeof(KolviEngine::Color) == sizeof(ColorRGBAf), "script colours are the engine's four floats");
    Texture2D& texture = ReadableTexture(self);
    // A null array counts as 0 elements, and a length above INT32_MAX is capped there, since a
    // plain cast could turn it negative.
    const int32_t count = colors ? int32_t(std::min<uintptr_t>(colors->Length(), INT32_MAX)) : 0;
    // Element 0 is addressed only when it exists: a null or empty array gives a null pointer with
    // a count of 0.
    const ColorRGBAf* elements = count > 0 ? reinterpret_cast<const ColorRGBAf*>(&(*colors)[0]) : nullptr;
    texture.SetPixels(x, y, blockWidth, blockHeight, count, elements, mipLevel, 0);
}

bool ICALL_Texture2D_LoadImage(KolviEngine::Texture2D* self, sr::Array<uint8_t>* bytes, bool markNonReadable)
{
    // Readability is not asked for here, unlike in the pixel calls: the load replaces the pixels
    // and does not need the old ones.
    Texture2D& texture = RequireEngineObject<Texture2D>(self);
    // Null and empty arrays both reach LoadImage as a null pointer with length 0. The format test
    // in that call looks at the texture as it was before the load.
    const size_t length = bytes ? bytes->Length() : 0;
    // The new pixels are applied, so the texture draws them and not what it held before.
    return LoadImage(texture, length ? &(*bytes)[0] : nullptr, length, IsDXTFormat(texture.GetTextureFormat()),
                     markNonReadable);
}

void ICALL_Texture2D_Apply(KolviEngine::Texture2D* self, bool updateMipmaps, bool makeNoLongerReadable)
{
    // The flag is tested before Apply runs, so a refused call leaves the pixel memory in place
    // even when makeNoLongerReadable is set.
    ReadableTexture(self).Apply(updateMipmaps, makeNoLongerReadable);
}

void ICALL_Texture2D_INTERNAL_CALL_ReadPixels(KolviEngine::Texture2D* self, KolviEngine::Rect* source,
                                              int32_t destinationX, int32_t destinationY, bool recalculateMipmaps)
{
    // The checks run in a fixed order: the texture, then the screen flag, then the device. An
    // unreadable texture therefore gives its own message even after screen reads have ended.
    Texture2D& texture = ReadableTexture(self);
    if (!g_ScreenReadable)
        RaiseSecurityException("%s", "Reading from the screen is not allowed when you have used a downloaded texture "
                                     "without proper crossdomain.xml authorization");
    // Without a device the call logs and returns with the texture unchanged; no exception reaches
    // the script.
    if (!IsGfxDevice())
    {
        KV_LOG_ERROR_OBJECT("Unable to retrieve image reference", texture.GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    // The casts cut the rectangle's floats towards zero: an x of 10.9 reads from column 10, a
    // width of 2.9 reads 2 pixels.
    texture.ReadPixels(device, 0, int32_t(source->x), int32_t(source->y), int32_t(source->width),
                       int32_t(source->height), destinationX, destinationY, device.GetInvertProjectionMatrix(),
                       recalculateMipmaps);
}

sr::Array<uint8_t>* ICALL_Texture2D_EncodeToPNG(KolviEngine::Texture2D* self)
{
    std::vector<uint8_t> bytes;
    // The encoder fills the local vector, which is then copied into a script array. A failed
    // encode gives the script null, not an empty array.
    return ReadableTexture(self).EncodeToPNG(bytes) ? ToScriptBytes(bytes) : nullptr;
}

sr::Array<uint8_t>* ICALL_Texture2D_EncodeToJPG(KolviEngine::Texture2D* self, int32_t quality)
{
    std::vector<uint8_t> bytes;
    // Quality is brought into 0 to 100 before the encoder sees it: -5 becomes 0 and 500 becomes
    // 100.
    return ReadableTexture(self).EncodeToJPG(bytes, std::clamp(quality, 0, 100)) ? ToScriptBytes(bytes) : nullptr;
}

KolviEngine::Texture2D* ICALL_WWW_GetTexture(KolviEngine::WWW* self, bool markNonReadable)
{
    ::WWW& download = RequireDownload(self);
    if (download.GetType() == kWWWTypeCached)
    {
        KV_LOG_ERROR("WWWCached data can only be accessed using the assetBundle property!");
        return nullptr;
    }
    // Made and awakened before the bytes are looked at, so a download that is empty or refused
    // still returns a texture. Each call makes another one; nothing is kept between calls.
    Texture2D* texture = CreateObject<Texture2D>(kMemBaseObject);
    texture->Reset();
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    bool hasData = download.HasDownloadedData();
    int32_t width = 0;
    int32_t height = 0;
    // A downloaded header may declare any size: beyond the project's limit nothing is decoded.
    if (hasData && ReadImageHeaderSize(download.GetData(), download.GetSize(), width, height) &&
        (width > GetDownloadedPictureSideLimit() || height > GetDownloadedPictureSideLimit()))
    {
        KV_LOG_ERROR(FormatString("The downloaded picture of %d x %d pixels is larger than %d a side", width, height,
                                  GetDownloadedPictureSideLimit()));
        // LoadImage now gets a null pointer and length 0, as for an empty download. The
        // cross-domain step below is passed over too, since none of the downloaded pixels reached
        // the texture.
        hasData = false;
    }
    // Applied like the script's LoadImage, so the downloaded picture is what the texture draws.
    LoadImage(*texture, hasData ? download.GetData() : nullptr, hasData ? download.GetSize() : 0, false,
              markNonReadable);
    // Any policy value but 1 counts as failed. This runs after the load, so the texture ends
    // unreadable even when markNonReadable was false, and the flag it clears stops ReadPixels for
    // all textures, not just this one.
    if (hasData && download.GetCrossDomainPolicy() != 1)
    {
        texture->SetIsReadable(false);
        g_ScreenReadable = false;
    }
    return ToScriptTexture(texture);
}
