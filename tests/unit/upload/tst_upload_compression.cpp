// The upload's compression step: tier choice, the plain-JPEG shortcut, the native compressor and
// the in-process fallback, thumbnails, source dimensions, and the temporary folder's files.
#include "await_blocking.h"
#include "channels/image_compressor_channel.h"
#include "main/app_runtime.h"
#include "models/upload_item_model.h"
#include "models/upload_quality_model.h"
#include "services/location_metadata.h"
#include "services/native_image_compressor.h"
#include "services/storage_service.h"
#include "services/upload_preparation.h"
#include "services/upload_transfer.h"

#include "compressor_fixtures.h"

#include <channels/messenger.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <turbojpeg.h>

using namespace Qt::Literals::StringLiterals;

namespace {

// Returns an empty array when the file can't be opened. The hash of a zero-byte file is 32 bytes
// long, so a vanished file never compares equal to an empty one.
QByteArray digest(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Low byte first, as the "II" header of the block promises: 0x0112 becomes 12 01.
void put16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xff)).append(char(value >> 8));
}

// The low half goes first, so 0x0a1b2c3d is written as 3d 2c 1b 0a, which is exactly
// kLatitudeBytes.
void put32(QByteArray &out, quint32 value)
{
    put16(out, quint16(value & 0xffff));
    put16(out, quint16(value >> 16));
}

// One 12-byte TIFF directory entry. `value` holds the data itself when it fits in four bytes,
// otherwise its offset from the start of the TIFF header, not of the JPEG.
void putEntry(QByteArray &out, quint16 tag, quint16 type, quint32 count, quint32 value)
{
    put16(out, tag);
    put16(out, type);
    put32(out, count);
    put32(out, value);
}

// Latitude values no other part of a fixture holds: their bytes must not be sent.
const QByteArray kLatitudeBytes("\x3d\x2c\x1b\x0a", 4);

