// The codec this build ships, on generated sources: every orientation, every JPEG sampling,
// CMYK and 16-bit sources, and the bad files a user's disk holds.
#include "imaging/compress_to_target.h"

#include "compressor_fixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include <thread>
#include <turbojpeg.h>
#include <unistd.h>

using namespace imaging;
using namespace Qt::Literals::StringLiterals;
using fixtures::near;
using fixtures::sample;

namespace {

const QColor kRed(255, 0, 0);
const QColor kGreen(0, 255, 0);
const QColor kBlue(0, 0, 255);
const QColor kWhite(255, 255, 255);

struct Outcome
{
    bool ok = false;
    ErrorKind kind = ErrorKind::Failed;
    QString text;
    CompressToTargetResult result;
};

Outcome run(const QString &input, const QString &output, qint64 maxLongSide, qint64 targetBytes = 0)
{
    CompressToTargetOptions options;
    options.inputPath = input.toStdString();
    options.outputPath = output.toStdString();
    options.maxLongSide = maxLongSide;
    options.targetBytes = targetBytes;
    options.baselineQuality = 90;
    options.retryQuality = 60;
    Outcome outcome;
    try {
        outcome.result = compressToTarget(*createPlatformCodec(), options);
        outcome.ok = true;
    } catch (const CodecError &error) {
        outcome.kind = error.kind();
        outcome.text = QString::fromUtf8(error.what());
    }
    return outcome;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A baseline JPEG with no metadata that decodes without a warning.
void verifyPlainJpeg(const QString &path, QSize size)
{
    const QByteArray bytes = readAll(path);
    const QList<int> markers = fixtures::jpegMarkers(bytes);
    QVERIFY2(markers.contains(0xC0), "not baseline");
    QVERIFY2(!markers.contains(0xE1), "carries EXIF or XMP");
    QVERIFY(!markers.contains(0xE2)); // no ICC or MPF either
    tjhandle handle = tjInitDecompress();
    int w = 0, h = 0, subsamp = 0, colorspace = 0;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    QCOMPARE(tjDecompressHeader3(handle, data, static_cast<unsigned long>(bytes.size()), &w, &h,
                                 &subsamp, &colorspace),
             0);
    std::vector<unsigned char> pixels(std::size_t(w) * h * 3);
    const int status = tjDecompress2(handle, data, static_cast<unsigned long>(bytes.size()),
                                     pixels.data(), w, 0, h, TJPF_RGB, TJFLAG_STOPONWARNING);
    tjDestroy(handle);
    QCOMPARE(status, 0);
    QCOMPARE(QSize(w, h), size);
}

void verifyQuadrants(const QImage &image, const QColor &tl, const QColor &tr, const QColor &bl,
                     const QColor &br)
{
    constexpr int kTolerance = 24;
    QVERIFY2(near(sample(image, 0.25, 0.25), tl, kTolerance),
             qPrintable(sample(image, 0.25, 0.25).name()));
    QVERIFY2(near(sample(image, 0.75, 0.25), tr, kTolerance),
             qPrintable(sample(image, 0.75, 0.25).name()));
    QVERIFY2(near(sample(image, 0.25, 0.75), bl, kTolerance),
             qPrintable(sample(image, 0.25, 0.75).name()));
    QVERIFY2(near(sample(image, 0.75, 0.75), br, kTolerance),
             qPrintable(sample(image, 0.75, 0.75).name()));
}

} // namespace

class TestPortableCodec : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;

    QString file(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        if (!fixtures::write(path, bytes))
            qFatal("cannot write a fixture");
        return path;
    }
    QString out(const QString &name) const { return m_dir.filePath(name); }

private Q_SLOTS:
    // First, before any codec of this process exists. The decoder's limit is process-wide: a
    // codec made on a worker must not change it (a race, and it lifted the limit for every other
    // decode of the program); it is raised once, on purpose, at start.
    void theDecodeLimitChangesOnlyAtStart()
    {
        const int before = QImageReader::allocationLimit();
        std::thread worker([] { (void)createPlatformCodec(); });
        worker.join();
        QCOMPARE(QImageReader::allocationLimit(), before);
        prepareDecoding();
        QCOMPARE(QImageReader::allocationLimit(), int(kMaxDimension * kMaxDimension * 8 >> 20));
        QImageReader::setAllocationLimit(before);
    }

