// The compressor's codec on Windows: the Windows Imaging Component. Win32 and the standard
// library only; the algorithm above it (imaging/compress_to_target) is shared with the portable
// codec.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <objbase.h>
#include <oleauto.h>
#include <wincodec.h>

#include "imaging/compress_to_target.h"
#include "imaging/image_codec.h"
#include "imaging/jpeg_metadata.h"

#include <cstring>
#include <string>
#include <vector>

namespace imaging {

namespace {

// WIC's "no decoder for this content" (WINCODEC_ERR_COMPONENTNOTFOUND).
constexpr HRESULT kComponentNotFound = HRESULT(0x88982F50L);
// High-quality cubic interpolation (Windows 10); older headers do not name it.
constexpr auto kHighQualityCubic = static_cast<WICBitmapInterpolationMode>(4);

[[noreturn]] void fail(const char *text)
{
    throw CodecError(ErrorKind::Failed, text);
}

void check(HRESULT hr, const char *text)
{
    if (FAILED(hr))
        fail(text);
}

// Owns one COM reference; released when the call that made it ends.
template<typename T>
class Com
{
public:
    Com() = default;
    ~Com() { reset(); }
    Com(const Com &) = delete;
    Com &operator=(const Com &) = delete;
    Com(Com &&other) noexcept
        : m_ptr(other.m_ptr)
    {
        other.m_ptr = nullptr;
    }
    Com &operator=(Com &&other) noexcept
    {
        if (this != &other) {
            reset();
            m_ptr = other.m_ptr;
            other.m_ptr = nullptr;
        }
        return *this;
    }
    void reset()
    {
        if (m_ptr)
            m_ptr->Release();
        m_ptr = nullptr;
    }
    T **put()
    {
        reset();
        return &m_ptr;
    }
    T *get() const { return m_ptr; }
    T *operator->() const { return m_ptr; }
    explicit operator bool() const { return m_ptr != nullptr; }

private:
    T *m_ptr = nullptr;
};

std::wstring widen(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(std::size_t(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), int(utf8.size()), wide.data(), length);
    return wide;
}

// The whole file, read once: WIC decodes from this copy, and a JPEG's end marker is checked on
// it without a second read. Shared reads and deletes: a photo app holding the file open does
// not stop us, and we do not stop it.
std::vector<BYTE> readWholeFile(const std::wstring &path)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        fail("DECODE_FAILED");
    std::vector<BYTE> bytes;
    LARGE_INTEGER size{};
    bool ok = ::GetFileSizeEx(file, &size) && size.QuadPart > 0 && size.QuadPart < MAXDWORD;
    if (ok) {
        bytes.resize(std::size_t(size.QuadPart));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            DWORD read = 0;
            ok =
                ::ReadFile(file, bytes.data() + done, DWORD(bytes.size() - done), &read, nullptr) &&
                read > 0;
            done += read;
        }
    }
    ::CloseHandle(file);
    if (!ok)
        fail("DECODE_FAILED"); // empty, vanished, locked or unreadable mid-way
    return bytes;
}

int orientationValue(const PROPVARIANT &value)
{
    switch (value.vt) {
    case VT_UI2:
        return int(value.uiVal);
    case VT_I2:
        return int(value.iVal);
    case VT_UI4:
        return value.ulVal <= 8 ? int(value.ulVal) : 0;
    case VT_I4:
        return int(value.lVal);
    default:
        return 0;
    }
}

// The first orientation in 1..8 among the places cameras and editors put it; 1 when none.
int readOrientation(IWICBitmapFrameDecode *frame)
{
    Com<IWICMetadataQueryReader> reader;
    if (FAILED(frame->GetMetadataQueryReader(reader.put())) || !reader)
        return 1;
    static const wchar_t *const kNames[] = {L"/app1/ifd/{ushort=274}", L"/ifd/{ushort=274}",
                                            L"/xmp/tiff:Orientation", L"System.Photo.Orientation"};
    for (const wchar_t *name : kNames) {
        PROPVARIANT value;
        ::PropVariantInit(&value);
        const HRESULT hr = reader->GetMetadataByName(name, &value);
        const int orientation = SUCCEEDED(hr) ? orientationValue(value) : 0;
        ::PropVariantClear(&value);
        if (orientation >= 1 && orientation <= 8)
            return orientation;
    }
    return 1;
}

