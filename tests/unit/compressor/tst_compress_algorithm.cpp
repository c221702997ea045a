// The compression algorithm above the codec: size arithmetic, quality clamping and the single
// retry, driven through a codec whose encoder writes files of chosen sizes.
#include "imaging/compress_to_target.h"
#include "imaging/jpeg_metadata.h"
#include "platform/portable/image_planes.h"

#include "compressor_fixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <turbojpeg.h>

#include <map>

using namespace imaging;

namespace {

// Writes a file whose size the test chose for each quality, and records what it was asked.
class SizedCodec final : public ImageCodec
{
public:
    PixelSize stored{6000, 4000};
    std::map<int, qint64> bytesForQuality;
    std::vector<int> encodedQualities;
    std::uint32_t decodedLongSide = 0;

    std::unique_ptr<ImageSource> open(const std::string &) override
    {
        return std::make_unique<Source>(*this);
    }

private:
    class Image final : public EncodableImage
    {
    public:
        Image(SizedCodec &codec, PixelSize size)
            : m_codec(codec)
            , m_size(size)
        {}
        PixelSize size() const override { return m_size; }
        void encodeJpeg(const std::string &path, int quality) override
        {
            m_codec.encodedQualities.push_back(quality);
            QFile file(QString::fromStdString(path));
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            QVERIFY(file.resize(m_codec.bytesForQuality.at(quality)));
        }

    private:
        SizedCodec &m_codec;
        PixelSize m_size;
    };
    class Source final : public ImageSource
    {
    public:
        explicit Source(SizedCodec &codec)
            : m_codec(codec)
        {}
        PixelSize storedSize() const override { return m_codec.stored; }
        std::unique_ptr<EncodableImage> decodeOrientScale(std::uint32_t longSide) override
        {
            m_codec.decodedLongSide = longSide;
            return std::make_unique<Image>(m_codec, scaledSize(m_codec.stored, longSide));
        }

    private:
        SizedCodec &m_codec;
    };
};

Plane planeOf(int width, int height, std::initializer_list<int> values)
{
    Plane plane(width, height);
    std::copy(values.begin(), values.end(), plane.data.begin());
    return plane;
}

QList<int> valuesOf(const Plane &plane)
{
    QList<int> values;
    for (int y = 0; y < plane.height; ++y)
        for (int x = 0; x < plane.width; ++x)
            values.append(plane.row(y)[x]);
    return values;
}

} // namespace