    void everySamplingScalesToTheExactSize_data()
    {
        QTest::addColumn<int>("subsamp");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("4:2:0, DCT 1/4 then resample")
            << int(TJSAMP_420) << 1200 << 800 << 250ll << QSize(250, 167);
        QTest::newRow("4:2:2, odd sizes")
            << int(TJSAMP_422) << 1001 << 667 << 333ll << QSize(333, 222);
        QTest::newRow("4:4:4, no DCT scale")
            << int(TJSAMP_444) << 640 << 480 << 500ll << QSize(500, 375);
        QTest::newRow("4:4:0 portrait")
            << int(TJSAMP_440) << 480 << 640 << 321ll << QSize(241, 321);
        QTest::newRow("4:1:1") << int(TJSAMP_411) << 960 << 640 << 480ll << QSize(480, 320);
        QTest::newRow("grey") << int(TJSAMP_GRAY) << 800 << 600 << 100ll << QSize(100, 75);
        QTest::newRow("no scaling needed")
            << int(TJSAMP_420) << 300 << 200 << 0ll << QSize(300, 200);
        QTest::newRow("1 × 1") << int(TJSAMP_420) << 1 << 1 << 512ll << QSize(1, 1);
    }
    void everySamplingScalesToTheExactSize()
    {
        QFETCH(int, subsamp);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(qint64, cap);
        QFETCH(QSize, expected);
        const QString input =
            file(u"sampling.jpg"_s, fixtures::jpeg(fixtures::quadrants(width, height), subsamp));
        const Outcome outcome = run(input, out(u"sampling-out.jpg"_s), cap);
        QVERIFY2(outcome.ok, qPrintable(outcome.text));
        QCOMPARE(QSize(outcome.result.width, outcome.result.height), expected);
        QCOMPARE(outcome.result.bytes, QFileInfo(out(u"sampling-out.jpg"_s)).size());
        verifyPlainJpeg(out(u"sampling-out.jpg"_s), expected);
        if (expected.width() >= 8) {
            const QImage result(out(u"sampling-out.jpg"_s));
            if (subsamp == TJSAMP_GRAY)
                verifyQuadrants(result, QColor(76, 76, 76), QColor(150, 150, 150),
                                QColor(29, 29, 29), kWhite);
            else
                verifyQuadrants(result, kRed, kGreen, kBlue, kWhite);
        }
    }

    void everyOrientationComesOutUpright_data()
    {
        QTest::addColumn<int>("orientation");
        for (int o = 1; o <= 8; ++o)
            QTest::addRow("orientation %d", o) << o;
    }
    void everyOrientationComesOutUpright()
    {
        QFETCH(int, orientation);
        // Stored 400 × 300 (odd chroma after scaling); Qt's own reader, applying the tag
        // itself, is the reference for what upright means.
        const QByteArray source = fixtures::withExifOrientation(
            fixtures::jpeg(fixtures::quadrants(400, 300), TJSAMP_420), orientation);
        const QString input = file(u"oriented.jpg"_s, source);
        const Outcome outcome = run(input, out(u"oriented-out.jpg"_s), 201);
        QVERIFY2(outcome.ok, qPrintable(outcome.text));
        const QSize expected = orientation >= 5 ? QSize(151, 201) : QSize(201, 151);
        QCOMPARE(QSize(outcome.result.width, outcome.result.height), expected);
        verifyPlainJpeg(out(u"oriented-out.jpg"_s), expected);

        QImageReader reference(input);
        reference.setAutoTransform(true);
        const QImage upright = reference.read();
        QCOMPARE(upright.size(), orientation >= 5 ? QSize(300, 400) : QSize(400, 300));
        const QImage result(out(u"oriented-out.jpg"_s));
        verifyQuadrants(result, sample(upright, 0.25, 0.25), sample(upright, 0.75, 0.25),
                        sample(upright, 0.25, 0.75), sample(upright, 0.75, 0.75));
    }

    void orientationSixOnACameraSizedPhoto()
    {
        // Stored 4000 × 3000, tagged 6: the budget acts on the stored size, the output is
        // portrait.
        const QByteArray source = fixtures::withExifOrientation(
            fixtures::jpeg(fixtures::quadrants(4000, 3000), TJSAMP_420, 80), 6);
        const Outcome outcome = run(file(u"camera.jpg"_s, source), out(u"camera-out.jpg"_s), 2048);
        QVERIFY2(outcome.ok, qPrintable(outcome.text));
        QCOMPARE(QSize(outcome.result.width, outcome.result.height), QSize(1536, 2048));
        verifyPlainJpeg(out(u"camera-out.jpg"_s), QSize(1536, 2048));
        // Turned right: the stored bottom-left (blue) is now top-left.
        verifyQuadrants(QImage(out(u"camera-out.jpg"_s)), kBlue, kRed, kWhite, kGreen);
    }