// `jpeg` with an EXIF block (little-endian) right after SOI: orientation 1, a DateTime, and a
// GPS block with a latitude.
QByteArray withGps(const QByteArray &jpeg)
{
    // The length is given because the literal contains a NUL; this also holds for the other byte
    // strings below.
    QByteArray tiff("II*\0", 4);
    // Offset of the first directory, straight after this 8-byte header.
    put32(tiff, 8);
    // Three entries follow. The directory ends at 8 + 2 + 3 × 12 + 4 = 50, where the date goes;
    // its 20 bytes put the GPS block at 70. Adding an entry shifts both offsets by 12.
    put16(tiff, 3);
    putEntry(tiff, 0x0112, 3, 1, 1);   // Orientation
    putEntry(tiff, 0x0132, 2, 20, 50); // DateTime, after IFD0
    putEntry(tiff, 0x8825, 4, 1, 70);  // the GPS block, after the date
    // No further directory follows.
    put32(tiff, 0);
    // Nineteen characters and the closing NUL, matching the count of 20 in the entry.
    tiff.append("2024:03:09 14:05:30", 20);
    // The GPS block has two entries and ends at 70 + 2 + 2 × 12 + 4 = 100, the offset its latitude
    // entry points to.
    put16(tiff, 2);
    putEntry(tiff, 0x0001, 2, 2, 'N'); // GPSLatitudeRef, inline
    putEntry(tiff, 0x0002, 5, 3, 100); // GPSLatitude, three rationals after the block
    put32(tiff, 0);
    // Each rational is a numerator and a denominator of 1. The first numerator produces the bytes
    // the location test searches for.
    for (quint32 degrees : {0x0a1b2c3du, 0x0b1c2d3eu, 0x0c1d2e3fu}) {
        put32(tiff, degrees);
        put32(tiff, 1);
    }
    const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xff\xe1", 2);
    // A JPEG segment length counts its own two bytes but not the marker, and is written high byte
    // first, unlike the TIFF data inside. Here 6 + 124 + 2 = 132, so 00 84.
    const int length = int(app1.size()) + 2;
    segment.append(char(length >> 8)).append(char(length & 0xff)).append(app1);
    // The first two bytes are the SOI marker, which has to stay in front.
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// Everything from the first scan on: the pixels.
QByteArray scanOf(const QByteArray &jpeg)
{
    // FF DA is the start-of-scan marker. Comparing from there on ignores the metadata segments in
    // front, which are allowed to differ.
    return jpeg.mid(jpeg.indexOf(QByteArray("\xff\xda", 2)));
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QDir::Hidden is needed for the probe files, whose names start with a dot. QDir sorts by name by
// default, so two listings can be compared directly.
QStringList ourFiles(const QString &folder)
{
    return QDir(folder).entryList({u"compressed_*"_s, u"thumb_*"_s, u".lv_probe_*"_s},
                                  QDir::Files | QDir::Hidden);
}

} // namespace

// The tests share one temporary tree, one messenger and the stored tier, and Qt Test runs them in
// the order declared. Each test that compresses therefore sets the compressor and the tier it
// needs. The test that destroys the cache folder comes last, because the others work in it.
class TestUploadCompression : public QObject
{
    Q_OBJECT

private:
    // Holds everything the tests write: cache, system temporary folder, source photos and settings
    // store.
    QTemporaryDir m_dir;
    channels::Messenger m_messenger;
    QString m_sources;

    // Writes a source photo and returns its path; a second call with the same name replaces the
    // file. It uses qFatal because QVERIFY returns without a value and can't be used in a function
    // that returns one.
    QString source(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(m_sources).filePath(name);
        if (!fixtures::write(path, bytes))
            qFatal("cannot write a fixture");
        return path;
    }

    // Without a messenger in the runtime the native compressor can't be reached, and the
    // in-process fallback does the work. The setting is global and lasts until the next call.
    void useNative(bool native)
    {
        AppRuntime::set(nullptr, nullptr, native ? &m_messenger : nullptr, {});
    }

    // compressImage() takes only a path, so the tier reaches it through the stored settings. The
    // save is awaited so that it is complete before the compression starts.
    void setTier(QualityTier tier)
    {
        testing::awaitBlocking(
            StorageService::saveUploadQualitySettings(UploadQualitySettings(tier)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        // Both variables are set before the first call of resolveUploadTempDir(), which remembers
        // its answer. This keeps the tests out of the real cache and temporary folders.
        qputenv("XDG_CACHE_HOME", m_dir.filePath(u"cache"_s).toUtf8());
        qputenv("TMPDIR", m_dir.filePath(u"tmp"_s).toUtf8());
        QVERIFY(QDir().mkpath(m_dir.filePath(u"tmp"_s)));
        m_sources = m_dir.filePath(u"photos"_s);
        QVERIFY(QDir().mkpath(m_sources));
        StorageService::init(m_dir.filePath(u"store"_s));
        // Puts the real compressor on the messenger; useNative() decides whether the runtime sees
        // it.
        ImageCompressorChannel::registerOn(m_messenger);
    }

    void compressImage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tier");
        QTest::addColumn<bool>("native");
        // True when the upload must be the source path itself and not a copy.
        QTest::addColumn<bool>("sentAsItIs");
        QTest::addColumn<QSize>("size");
        // Noise keeps a large JPEG large: 4000 × 3000 well over 1 MiB.
        const QByteArray bigJpeg = fixtures::jpeg(fixtures::noise(4000, 3000), TJSAMP_420, 75);
        // Plain colour areas compress well, so these two stay small despite their dimensions, and
        // only the pixel cap tells them apart.
        const QByteArray small2000 = fixtures::jpeg(fixtures::quadrants(2000, 1500), TJSAMP_420);
        const QByteArray small3000 = fixtures::jpeg(fixtures::quadrants(3000, 2000), TJSAMP_420);
        QByteArray png;
        {
            // The inner block closes the buffer before `png` is used.
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            fixtures::quadrants(800, 600).save(&buffer, "PNG");
        }
        const int low = int(QualityTier::Low);
        // The low tier caps the long side at 2160: 3000 × 2160 / 4000 = 1620.
        QTest::newRow("large .JPG at low: compressed natively")
            << u"big.JPG"_s << bigJpeg << low << true << false << QSize(2160, 1620);
        QTest::newRow("small .jpeg within the cap: sent as it is")
            << u"small.jpeg"_s << small2000 << low << true << true << QSize(2000, 1500);
        // Few bytes are not enough for the shortcut: 3000 is over 2160, so the height becomes 2000
        // × 0.72 = 1440.
        QTest::newRow("small .jpg over the cap: compressed")
            << u"wide.jpg"_s << small3000 << low << true << false << QSize(2160, 1440);
        // Within the cap and small, yet compressed all the same, since the shortcut is for JPEG
        // only. The size stays 800 × 600: nothing is enlarged.
        QTest::newRow("small PNG: always compressed")
            << u"small.png"_s << png << low << true << false << QSize(800, 600);
        // 4000 is below the cap, so the dimensions stay, but the file is still encoded again.
        QTest::newRow("medium keeps up to 5120")
            << u"big-medium.jpg"_s << bigJpeg << int(QualityTier::Medium) << true << false
            << QSize(4000, 3000);
        QTest::newRow("original: the source itself")
            << u"big-original.jpg"_s << bigJpeg << int(QualityTier::Original) << true << true
            << QSize(4000, 3000);
        // The fallback has to reach the same cap as the native way: 4000 × 2160 / 6000 = 1440.
        QTest::newRow("fallback, 6000 × 4000 at low")
            << u"fallback.jpg"_s << fixtures::jpeg(fixtures::noise(6000, 4000), TJSAMP_420, 60)
            << low << false << false << QSize(2160, 1440);
    }
    void compressImage()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(int, tier);
        QFETCH(bool, native);
        QFETCH(bool, sentAsItIs);
        QFETCH(QSize, size);
        useNative(native);
        setTier(QualityTier(tier));
        const QString input = source(name, bytes);
        const QByteArray before = digest(input);
        const PreparedUpload prepared =
            testing::awaitBlocking(UploadPreparation::compressImage(input));
        // The tier is reported even when the source is sent unchanged.
        QCOMPARE(prepared.tierName, qualityTierName(QualityTier(tier)));
        QCOMPARE(QSize(prepared.width, prepared.height), size);
        QCOMPARE(prepared.size, QFileInfo(prepared.localPath).size());
        if (sentAsItIs) {
            QCOMPARE(prepared.localPath, input);
        } else {
            QCOMPARE(QFileInfo(prepared.localPath).absolutePath(),
                     UploadPreparation::resolveUploadTempDir());
            QVERIFY(QFileInfo(prepared.localPath).fileName().startsWith(u"compressed_"_s));
            // Decodes the file that was written, as the width and height checked above are only
            // what the result claims.
            QCOMPARE(QImage(prepared.localPath).size(), size);
        }
        QCOMPARE(digest(input), before); // the user's file is never changed
    }

    void fallbackAndNativeComeOutUpright_data()
    {
        QTest::addColumn<bool>("native");
        QTest::newRow("native") << true;
        QTest::newRow("fallback") << false;
    }
    void fallbackAndNativeComeOutUpright()
    {
        QFETCH(bool, native);
        useNative(native);
        setTier(QualityTier::Low);
        // Stored landscape 4000 × 3000, tagged "turn right": a portrait photo.
        const QString input = source(
            u"sideways.png.jpg"_s,
            fixtures::withExifOrientation(fixtures::jpeg(fixtures::noise(4000, 3000), 0, 70), 6));
        const PreparedUpload prepared =
            testing::awaitBlocking(UploadPreparation::compressImage(input));
        // Orientation 6 swaps the sides, giving 3000 × 4000, and the long side then shrinks to
        // 2160: 3000 × 0.54 = 1620. Scaling without turning would give 2160 × 1620.
        QCOMPARE(QSize(prepared.width, prepared.height), QSize(1620, 2160));
        QCOMPARE(QImage(prepared.localPath).size(), QSize(1620, 2160));

        // Colours tell upright from mirrored: the stored bottom-left quadrant ends top-left.
        const QString marked = source(
            u"sideways-quadrants.jpg"_s,
            fixtures::withExifOrientation(fixtures::jpeg(fixtures::quadrants(3000, 2400), 0), 6));
        const PreparedUpload turned =
            testing::awaitBlocking(UploadPreparation::compressImage(marked));
        const QImage out(turned.localPath);
        // Turned to 2400 × 3000, then scaled by 0.72.
        QCOMPARE(out.size(), QSize(1728, 2160));
        // The sample points lie in the middle of the quadrants, away from the blurred borders, and
        // the tolerance of 24 absorbs JPEG loss. Three corners are checked because a size alone
        // can't reveal a mirrored or wrongly turned picture.
        QVERIFY(fixtures::near(fixtures::sample(out, 0.25, 0.25), QColor(0, 0, 255), 24));
        QVERIFY(fixtures::near(fixtures::sample(out, 0.75, 0.25), QColor(255, 0, 0), 24));
        QVERIFY(fixtures::near(fixtures::sample(out, 0.25, 0.75), QColor(255, 255, 255), 24));
    }

    void heicIsRejectedBeforeAnyWork()
    {
        useNative(true);
        setTier(QualityTier::Medium);
        // The content is no HEIF at all, so only the name can cause the rejection, here with an
        // upper-case extension.
        const QString input = source(u"IMG_0001.HEIF"_s, QByteArray("not read"));
        try {
            testing::awaitBlocking(UploadPreparation::compressImage(input));
            QFAIL("a HEIF source was accepted");
        } catch (const UnsupportedFormatException &error) {
            // A .HEIF file is reported under the name HEIC as well.
            QCOMPARE(error.format(), u"HEIC"_s);
            QCOMPARE(error.platform(), u"this device"_s);
            QVERIFY(error.message().startsWith(
                u"HEIC photos can only be opened on iPhone and macOS"_s));
        }
    }

    void damagedSourcesFailAtEveryTier_data()
    {
        // Half of the file still contains the header with the dimensions, so reading the header
        // alone would not notice the damage.
        const QByteArray whole = fixtures::jpeg(fixtures::noise(600, 400), TJSAMP_420, 90);
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tier");
        QTest::addColumn<bool>("native");
        QTest::addColumn<QString>("message");
        const QString dims = u"Failed to decode image for dimensions"_s;
        // This tier sends the source itself, but the source still has to be decoded first, or a
        // broken photo would be uploaded.
        QTest::newRow("cut JPEG, original")
            << whole.left(whole.size() / 2) << int(QualityTier::Original) << true << dims;
        // 600 × 400 is within the low cap, so this row would otherwise be sent as it is.
        QTest::newRow("cut JPEG, shortcut")
            << whole.left(whole.size() / 2) << int(QualityTier::Low) << true << dims;
        QTest::newRow("cut JPEG, fallback")
            << whole.left(whole.size() / 2) << int(QualityTier::Low) << false << dims;
        QTest::newRow("zero bytes") << QByteArray() << int(QualityTier::Low) << true << dims;
    }
    void damagedSourcesFailAtEveryTier()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, tier);
        QFETCH(bool, native);
        QFETCH(QString, message);
        useNative(native);
        setTier(QualityTier(tier));
        const QString input = source(u"damaged.jpg"_s, bytes);
        try {
            testing::awaitBlocking(UploadPreparation::compressImage(input));
            // Listed before the general handler so that this type gets its own failure: a damaged
            // JPEG is not an unknown format.
            QFAIL("a damaged source was accepted");
        } catch (const UnsupportedFormatException &) {
            QFAIL("reported as an unsupported format");
        } catch (const std::exception &error) {
            QCOMPARE(QString::fromUtf8(error.what()), message);
        }
        // Also proves that the source still exists, even in the zero-byte row, since digest()
        // gives an empty array for a missing file.
        QCOMPARE(digest(input), QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    }

    void thumbnails_data()
    {
        QTest::addColumn<bool>("native");
        QTest::addColumn<QSize>("size");
        // The native profile limits the long side to 512: 1200 × 512 / 1600 = 384. The fallback
        // limits it to 400, hence 300 × 400.
        QTest::newRow("native: thumbnail profile") << true << QSize(384, 512);
        QTest::newRow("fallback: 400 px at quality 50") << false << QSize(300, 400);
    }
    void thumbnails()
    {
        QFETCH(bool, native);
        QFETCH(QSize, size);
        useNative(native);
        const QString input =
            source(u"portrait.jpg"_s, fixtures::jpeg(fixtures::quadrants(1200, 1600), 0));
        const QString thumb = testing::awaitBlocking(UploadPreparation::generateThumbnail(input));
        QVERIFY(QFileInfo(thumb).fileName().startsWith(u"thumb_"_s));
        QCOMPARE(QImage(thumb).size(), size);
    }

    void cleanupRemovesOnlyOurFiles()
    {
        useNative(true);
        setTier(QualityTier::Low);
        // 3000 pixels wide is over the low cap, so this photo gets a compressed copy. The 800 ×
        // 600 one below takes the shortcut.
        const QString big =
            source(u"keep-me.jpg"_s, fixtures::jpeg(fixtures::noise(3000, 2000), 0, 80));
        const QString small =
            source(u"keep-me-too.jpg"_s, fixtures::jpeg(fixtures::quadrants(800, 600), 0));
        const QByteArray bigDigest = digest(big);
        const QByteArray smallDigest = digest(small);

        UploadItemModel compressed(u"1"_s, big, u"g"_s, std::nullopt, u"image"_s, std::nullopt);
        compressed.compressedPath =
            testing::awaitBlocking(UploadPreparation::compressImage(big)).localPath;
        compressed.thumbnailPath = testing::awaitBlocking(
            UploadPreparation::generateThumbnail(*compressed.compressedPath));
        UploadItemModel shortcut(u"2"_s, small, u"g"_s, std::nullopt, u"image"_s, std::nullopt);
        shortcut.compressedPath =
            testing::awaitBlocking(UploadPreparation::compressImage(small)).localPath;
        // Makes sure the shortcut was taken: the item's compressed path is now the user's own
        // photo, which cleanup must not delete.
        QCOMPARE(*shortcut.compressedPath, small);
        // A user's file that merely looks like ours, outside the temporary folder.
        const QString lookalike = source(u"compressed_holiday.jpg"_s, QByteArray("mine"));
        UploadItemModel foreign(u"3"_s, lookalike, u"g"_s, std::nullopt, u"image"_s, lookalike);
        // A thumbnail path that points to a user's photo must be left alone too.
        foreign.thumbnailPath = big;

        for (const UploadItemModel *item : {&compressed, &shortcut, &foreign})
            UploadPreparation::cleanupTempFiles(*item);
        // Only the two files in the temporary folder may go; the checks below cover the user's
        // photos and the lookalike.
        QVERIFY(!QFile::exists(*compressed.compressedPath));
        QVERIFY(!QFile::exists(*compressed.thumbnailPath));
        QCOMPARE(digest(big), bigDigest);
        QCOMPARE(digest(small), smallDigest);
        QVERIFY(QFile::exists(lookalike));
        // A second cleanup of the same item finds nothing and fails quietly.
        UploadPreparation::cleanupTempFiles(compressed);
    }

    void locationNeverLeavesWithTheFile_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("tier");
        // Small enough for the shortcut, so only the location inside can be the reason for making
        // a copy.
        const QByteArray small = fixtures::jpeg(fixtures::quadrants(800, 600), TJSAMP_420);
        const QByteArray xmp =
            fixtures::withXmp(small, "<x:xmpmeta><rdf:Description exif:GPSLatitude=\"15,30.5N\" "
                                     "exif:GPSLongitude=\"73,50.1E\"/></x:xmpmeta>");
        QTest::newRow("EXIF GPS, sent as it is at low") << withGps(small) << int(QualityTier::Low);
        QTest::newRow("EXIF GPS, original tier") << withGps(small) << int(QualityTier::Original);
        QTest::newRow("XMP position, sent as it is") << xmp << int(QualityTier::Low);
    }
    void locationNeverLeavesWithTheFile()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, tier);
        useNative(true);
        setTier(QualityTier(tier));
        const QString input = source(u"located.jpg"_s, bytes);
        const PreparedUpload prepared =
            testing::awaitBlocking(UploadPreparation::compressImage(input));
        // Even at the original tier a photo with a position must be sent as a copy.
        QVERIFY(prepared.localPath != input);
        QVERIFY(QFileInfo(prepared.localPath).fileName().startsWith(u"compressed_"_s));
        const QByteArray sent = readAll(prepared.localPath);
        // The size has to be that of the copy; the source's size would no longer match the bytes
        // sent.
        QCOMPARE(prepared.size, sent.size());
        QCOMPARE(QSize(prepared.width, prepared.height), QSize(800, 600));
        QVERIFY(!sent.contains(kLatitudeBytes));
        // EXIF stores its tags as numbers, so this text search matters for the XMP row, and the
        // byte search above for the EXIF rows.
        QVERIFY(!sent.contains("GPSLatitude"));
        QVERIFY(!LocationMetadata::withoutLocation(sent).has_value()); // nothing left to take
        // Equal scan data shows that the metadata was cut out without encoding the picture again.
        QCOMPARE(scanOf(sent), scanOf(bytes));                         // pixels untouched
        // Only the EXIF rows carry a capture time; the XMP row has none to check.
        if (bytes.contains(kLatitudeBytes)) {
            // The other tags stay readable.
            QCOMPARE(UploadTransfer::captureTimeFromExif(sent),
                     std::optional(u"2024-03-09T14:05:30.000Z"_s));
        }
        QCOMPARE(readAll(input), bytes); // the user's file is never changed
        // The copy is given as the item's compressed path, so cleanup has to recognise it as one
        // of its own files.
        UploadItemModel item(u"l"_s, input, u"g"_s, std::nullopt, u"image"_s, prepared.localPath);
        UploadPreparation::cleanupTempFiles(item);
        QVERIFY(!QFile::exists(prepared.localPath));
    }

    void unreadableFilesGetTheirOwnMessage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("messageStart");
        // A file type box: length 0x18 = 24, "ftyp", brand "heic", a zero version and two
        // compatible brands. The literal is split because the "f" of "ftyp" would otherwise be
        // read as a further hex digit of \x18.
        const QByteArray heic("\0\0\0\x18"
                              "ftypheic\0\0\0\0mif1heic",
                              24);
        QTest::newRow("HEIC saved as .jpg")
            << u"IMG_0002.jpg"_s << heic << u"HEIC"_s
            << u"HEIC photos can only be opened on iPhone and macOS"_s;
        QTest::newRow("HEIC saved as .png")
            << u"IMG_0003.png"_s << heic << u"HEIC"_s
            << u"HEIC photos can only be opened on iPhone and macOS"_s;
        // Bytes without a known signature get the general message, although the extension names an
        // image format.
        QTest::newRow("no decoder, not HEIC") << u"mystery.webp"_s << QByteArray(64, '\x5a')
                                              << u"UNKNOWN"_s << NativeImageCompressor::kUnreadable;
    }
    void unreadableFilesGetTheirOwnMessage()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, format);
        QFETCH(QString, messageStart);
        useNative(true);
        setTier(QualityTier::Low);
        const QString input = source(name, bytes);
        // Earlier tests leave files in this folder, so the check is that nothing was added, not
        // that it is empty.
        const QStringList before = ourFiles(UploadPreparation::resolveUploadTempDir());
        try {
            testing::awaitBlocking(UploadPreparation::compressImage(input));
            QFAIL("an unreadable source was accepted");
        } catch (const UnsupportedFormatException &error) {
            QCOMPARE(error.format(), format);
            QVERIFY2(error.message().startsWith(messageStart), qPrintable(error.message()));
        }
        QCOMPARE(ourFiles(UploadPreparation::resolveUploadTempDir()), before);
    }

    void aFailedNativeCallLeavesNoPartialFile()
    {
        // A native compressor that gives up half way through its output.
        m_messenger.setHandler(
            u"com.lumivast/image_compressor"_s,
            [](const channels::MethodCall &call, channels::MethodResult result) {
                // Writes three bytes to the requested path before reporting the error, so there
                // really is a partial file for the caller to remove.
                const QString output = call.arguments.toMap().value(u"outputPath"_s).toString();
                fixtures::write(output, QByteArray("\xff\xd8\xff", 3));
                result.error(u"COMPRESS_FAILED"_s, u"Failed to write image data"_s);
            });
        useNative(true);
        setTier(QualityTier::Low);
        // Undecodable in process as well, so the fallback fails too.
        const QString input = source(u"broken.png"_s, QByteArray("\x89PNG broken", 11));
        const QStringList before = ourFiles(UploadPreparation::resolveUploadTempDir());
        QVERIFY_THROWS_EXCEPTION(std::exception,
                                 testing::awaitBlocking(UploadPreparation::compressImage(input)));
        // Thumbnails have an output file of their own, so the same rule is checked for them.
        QVERIFY_THROWS_EXCEPTION(
            std::exception, testing::awaitBlocking(UploadPreparation::generateThumbnail(input)));
        QCOMPARE(ourFiles(UploadPreparation::resolveUploadTempDir()), before);
        // Puts the real compressor back, as the messenger is shared with the tests that follow.
        ImageCompressorChannel::registerOn(m_messenger);
    }

    // Copies of the user's photos wait there: nobody else on the machine reads them.
    void theTemporaryFolderIsTheOwnersOnly()
    {
        const QString folder = UploadPreparation::resolveUploadTempDir();
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        // Masks out the owner's bits: whatever is left would be access for the group or for
        // others.
        QCOMPARE(QFile::permissions(folder) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(folder) & QFileDevice::WriteOwner);
    }

    void leftoversOfEarlierRunsAreSwept()
    {
        const QString folder = UploadPreparation::resolveUploadTempDir();
        const QString tmp = m_dir.filePath(u"tmp"_s);
        // What the tests before this one left.
        testing::awaitBlocking(UploadPreparation::sweepLeftovers({}));
        // Starting from an empty folder makes the count of removed files below exact.
        QCOMPARE(ourFiles(folder), QStringList());
        const auto make = [](const QString &path) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QVERIFY(fixtures::write(path, "x"));
        };
        // Has one of our names but is passed to the sweep as still in use, so it must survive.
        const QString queued = QDir(folder).filePath(u"compressed_queued.jpg"_s);
        for (const QString &name : {u"thumb_a.jpg"_s, u"compressed_b.jpg"_s, u".lv_probe_c"_s})
            make(QDir(folder).filePath(name));
        make(queued);
        // Lies in our folder without one of our prefixes, so the sweep has to leave it.
        const QString notOurs = QDir(folder).filePath(u"holiday.jpg"_s);
        make(notOurs);
        // Fallback folders of earlier runs: one left only our files, one holds something else.
        make(tmp + u"/lv_upload_old/thumb_d.jpg"_s);
        make(tmp + u"/lv_upload_other/notes.txt"_s);
        make(tmp + u"/lv_upload_other/compressed_e.jpg"_s);
        // Not ours by name, though in the system's temporary folder.
        make(tmp + u"/thumb_f.jpg"_s);

        const int removed = testing::awaitBlocking(
            UploadPreparation::sweepLeftovers({QFileInfo(queued).absoluteFilePath()}));
        // The five are thumb_a, compressed_b, .lv_probe_c, thumb_d and compressed_e. The removed
        // folder itself is not counted.
        QCOMPARE(removed, 5);
        QCOMPARE(ourFiles(folder), QStringList{u"compressed_queued.jpg"_s});
        QVERIFY(QFile::exists(notOurs));
        // Its only file was ours, so the folder goes as well. The other one loses compressed_e.jpg
        // but stays, because notes.txt is still in it.
        QVERIFY(!QFileInfo::exists(tmp + u"/lv_upload_old"_s));
        QCOMPARE(QDir(tmp + u"/lv_upload_other"_s).entryList(QDir::Files),
                 QStringList{u"notes.txt"_s});
        QVERIFY(QFile::exists(tmp + u"/thumb_f.jpg"_s));
        QFile::remove(queued);
        QFile::remove(notOurs);
    }

    void tempFolderFallsBackToSystemTemp()
    {
        const QString first = UploadPreparation::resolveUploadTempDir();
        QVERIFY(first.startsWith(m_dir.filePath(u"cache"_s)));
        QCOMPARE(UploadPreparation::resolveUploadTempDir(), first); // remembered
        // The cache folder becomes unusable: a file where the folder should be.
        QVERIFY(QDir(m_dir.filePath(u"cache"_s)).removeRecursively());
        // A plain file at this path keeps the folder from being created again.
        QVERIFY(fixtures::write(m_dir.filePath(u"cache"_s), "blocked"));
        // The remembered folder is gone, so the earlier answer must not simply be repeated.
        const QString fallback = UploadPreparation::resolveUploadTempDir();
        // The canonical path is compared because the temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QFileInfo(fallback).absolutePath(),
                 QDir(m_dir.filePath(u"tmp"_s)).canonicalPath());
        QVERIFY(QFileInfo(fallback).fileName().startsWith(u"lv_upload_"_s));
        QVERIFY(QFileInfo(fallback).isDir());
        QVERIFY(QDir(fallback).entryList(QDir::Files | QDir::Hidden).isEmpty()); // no probe left
        // Files made there are still ours to clean up.
        useNative(false);
        // JPEG bytes under a .png name: the fallback has to go by the content to make a thumbnail.
        const QString input =
            source(u"after.png"_s, fixtures::jpeg(fixtures::quadrants(64, 64), 0));
        const QString thumb = testing::awaitBlocking(UploadPreparation::generateThumbnail(input));
        QCOMPARE(QFileInfo(thumb).absolutePath(), fallback);
        UploadItemModel item(u"4"_s, input, u"g"_s, std::nullopt, u"image"_s, std::nullopt);
        item.thumbnailPath = thumb;
        // Cleanup has to accept the fallback folder as ours, not just the one in the cache.
        UploadPreparation::cleanupTempFiles(item);
        QVERIFY(!QFile::exists(thumb));
        QVERIFY(QFile::exists(input));
        // Removes the blocking file so that the cache path is free again.
        QFile::remove(m_dir.filePath(u"cache"_s));
    }
};

// QImage works without a GUI application, so no display is needed.
QTEST_GUILESS_MAIN(TestUploadCompression)
#include "tst_upload_compression.moc"