WICBitmapTransformOptions transformFor(int orientation)
{
    switch (orientation) {
    case 2:
        return WICBitmapTransformFlipHorizontal;
    case 3:
        return WICBitmapTransformRotate180;
    case 4:
        return WICBitmapTransformFlipVertical;
    case 5:
        return WICBitmapTransformOptions(WICBitmapTransformRotate90 |
                                         WICBitmapTransformFlipHorizontal);
    case 6:
        return WICBitmapTransformRotate90;
    case 7:
        return WICBitmapTransformOptions(WICBitmapTransformRotate270 |
                                         WICBitmapTransformFlipHorizontal);
    case 8:
        return WICBitmapTransformRotate270;
    default:
        return WICBitmapTransformRotate0;
    }
}

class WicImage final : public EncodableImage
{
public:
    WicImage(IWICImagingFactory *factory, Com<IWICBitmap> bitmap, PixelSize size)
        : m_factory(factory)
        , m_bitmap(std::move(bitmap))
        , m_size(size)
    {}

    PixelSize size() const override { return m_size; }

    void encodeJpeg(const std::string &path, int quality) override
    {
        const std::wstring target = widen(path);
        Com<IWICStream> stream;
        check(m_factory->CreateStream(stream.put()), "Failed to create output stream");
        check(stream->InitializeFromFilename(target.c_str(), GENERIC_WRITE),
              "Failed to open output file");
        Com<IWICBitmapEncoder> encoder;
        check(m_factory->CreateEncoder(GUID_ContainerFormatJpeg, nullptr, encoder.put()),
              "Failed to create JPEG encoder");
        check(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache),
              "Failed to initialize encoder");
        Com<IWICBitmapFrameEncode> frame;
        Com<IPropertyBag2> options;
        check(encoder->CreateNewFrame(frame.put(), options.put()), "Failed to create encode frame");
        wchar_t qualityName[] = L"ImageQuality";
        PROPBAG2 option{};
        option.pstrName = qualityName;
        VARIANT value;
        ::VariantInit(&value);
        value.vt = VT_R4;
        value.fltVal = float(quality) / 100.0f;
        check(options->Write(1, &option, &value), "Failed to initialize frame encoder");
        check(frame->Initialize(options.get()), "Failed to initialize frame encoder");
        check(frame->SetSize(m_size.width, m_size.height), "Failed to set output size");
        WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
        check(frame->SetPixelFormat(&format), "Failed to set pixel format");
        if (!::IsEqualGUID(format, GUID_WICPixelFormat24bppBGR))
            fail("Failed to set pixel format");
        check(frame->WriteSource(m_bitmap.get(), nullptr), "Failed to write image data");
        check(frame->Commit(), "Failed to commit frame");
        check(encoder->Commit(), "Failed to commit encoder");
    }

private:
    IWICImagingFactory *m_factory; // owned by the codec, which outlives its images
    Com<IWICBitmap> m_bitmap;
    PixelSize m_size;
};

class WicSource final : public ImageSource
{
public:
    WicSource(IWICImagingFactory *factory, const std::string &path)
        : m_factory(factory)
        , m_bytes(readWholeFile(widen(path)))
    {
        check(m_factory->CreateStream(m_stream.put()), "DECODE_FAILED");
        check(m_stream->InitializeFromMemory(m_bytes.data(), DWORD(m_bytes.size())),
              "DECODE_FAILED");
        const HRESULT hr = m_factory->CreateDecoderFromStream(
            m_stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, m_decoder.put());
        if (hr == kComponentNotFound)
            throw CodecError(ErrorKind::UnsupportedFormat, "HEIC_NOT_SUPPORTED");
        check(hr, "DECODE_FAILED");
        check(m_decoder->GetFrame(0, m_frame.put()), "Failed to read frame");
        check(m_frame->GetSize(&m_size.width, &m_size.height), "Failed to read frame");
    }

    PixelSize storedSize() const override { return m_size; }

