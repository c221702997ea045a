// lumivast-compress: the image compressor's codec and algorithm from the command line, one file
// per process, for benchmarks and for checking a photo by hand.
#include "imaging/compress_to_target.h"

#include <QCoreApplication>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

constexpr const char *kUsage =
    "usage: lumivast-compress IN OUT --long-side L --quality Q\n"
    "                         [--target-bytes N --retry-quality R --bpp B]\n"
    "Writes OUT as a baseline JPEG without metadata, upright, its longer side at most L\n"
    "(0: unchanged). With --target-bytes it compresses as the upload does: a pixel budget from\n"
    "N and B (default 0.75) and one retry at quality R when the file is over N by more than 10%.\n";

bool parseInt(std::string_view text, std::int64_t &out)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

const char *codeOf(imaging::ErrorKind kind)
{
    switch (kind) {
    case imaging::ErrorKind::UnsupportedFormat:
        return "UNSUPPORTED_FORMAT";
    case imaging::ErrorKind::TooLarge:
        return "IMAGE_TOO_LARGE";
    case imaging::ErrorKind::Failed:
        break;
    }
    return "COMPRESS_FAILED";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv); // image format plug-ins are found through it
    imaging::prepareDecoding();
    std::vector<std::string_view> positional;
    std::int64_t longSide = -1, quality = -1, targetBytes = 0, retryQuality = 0;
    double bpp = 0.75;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg(argv[i]);
        const bool hasValue = i + 1 < argc;
        bool ok = true;
        if (arg == "--long-side" && hasValue)
            ok = parseInt(argv[++i], longSide);
        else if (arg == "--quality" && hasValue)
            ok = parseInt(argv[++i], quality);
        else if (arg == "--target-bytes" && hasValue)
            ok = parseInt(argv[++i], targetBytes);
        else if (arg == "--retry-quality" && hasValue)
            ok = parseInt(argv[++i], retryQuality);
        else if (arg == "--bpp" && hasValue)
            ok = std::sscanf(argv[++i], "%lf", &bpp) == 1;
        else if (arg.starts_with("--"))
            ok = false;
        else
            positional.push_back(arg);
        if (!ok) {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (positional.size() != 2 || longSide < 0 || quality < 1 || quality > 100) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string input(positional[0]);
    const std::string output(positional[1]);
    try {
        const auto codec = imaging::createPlatformCodec();
        if (targetBytes > 0) {
            imaging::CompressToTargetOptions options;
            options.inputPath = input;
            options.outputPath = output;
            options.targetBytes = targetBytes;
            options.maxLongSide = longSide;
            options.baselineQuality = quality;
            options.retryQuality = retryQuality;
            options.estimatedBpp = bpp;
            const auto result = imaging::compressToTarget(*codec, options);
            std::printf("%dx%d %lld bytes quality %d%s\n", result.width, result.height,
                        static_cast<long long>(result.bytes), result.quality,
                        result.usedRetry ? " (retry)" : "");
        } else {
            const auto size =
                imaging::compress(*codec, input, output, quality, std::uint32_t(longSide));
            std::printf("%ux%u %lld bytes\n", size.width, size.height,
                        static_cast<long long>(imaging::fileSize(output)));
        }
    } catch (const imaging::CodecError &error) {
        std::fprintf(stderr, "lumivast-compress: %s: %s\n", codeOf(error.kind()), error.what());
        return 1;
    } catch (const std::exception &error) {
        std::fprintf(stderr, "lumivast-compress: COMPRESS_FAILED: %s\n", error.what());
        return 1;
    }
    return 0;
}
