// The channel "com.lumivast/image_compressor" as the app module calls it: arguments, defaults,
// replies and error codes, over the real messenger and codec.
#include "await_blocking.h"
#include "channels/image_compressor_channel.h"

#include "compressor_fixtures.h"

#include <channels/method_channel.h>

#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <turbojpeg.h>

using namespace Qt::Literals::StringLiterals;

namespace {

struct Answer
{
    QVariant value;
    QString code;
    QString message;
    QVariant details;
    bool missing = false;
};

} // namespace

class TestCompressorChannel : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    channels::Messenger m_messenger;
    QString m_photo; // 1200 × 800 JPEG
    QString m_heic;

    Answer call(const QString &method, const QVariant &arguments)
    {
        const channels::MethodChannel channel(ImageCompressorChannel::kName, &m_messenger);
        Answer answer;
        try {
            answer.value = testing::awaitBlocking(channel.invokeMethod(method, arguments));
        } catch (const channels::PlatformException &error) {
            answer.code = error.code();
            answer.message = error.message();
            answer.details = error.details();
        } catch (const channels::MissingPluginException &) {
            answer.missing = true;
        }
        return answer;
    }

    QVariantMap toTarget(const QString &input, const QString &output) const
    {
        return {
            {u"inputPath"_s, input},   {u"outputPath"_s, output},  {u"targetBytes"_s, qint64(0)},
            {u"maxLongSide"_s, 600},   {u"baselineQuality"_s, 85}, {u"retryQuality"_s, 70},
            {u"estimatedBpp"_s, 0.75}, {u"stripExif"_s, false},    {u"stripGps"_s, true}};
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        ImageCompressorChannel::registerOn(m_messenger);
        m_photo = m_dir.filePath(u"photo.jpg"_s);
        QVERIFY(fixtures::write(m_photo, fixtures::jpeg(fixtures::quadrants(1200, 800), 2)));
        m_heic = m_dir.filePath(u"photo.heic"_s);
        QVERIFY(fixtures::write(m_heic, QByteArray("\0\0\0\x18"
                                                   "ftypheic\0\0\0\0mif1heic",
                                                   24)));
    }

    void refusedArguments_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QVariant>("arguments");
        QTest::addColumn<QString>("message");
        const QString photo = u"/tmp/in.jpg"_s;
        const auto without = [this](const QString &key, const QVariant &replacement = {}) {
            QVariantMap args = toTarget(u"/tmp/in.jpg"_s, u"/tmp/out.jpg"_s);
            if (replacement.isValid())
                args[key] = replacement;
            else
                args.remove(key);
            return QVariant(args);
        };
        const QString required = u"inputPath, outputPath, baselineQuality required"_s;
        QTest::newRow("list, compressToTarget")
            << u"compressToTarget"_s << QVariant(QVariantList{photo})
            << u"Arguments must be a map"_s;
        QTest::newRow("list, compress")
            << u"compress"_s << QVariant(QVariantList{photo}) << u"Arguments must be a map"_s;
        QTest::newRow("nothing") << u"compressToTarget"_s << QVariant()
                                 << u"Arguments must be a map"_s;
        QTest::newRow("no input") << u"compressToTarget"_s << without(u"inputPath"_s) << required;
        QTest::newRow("empty output")
            << u"compressToTarget"_s << without(u"outputPath"_s, u""_s) << required;
        QTest::newRow("input of another type")
            << u"compressToTarget"_s << without(u"inputPath"_s, 42) << required;
        QTest::newRow("quality 0")
            << u"compressToTarget"_s << without(u"baselineQuality"_s, 0) << required;
        QTest::newRow("quality as text")
            << u"compressToTarget"_s << without(u"baselineQuality"_s, u"85"_s) << required;
        QTest::newRow("quality as double")
            << u"compressToTarget"_s << without(u"baselineQuality"_s, 85.0) << required;
        QTest::newRow("compress without quality")
            << u"compress"_s
            << QVariant(QVariantMap{{u"inputPath"_s, photo}, {u"outputPath"_s, u"/tmp/o.jpg"_s}})
            << u"inputPath, outputPath, quality required"_s;
    }
    void refusedArguments()
    {
        QFETCH(QString, method);
        QFETCH(QVariant, arguments);
        QFETCH(QString, message);
        const Answer answer = call(method, arguments);
        QCOMPARE(answer.code, u"INVALID_ARGS"_s);
        QCOMPARE(answer.message, message);
        QVERIFY(!answer.details.isValid() || answer.details.isNull());
    }

    void otherMethodsAreNotImplemented()
    {
        QVERIFY(call(u"compressFast"_s, QVariantMap{}).missing);
    }

    void compressToTargetReplyMap()
    {
        const QString output = m_dir.filePath(u"out.jpg"_s);
        QVariantMap args = toTarget(m_photo, output);
        args[u"targetBytes"_s] = 400000; // a 32-bit integer is accepted as well
        const Answer answer = call(u"compressToTarget"_s, args);
        QVERIFY2(answer.code.isEmpty(), qPrintable(answer.message));
        const QVariantMap result = answer.value.toMap();
        QCOMPARE(result.keys(), (QStringList{u"bytes"_s, u"height"_s, u"outputPath"_s, u"quality"_s,
                                             u"usedRetry"_s, u"width"_s}));
        QCOMPARE(result[u"outputPath"_s], QVariant(output));
        QCOMPARE(result[u"width"_s], QVariant(qint32(600)));
        QCOMPARE(result[u"height"_s], QVariant(qint32(400)));
        QCOMPARE(result[u"bytes"_s].typeId(), QMetaType::LongLong);
        QCOMPARE(result[u"bytes"_s].toLongLong(), QFileInfo(output).size());
        QCOMPARE(result[u"quality"_s], QVariant(qint32(85)));
        QCOMPARE(result[u"usedRetry"_s], QVariant(false));
    }

    void optionsOfAnotherTypeTakeTheirDefaults()
    {
        // A text target and an integer bpp are ignored: no byte target, bpp 0.75.
        const QString output = m_dir.filePath(u"defaults.jpg"_s);
        QVariantMap args = toTarget(m_photo, output);
        args[u"targetBytes"_s] = u"1"_s;
        args[u"maxLongSide"_s] = 0;
        args[u"estimatedBpp"_s] = 3;
        const QVariantMap result = call(u"compressToTarget"_s, args).value.toMap();
        QCOMPARE(result[u"width"_s], QVariant(qint32(1200)));
        QCOMPARE(result[u"usedRetry"_s], QVariant(false));
        // An integer target of 1000 with the default bpp: 1000 × 8 ÷ 0.75 pixels at 3:2.
        args[u"targetBytes"_s] = 1000;
        const QVariantMap budget = call(u"compressToTarget"_s, args).value.toMap();
        QCOMPARE(budget[u"width"_s], QVariant(qint32(126)));
        QCOMPARE(budget[u"height"_s], QVariant(qint32(84)));
    }

    void compressAnswersTrue()
    {
        const QString output = m_dir.filePath(u"simple.jpg"_s);
        const Answer answer = call(u"compress"_s, QVariantMap{{u"inputPath"_s, m_photo},
                                                              {u"outputPath"_s, output},
                                                              {u"quality"_s, 80},
                                                              {u"targetWidth"_s, 300},
                                                              {u"targetHeight"_s, 500}});
        QCOMPARE(answer.value, QVariant(true));
        QCOMPARE(QImage(output).size(), QSize(500, 333));
    }

    void errorReplies_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("heicDetails");
        QTest::newRow("no decoder, compressToTarget")
            << u"compressToTarget"_s << u"photo.heic"_s << u"UNSUPPORTED_FORMAT"_s
            << u"HEIC decoding not available on this Windows install. Install 'HEIF Image "
               u"Extensions' from the Microsoft Store, or re-export the photo as JPEG."_s
            << true;
        QTest::newRow("no decoder, compress")
            << u"compress"_s << u"photo.heic"_s << u"UNSUPPORTED_FORMAT"_s
            << u"HEIC not supported"_s << true;
        QTest::newRow("too large, compressToTarget")
            << u"compressToTarget"_s << u"huge.png"_s << u"IMAGE_TOO_LARGE"_s
            << u"Image dimensions exceed 16384x16384"_s << false;
        QTest::newRow("too large, compress")
            << u"compress"_s << u"huge.png"_s << u"COMPRESS_FAILED"_s << u"IMAGE_TOO_LARGE"_s
            << false;
        QTest::newRow("missing file") << u"compressToTarget"_s << u"gone.jpg"_s
                                      << u"COMPRESS_FAILED"_s << u"DECODE_FAILED"_s << false;
    }
    void errorReplies()
    {
        QFETCH(QString, method);
        QFETCH(QString, input);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(bool, heicDetails);
        QVERIFY(fixtures::write(m_dir.filePath(u"huge.png"_s), fixtures::pngHeaderOnly(20000, 10)));
        QVariantMap args = toTarget(m_dir.filePath(input), m_dir.filePath(u"err.jpg"_s));
        args[u"quality"_s] = 80;
        const Answer answer = call(method, args);
        QCOMPARE(answer.code, code);
        QCOMPARE(answer.message, message);
        if (heicDetails)
            QCOMPARE(answer.details, QVariant(QVariantMap{{u"format"_s, u"HEIC"_s}}));
        else
            QVERIFY(answer.details.isNull());
    }

    void concurrentCallsEachGetOneReply()
    {
        const channels::MethodChannel channel(ImageCompressorChannel::kName, &m_messenger);
        constexpr int kCalls = 6;
        int replies = 0;
        QStringList outputs;
        std::vector<QCoro::Task<>> tasks;
        for (int i = 0; i < kCalls; ++i) {
            const QString output = m_dir.filePath(u"many-%1.jpg"_s.arg(i));
            outputs.append(output);
            tasks.push_back([](const channels::MethodChannel &ch, QVariantMap args,
                               int &count) -> QCoro::Task<> {
                const QVariant value = co_await ch.invokeMethod(u"compressToTarget"_s, args);
                if (value.toMap().value(u"width"_s).toInt() == 600)
                    ++count;
            }(channel, toTarget(m_photo, output), replies));
        }
        QTRY_COMPARE_WITH_TIMEOUT(replies, kCalls, 30000);
        QTest::qWait(50); // a second reply would arrive as a queued call
        QCOMPARE(replies, kCalls);
        for (const QString &output : outputs)
            QCOMPARE(QImage(output).size(), QSize(600, 400));
    }
};

QTEST_GUILESS_MAIN(TestCompressorChannel)
#include "tst_compressor_channel.moc"