class TestCompressAlgorithm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void targetSize_data()
    {
        QTest::addColumn<quint32>("width");
        QTest::addColumn<quint32>("height");
        QTest::addColumn<qint64>("targetBytes");
        QTest::addColumn<double>("bpp");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<quint32>("longSide");
        QTest::addColumn<quint32>("outWidth");
        QTest::addColumn<quint32>("outHeight");
        QTest::newRow("budget only")
            << 6000u << 4000u << 1000000ll << 0.75 << 0ll << 4000u << 4000u << 2667u;
        QTest::newRow("cap below budget")
            << 6000u << 4000u << 1000000ll << 0.75 << 2048ll << 2048u << 2048u << 1365u;
        QTest::newRow("budget above area")
            << 800u << 600u << 100000000ll << 0.75 << 0ll << 800u << 800u << 600u;
        QTest::newRow("portrait budget")
            << 3000u << 4000u << 1000000ll << 0.75 << 0ll << 3771u << 2828u << 3771u;
        QTest::newRow("no target, cap only")
            << 4000u << 3000u << 0ll << 0.75 << 2160ll << 2160u << 2160u << 1620u;
        QTest::newRow("no usable bpp")
            << 4000u << 3000u << 1000ll << 0.0 << 0ll << 4000u << 4000u << 3000u;
        QTest::newRow("tiny budget keeps one pixel")
            << 5000u << 10u << 1ll << 1e6 << 0ll << 1u << 1u << 1u;
        QTest::newRow("low profile, 24 MP")
            << 6000u << 4000u << 1048576ll << 0.77 << 2160ll << 2160u << 2160u << 1440u;
        QTest::newRow("thumbnail profile")
            << 6000u << 4000u << 61440ll << 0.66 << 512ll << 512u << 512u << 341u;
    }
    void targetSize()
    {
        QFETCH(quint32, width);
        QFETCH(quint32, height);
        QFETCH(qint64, targetBytes);
        QFETCH(double, bpp);
        QFETCH(qint64, cap);
        QFETCH(quint32, longSide);
        QFETCH(quint32, outWidth);
        QFETCH(quint32, outHeight);
        CompressToTargetOptions options;
        options.targetBytes = targetBytes;
        options.estimatedBpp = bpp;
        options.maxLongSide = cap;
        const PixelSize source{width, height};
        QCOMPARE(targetLongSide(options, source), longSide);
        QCOMPARE(scaledSize(source, longSide), (PixelSize{outWidth, outHeight}));
    }

    void budgetArithmeticSaturates()
    {
        QCOMPARE(budgetLongSide(std::numeric_limits<qint64>::max(), 1e-9, {10, 10}),
                 std::optional<std::uint32_t>(std::numeric_limits<std::int32_t>::max()));
        QCOMPARE(budgetLongSide(-5, 0.75, {10, 10}), std::nullopt);
        QCOMPARE(budgetLongSide(1000, -1.0, {10, 10}), std::nullopt);
    }

    void scaledSizeRoundsHalvesAwayFromZero()
    {
        // 5 × 3 to long side 2: 3 × 0.4 = 1.2 → 1; 3 to long side 5 of 6: 2.5 → 3.
        QCOMPARE(scaledSize({5, 3}, 2), (PixelSize{2, 1}));
        QCOMPARE(scaledSize({6, 3}, 5), (PixelSize{5, 3}));
        QCOMPARE(scaledSize({6, 3}, 0), (PixelSize{6, 3}));
        QCOMPARE(scaledSize({6, 3}, 9), (PixelSize{6, 3}));
    }

    void retryBoundary_data()
    {
        QTest::addColumn<qint64>("firstBytes");
        QTest::addColumn<bool>("retried");
        QTest::newRow("exactly 1.1 × the target is kept") << 1100000ll << false;
        QTest::newRow("one byte more is retried") << 1100001ll << true;
        QTest::newRow("under the target") << 900000ll << false;
    }
    void retryBoundary()
    {
        QFETCH(qint64, firstBytes);
        QFETCH(bool, retried);
        QTemporaryDir dir;
        SizedCodec codec;
        codec.bytesForQuality = {{90, firstBytes}, {70, 1500000}};
        CompressToTargetOptions options;
        options.inputPath = "in.jpg";
        options.outputPath = dir.filePath(QStringLiteral("out.jpg")).toStdString();
        options.targetBytes = 1000000;
        options.baselineQuality = 90;
        options.retryQuality = 70;
        const CompressToTargetResult result = compressToTarget(codec, options);
        QCOMPARE(result.usedRetry, retried);
        // Still over the target after the retry: reported as it is, never a second retry.
        QCOMPARE(result.bytes, retried ? 1500000ll : firstBytes);
        QCOMPARE(result.quality, retried ? 70 : 90);
        QCOMPARE(codec.encodedQualities.size(), retried ? 2u : 1u);
        QCOMPARE(result.outputPath, options.outputPath);
        QCOMPARE(result.width, 4000); // budget long side of 6000 × 4000 at 1 MB and 0.75 bpp
        QCOMPARE(result.height, 2667);
    }

    void qualitiesAreClampedButReportedAsGiven()
    {
        QTemporaryDir dir;
        SizedCodec codec;
        codec.bytesForQuality = {{100, 5000}, {1, 10}};
        CompressToTargetOptions options;
        options.inputPath = "in.jpg";
        options.outputPath = dir.filePath(QStringLiteral("out.jpg")).toStdString();
        options.targetBytes = 1000;
        options.baselineQuality = 150;
        options.retryQuality = 0;
        const CompressToTargetResult result = compressToTarget(codec, options);
        QCOMPARE(codec.encodedQualities, (std::vector<int>{100, 1}));
        QCOMPARE(result.quality, 0);
        QVERIFY(result.usedRetry);
        QCOMPARE(result.bytes, 10);
    }

    void sourcesAboveTheCapFailBeforeDecoding_data()
    {
        QTest::addColumn<quint32>("width");
        QTest::addColumn<quint32>("height");
        QTest::addColumn<bool>("refused");
        QTest::newRow("16384 wide") << 16384u << 10u << false;
        QTest::newRow("16385 wide") << 16385u << 10u << true;
        QTest::newRow("16385 tall") << 10u << 16385u << true;
    }
    void sourcesAboveTheCapFailBeforeDecoding()
    {
        QFETCH(quint32, width);
        QFETCH(quint32, height);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        SizedCodec codec;
        codec.stored = {width, height};
        codec.bytesForQuality = {{80, 100}};
        CompressToTargetOptions options;
        options.inputPath = "in.png";
        options.outputPath = dir.filePath(QStringLiteral("out.jpg")).toStdString();
        options.baselineQuality = 80;
        try {
            (void)compressToTarget(codec, options);
            QVERIFY(!refused);
        } catch (const CodecError &error) {
            QVERIFY(refused);
            QCOMPARE(error.kind(), ErrorKind::TooLarge);
            QCOMPARE(QString::fromUtf8(error.what()),
                     QStringLiteral("Image dimensions exceed 16384x16384"));
            QCOMPARE(codec.decodedLongSide, 0u); // nothing was decoded
        }
        // The simple variant refuses too, with its own text.
        try {
            (void)compress(codec, "in.png", options.outputPath, 80, 0);
            QVERIFY(!refused);
        } catch (const CodecError &error) {
            QVERIFY(refused);
            QCOMPARE(error.kind(), ErrorKind::Failed);
            QCOMPARE(QString::fromUtf8(error.what()), QStringLiteral("IMAGE_TOO_LARGE"));
        }
    }

    void zeroSizedSourceIsRefused()
    {
        SizedCodec codec;
        codec.stored = {0, 10};
        CompressToTargetOptions options;
        options.baselineQuality = 80;
        QVERIFY_THROWS_EXCEPTION(CodecError, (void)compressToTarget(codec, options));
    }

    void planesTakeEveryOrientation_data()
    {
        // A 3 × 2 plane   1 2 3
        //                 4 5 6   seen upright after each EXIF orientation.
        QTest::addColumn<int>("orientation");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<int>>("upright");
        QTest::newRow("1") << 1 << 3 << QList<int>{1, 2, 3, 4, 5, 6};
        QTest::newRow("2 mirrored") << 2 << 3 << QList<int>{3, 2, 1, 6, 5, 4};
        QTest::newRow("3 upside down") << 3 << 3 << QList<int>{6, 5, 4, 3, 2, 1};
        QTest::newRow("4 flipped") << 4 << 3 << QList<int>{4, 5, 6, 1, 2, 3};
        QTest::newRow("5 transposed") << 5 << 2 << QList<int>{1, 4, 2, 5, 3, 6};
        QTest::newRow("6 turned right") << 6 << 2 << QList<int>{4, 1, 5, 2, 6, 3};
        QTest::newRow("7 transversed") << 7 << 2 << QList<int>{6, 3, 5, 2, 4, 1};
        QTest::newRow("8 turned left") << 8 << 2 << QList<int>{3, 6, 2, 5, 1, 4};
    }
    void planesTakeEveryOrientation()
    {
        QFETCH(int, orientation);
        QFETCH(int, width);
        QFETCH(QList<int>, upright);
        const Plane out = orientPlane(planeOf(3, 2, {1, 2, 3, 4, 5, 6}), orientation);
        QCOMPARE(out.width, width);
        QCOMPARE(valuesOf(out), upright);
    }

    void resamplingKeepsFlatAreasAndEdges()
    {
        Plane flat(301, 203);
        std::fill(flat.data.begin(), flat.data.end(), 77);
        const Plane smaller = resamplePlane(flat, 97, 61, 301.0 / 97, 203.0 / 61);
        QCOMPARE(smaller.width, 97);
        QCOMPARE(smaller.height, 61);
        QVERIFY(std::all_of(smaller.data.begin(), smaller.data.end(),
                            [](std::uint8_t v) { return v == 77; }));
        // A hard vertical edge stays where it was, between the same neighbours.
        Plane edge(200, 4);
        for (int y = 0; y < 4; ++y)
            std::fill(edge.row(y) + 100, edge.row(y) + 200, 255);
        const Plane half = resamplePlane(edge, 100, 4, 2.0, 1.0);
        QCOMPARE(half.row(0)[10], 0);
        QCOMPARE(half.row(0)[90], 255);
        QVERIFY(half.row(0)[49] < 40 && half.row(0)[50] > 215);
    }

    void paddingRepeatsTheLastColumnAndRow()
    {
        const Plane padded = padPlane(planeOf(3, 2, {1, 2, 3, 4, 5, 6}), 4, 3);
        QCOMPARE(valuesOf(padded), (QList<int>{1, 2, 3, 3, 4, 5, 6, 6, 4, 5, 6, 6}));
    }

    void orientationFromMetadata_data()
    {
        const QByteArray base = fixtures::jpeg(fixtures::quadrants(16, 16), TJSAMP_420);
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<int>("orientation");
        QTest::newRow("none") << base << 1;
        QTest::newRow("EXIF big-endian short") << fixtures::withExifOrientation(base, 6) << 6;
        QTest::newRow("EXIF little-endian short")
            << fixtures::withExifOrientation(base, 8, true) << 8;
        QTest::newRow("EXIF long") << fixtures::withExifOrientation(base, 3, false, true) << 3;
        QTest::newRow("EXIF out of range, XMP attribute")
            << fixtures::withXmp(fixtures::withExifOrientation(base, 9),
                                 "<rdf:Description tiff:Orientation=\"5\"/>")
            << 5;
        QTest::newRow("XMP element")
            << fixtures::withXmp(base, "<tiff:Orientation>7</tiff:Orientation>") << 7;
        QTest::newRow("EXIF wins over XMP")
            << fixtures::withXmp(fixtures::withExifOrientation(base, 2),
                                 "<tiff:Orientation>7</tiff:Orientation>")
            << 2;
        QTest::newRow("XMP value 12 is not 1")
            << fixtures::withXmp(base, "tiff:Orientation=\"12\"") << 1;
        QByteArray cut = fixtures::withExifOrientation(base, 6);
        cut.truncate(12); // the APP1 length runs past the end
        QTest::newRow("segment cut short") << cut << 1;
        QByteArray badIfd = fixtures::withExifOrientation(base, 6);
        badIfd[19] = char(0x7F); // the IFD's offset, past the end of the block
        QTest::newRow("IFD beyond the block") << badIfd << 1;
    }
    void orientationFromMetadata()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(int, orientation);
        const auto *data = reinterpret_cast<const std::uint8_t *>(jpeg.constData());
        QCOMPARE(jpegOrientation(data, std::size_t(jpeg.size())), orientation);
    }

    void endOfImageMarker_data()
    {
        const QByteArray whole = fixtures::jpeg(fixtures::noise(64, 64), TJSAMP_420);
        QTest::addColumn<QByteArray>("jpeg");
        QTest::addColumn<bool>("complete");
        QTest::newRow("whole file") << whole << true;
        QTest::newRow("data appended after the end") << whole + QByteArray("SEFT trailer") << true;
        QTest::newRow("cut in the scan") << whole.left(whole.size() * 2 / 3) << false;
        QTest::newRow("only the marker missing") << whole.chopped(2) << false;
        // An end marker inside an embedded thumbnail before the scan does not count.
        const QByteArray thumbnail = fixtures::jpeg(fixtures::noise(8, 8), TJSAMP_420);
        const QByteArray withThumb = whole.left(2) + QByteArray("\xFF\xE1", 2) +
                                     QByteArray(1, char((thumbnail.size() + 2) >> 8)) +
                                     QByteArray(1, char((thumbnail.size() + 2) & 0xFF)) +
                                     thumbnail + whole.mid(2);
        QTest::newRow("thumbnail ends, main image cut")
            << withThumb.left(withThumb.size() * 2 / 3) << false;
        QTest::newRow("not a JPEG") << QByteArray("GIF89a\xFF\xD9", 8) << false;
    }
    void endOfImageMarker()
    {
        QFETCH(QByteArray, jpeg);
        QFETCH(bool, complete);
        const auto *data = reinterpret_cast<const std::uint8_t *>(jpeg.constData());
        QCOMPARE(jpegHasEndOfImage(data, std::size_t(jpeg.size())), complete);
    }
};

QTEST_GUILESS_MAIN(TestCompressAlgorithm)
#include "tst_compress_algorithm.moc"