    std::unique_ptr<EncodableImage> decodeOrientScale(std::uint32_t longSide) override
    {
        // WIC's JPEG decoder pads a file cut short with grey and reports success; a missing
        // end marker is what gives the cut away.
        if (looksLikeJpeg(m_bytes.data(), m_bytes.size()) &&
            !jpegHasEndOfImage(m_bytes.data(), m_bytes.size()))
            fail("Failed to read image frame");

        IWICBitmapSource *source = m_frame.get();
        const PixelSize scaled = scaledSize(m_size, longSide);
        Com<IWICBitmapScaler> scaler;
        if (!(scaled == m_size)) {
            check(m_factory->CreateBitmapScaler(scaler.put()), "Failed to create scaler");
            check(scaler->Initialize(source, scaled.width, scaled.height, kHighQualityCubic),
                  "Failed to initialize scaler");
            source = scaler.get();
        }
        Com<IWICFormatConverter> converter;
        check(m_factory->CreateFormatConverter(converter.put()),
              "Failed to create format converter");
        check(converter->Initialize(source, GUID_WICPixelFormat24bppBGR, WICBitmapDitherTypeNone,
                                    nullptr, 0.0, WICBitmapPaletteTypeCustom),
              "Failed to initialize format converter");

        // The decode happens here, once; a retry encodes these pixels again.
        Com<IWICBitmap> pixels;
        check(
            m_factory->CreateBitmapFromSource(converter.get(), WICBitmapCacheOnLoad, pixels.put()),
            "Failed to cache pre-rotation bitmap");
        const int orientation = readOrientation(m_frame.get());
        if (orientation == 1)
            return std::make_unique<WicImage>(m_factory, std::move(pixels), scaled);

        Com<IWICBitmapFlipRotator> rotator;
        check(m_factory->CreateBitmapFlipRotator(rotator.put()), "Failed to create flip rotator");
        check(rotator->Initialize(pixels.get(), transformFor(orientation)),
              "Failed to initialize flip rotator");
        Com<IWICBitmap> upright;
        check(m_factory->CreateBitmapFromSource(rotator.get(), WICBitmapCacheOnLoad, upright.put()),
              "Failed to initialize flip rotator");
        const PixelSize size = orientation >= 5 ? PixelSize{scaled.height, scaled.width} : scaled;
        return std::make_unique<WicImage>(m_factory, std::move(upright), size);
    }

private:
    IWICImagingFactory *m_factory;
    std::vector<BYTE> m_bytes; // the stream reads from it: declared before the stream
    Com<IWICStream> m_stream;
    Com<IWICBitmapDecoder> m_decoder;
    Com<IWICBitmapFrameDecode> m_frame;
    PixelSize m_size;
};

// One per call, on the worker that runs it: the worker joins the multithreaded apartment for
// the call's length and leaves it with every COM object released.
class WicCodec final : public ImageCodec
{
public:
    WicCodec()
    {
        const HRESULT hr = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
        m_uninitialize = SUCCEEDED(hr); // RPC_E_CHANGED_MODE: already an apartment, keep it
        HRESULT created =
            ::CoCreateInstance(CLSID_WICImagingFactory2, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IWICImagingFactory, reinterpret_cast<void **>(m_factory.put()));
        if (FAILED(created)) // before Windows 8 only the first factory exists
            created = ::CoCreateInstance(CLSID_WICImagingFactory1, nullptr, CLSCTX_INPROC_SERVER,
                                         IID_IWICImagingFactory,
                                         reinterpret_cast<void **>(m_factory.put()));
        if (FAILED(created)) {
            release();
            fail("Failed to create WIC factory");
        }
    }
    ~WicCodec() override { release(); }
    WicCodec(const WicCodec &) = delete;
    WicCodec &operator=(const WicCodec &) = delete;

    std::unique_ptr<ImageSource> open(const std::string &path) override
    {
        return std::make_unique<WicSource>(m_factory.get(), path);
    }

private:
    void release()
    {
        m_factory.reset();
        if (m_uninitialize)
            ::CoUninitialize();
        m_uninitialize = false;
    }

    Com<IWICImagingFactory> m_factory;
    bool m_uninitialize = false;
};

} // namespace

std::unique_ptr<ImageCodec> createPlatformCodec()
{
    return std::make_unique<WicCodec>();
}

void prepareDecoding()
{
    // WIC has no process-wide limit to raise.
}

} // namespace imaging