    void cmykSourcesKeepTheirColours()
    {
        const QByteArray cmyk = fixtures::cmykJpeg(fixtures::quadrants(320, 240));
        const QString input = file(u"cmyk.jpg"_s, cmyk);
        tjhandle handle = tjInitDecompress();
        int w = 0, h = 0, subsamp = 0, colorspace = 0;
        QCOMPARE(tjDecompressHeader3(handle, reinterpret_cast<const unsigned char *>(cmyk.data()),
                                     static_cast<unsigned long>(cmyk.size()), &w, &h, &subsamp,
                                     &colorspace),
                 0);
        tjDestroy(handle);
        QCOMPARE(colorspace, int(TJCS_YCCK)); // the fixture is real CMYK, stored as YCCK
        const Outcome outcome = run(input, out(u"cmyk-out.jpg"_s), 160);
        QVERIFY2(outcome.ok, qPrintable(outcome.text));
        verifyPlainJpeg(out(u"cmyk-out.jpg"_s), QSize(160, 120));
        const QImage result(out(u"cmyk-out.jpg"_s));
        verifyQuadrants(result, kRed, kGreen, kBlue, kWhite);
        // And the same colours Qt's own CMYK conversion sees.
        const QImage reference = QImage(input).convertToFormat(QImage::Format_RGB888);
        verifyQuadrants(result, sample(reference, 0.25, 0.25), sample(reference, 0.75, 0.25),
                        sample(reference, 0.25, 0.75), sample(reference, 0.75, 0.75));
    }

    void sixteenBitPngIsReducedToEightBits()
    {
        QImage deep = fixtures::quadrants(300, 200).convertToFormat(QImage::Format_RGBX64);
        const QString input = m_dir.filePath(u"deep.png"_s);
        QVERIFY(deep.save(input));
        QCOMPARE(int(quint8(readAll(input)[24])), 16); // IHDR bit depth
        const Outcome outcome = run(input, out(u"deep-out.jpg"_s), 150);
        QVERIFY2(outcome.ok, qPrintable(outcome.text));
        verifyPlainJpeg(out(u"deep-out.jpg"_s), QSize(150, 100));
        verifyQuadrants(QImage(out(u"deep-out.jpg"_s)), kRed, kGreen, kBlue, kWhite);
    }

    void otherFormatsThroughQt_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("png") << u"png"_s;
        QTest::newRow("bmp") << u"bmp"_s;
        if (QImageReader::supportedImageFormats().contains("webp"))
            QTest::newRow("webp") << u"webp"_s;
    }
    void otherFormatsThroughQt()
    {
        QFETCH(QString, format);
        const QString input = m_dir.filePath(u"other."_s + format);
        QVERIFY(fixtures::quadrants(640, 480).save(input, format.toLatin1(), 100));
        const Outcome outcome = run(input, out(u"other-out.jpg"_s), 320);
        QVERIFY2(outcome.ok, qPrintable(outcome.text));
        verifyPlainJpeg(out(u"other-out.jpg"_s), QSize(320, 240));
        verifyQuadrants(QImage(out(u"other-out.jpg"_s)), kRed, kGreen, kBlue, kWhite);
    }

    void animatedGifGivesItsFirstFrame()
    {
        const QString input = file(u"anim.gif"_s, fixtures::animatedGif());
        QCOMPARE(QImageReader(input).imageCount(), 2);
        const Outcome outcome = run(input, out(u"anim-out.jpg"_s), 0);
        QVERIFY2(outcome.ok, qPrintable(outcome.text));
        verifyPlainJpeg(out(u"anim-out.jpg"_s), QSize(4, 4));
        QVERIFY(near(QImage(out(u"anim-out.jpg"_s)).pixelColor(1, 1), kRed, 40));
    }

    void badFiles_data()
    {
        const QByteArray whole = fixtures::jpeg(fixtures::noise(512, 512), TJSAMP_420, 90);
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("cap");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        const int failed = int(ErrorKind::Failed);
        QTest::newRow("JPEG cut in its data") << u"cut.jpg"_s << whole.left(whole.size() / 2) << 0ll
                                              << failed << u"Failed to read image frame"_s;
        QTest::newRow("JPEG cut, decoded at 1/8")
            << u"cut8.jpg"_s << whole.left(whole.size() / 2) << 64ll << failed
            << u"Failed to read image frame"_s;
        QTest::newRow("JPEG cut in its header")
            << u"head.jpg"_s << whole.left(40) << 0ll << failed << u"Failed to read frame"_s;
        QTest::newRow("zero bytes")
            << u"empty.jpg"_s << QByteArray() << 0ll << failed << u"DECODE_FAILED"_s;
        QTest::newRow("text named .jpg")
            << u"notes.jpg"_s << QByteArray("shopping list: milk, eggs\n") << 0ll
            << int(ErrorKind::UnsupportedFormat) << u"HEIC_NOT_SUPPORTED"_s;
        QTest::newRow("HEIC") << u"photo.heic"_s
                              << QByteArray("\0\0\0\x18"
                                            "ftypheic\0\0\0\0mif1heic",
                                            24)
                              << 0ll << int(ErrorKind::UnsupportedFormat)
                              << u"HEIC_NOT_SUPPORTED"_s;
        QTest::newRow("PNG header claims 40000 × 40000")
            << u"huge.png"_s << fixtures::pngHeaderOnly(40000, 40000) << 0ll
            << int(ErrorKind::TooLarge) << u"Image dimensions exceed 16384x16384"_s;
        QTest::newRow("PNG 16385 wide")
            << u"wide.png"_s << fixtures::pngHeaderOnly(16385, 1) << 0ll << int(ErrorKind::TooLarge)
            << u"Image dimensions exceed 16384x16384"_s;
        QTest::newRow("PNG header, no pixels")
            << u"nopixels.png"_s << fixtures::pngHeaderOnly(64, 64) << 0ll << failed
            << u"Failed to read image frame"_s;
    }
    void badFiles()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, cap);
        QFETCH(int, kind);
        QFETCH(QString, text);
        const QString output = out(name + u".out.jpg"_s);
        const Outcome outcome = run(file(name, bytes), output, cap);
        QVERIFY(!outcome.ok);
        QCOMPARE(int(outcome.kind), kind);
        QCOMPARE(outcome.text, text);
        QVERIFY(!QFile::exists(output)); // nothing half-made is left for an upload
    }

    void widthCapIsInclusive_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("16384") << 16384 << true;
        QTest::newRow("16385") << 16385 << false;
    }
    void widthCapIsInclusive()
    {
        QFETCH(int, width);
        QFETCH(bool, accepted);
        const QString input =
            file(u"wide.jpg"_s, fixtures::jpeg(fixtures::quadrants(width, 16), TJSAMP_420, 50));
        const Outcome outcome = run(input, out(u"wide-out.jpg"_s), 1024);
        QCOMPARE(outcome.ok, accepted);
        if (accepted)
            QCOMPARE(QSize(outcome.result.width, outcome.result.height), QSize(1024, 1));
        else
            QCOMPARE(int(outcome.kind), int(ErrorKind::TooLarge));
    }

    void missingSourcesAndFolders()
    {
        const QString jpeg = file(u"fine.jpg"_s, fixtures::jpeg(fixtures::quadrants(64, 64), 0));
        Outcome outcome = run(m_dir.filePath(u"gone.jpg"_s), out(u"gone-out.jpg"_s), 0);
        QCOMPARE(outcome.text, u"DECODE_FAILED"_s);
        outcome = run(jpeg, m_dir.filePath(u"no/such/folder/out.jpg"_s), 0);
        QCOMPARE(outcome.text, u"Failed to open output file"_s);
        if (QFileInfo(jpeg).permissions() != QFileDevice::Permissions() && geteuid() != 0) {
            QFile::setPermissions(jpeg, QFileDevice::Permissions());
            outcome = run(jpeg, out(u"locked-out.jpg"_s), 0);
            QCOMPARE(outcome.text, u"DECODE_FAILED"_s);
        }
    }

    void retryOverwritesWithTheRetryQuality()
    {
        // Noise does not compress: a 1 KB target forces the one retry, which stays over it.
        const QString input = file(u"noisy.jpg"_s, fixtures::jpeg(fixtures::noise(256, 256), 0));
        const QString output = out(u"noisy-out.jpg"_s);
        const Outcome outcome = run(input, output, 0, 1000);
        QVERIFY2(outcome.ok, qPrintable(outcome.text));
        QVERIFY(outcome.result.usedRetry);
        QCOMPARE(outcome.result.quality, 60);
        QCOMPARE(outcome.result.bytes, QFileInfo(output).size());
        QVERIFY(outcome.result.bytes > 1100);
        // Budget 1000 × 8 ÷ 0.75 pixels: a 103-pixel square.
        QCOMPARE(QSize(outcome.result.width, outcome.result.height), QSize(103, 103));
        verifyPlainJpeg(output, QSize(103, 103));
    }
};

QTEST_GUILESS_MAIN(TestPortableCodec)
#include "tst_portable_codec.moc"
