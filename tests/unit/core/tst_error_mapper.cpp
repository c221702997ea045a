#include "utils/error_mapper.h"

#include <QTest>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

namespace {

const QString kGeneric = u"Something went wrong. Please try again."_s;

// Describes itself the way the backend client's exceptions do.
struct SelfDescribingError
{
    QString text;
    [[nodiscard]] QString toString() const { return text; }
};

// Both a std::exception and self-describing: the fuller text form wins.
class DescribedException : public std::runtime_error
{
public:
    DescribedException()
        : std::runtime_error("plain what")
    {}
    [[nodiscard]] QString toString() const
    {
        return u"HttpException: status code: 404 Not Found"_s;
    }
};

} // namespace

class TestErrorMapper final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everyPieceOfEveryRow_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QList<std::pair<QStringList, QString>> rows{
            {{u"SocketException"_s, u"Failed host lookup"_s, u"No address associated"_s,
              u"Connection refused"_s, u"Network is unreachable"_s},
             u"No internet connection. Please check your network and try again."_s},
            {{u"Connection reset"_s, u"Connection closed"_s, u"HandshakeException"_s,
              u"TlsException"_s, u"CERTIFICATE_VERIFY_FAILED"_s},
             u"Connection interrupted. Please try again."_s},
            {{u"TimeoutException"_s, u"timed out"_s, u"Timeout"_s},
             u"Request timed out. Please check your connection and try again."_s},
            {{u"status code: 429"_s, u"Too many requests"_s, u"Too Many Requests"_s,
              u"rate limit"_s, u"API rate limit exceeded"_s},
             u"Server is busy processing your uploads. Please wait a moment and try again."_s},
            {{u"status code: 503"_s, u"Service Unavailable"_s, u"status code: 502"_s,
              u"Bad Gateway"_s},
             u"Server is temporarily unavailable. Please try again later."_s},
            {{u"status code: 500"_s, u"Internal Server Error"_s},
             u"Something went wrong on our end. Please try again later."_s},
            {{u"status code: 404"_s, u"Not Found"_s}, u"The requested resource was not found."_s},
            {{u"status code: 403"_s, u"Forbidden"_s},
             u"You don't have permission for this action."_s},
            {{u"status code: 401"_s, u"Unauthorized"_s, u"JWT expired"_s, u"token is expired"_s},
             u"Session expired. Please sign in again."_s},
            {{u"duplicate key"_s, u"unique constraint"_s, u"already exists"_s},
             u"This already exists. Please try a different name."_s},
            {{u"violates foreign key"_s},
             u"This item is linked to other data and cannot be modified."_s},
            {{u"violates check constraint"_s},
             u"Invalid value provided. Please check your input."_s},
            {{u"violates not-null constraint"_s, u"null value in column"_s},
             u"A required field is missing. Please fill in all fields."_s},
            {{u"permission denied"_s, u"RLS"_s}, u"You don't have permission for this action."_s},
            {{u"Already a member"_s, u"already a member"_s},
             u"You're already a member of this group."_s},
            {{u"Invalid invite"_s, u"invite_code not found"_s, u"Invalid code"_s,
              u"Group not found"_s},
             u"Invalid invite code. Please check and try again."_s},
            {{u"Group is full"_s, u"member limit"_s},
             u"This group is full and not accepting new members."_s},
            {{u"Group is inactive"_s, u"group_disabled"_s, u"Group has been deleted"_s},
             u"This group is no longer active."_s},
            {{u"Not a member"_s, u"not a member"_s}, u"You're not a member of this group."_s},
            {{u"Insufficient credits"_s, u"insufficient_credits"_s, u"No credits"_s,
              u"Storage limit"_s, u"storage_exceeded"_s, u"over the storage limit"_s},
             u"Not enough photos. Buy a photo pack."_s},
            {{u"Plan expired"_s, u"plan_expired"_s},
             u"Your plan has expired. Buy a photo pack to continue."_s},
            {{u"PGRST"_s, u"PostgrestException"_s}, kGeneric},
            {{u"ACCOUNT_DISABLED"_s}, u"Your account has been disabled. Please contact support."_s},
            {{u"User is banned"_s, u"banned"_s},
             u"Your account has been suspended. Please contact support."_s},
            {{u"otp_expired"_s, u"Token has expired"_s},
             u"Code has expired. Please request a new one."_s},
            {{u"invalid_otp"_s, u"Invalid OTP"_s, u"OTP: Invalid"_s},
             u"Invalid code. Please check and try again."_s},
            {{u"Razorpay"_s, u"payment"_s, u"Payment"_s}, u"Payment failed. Please try again."_s},
            {{u"Payment cancelled"_s, u"payment canceled"_s, u"Razorpay: cancelled"_s},
             u"Payment was cancelled."_s},
            {{u"FileSystemException"_s, u"Cannot open file"_s},
             u"Unable to access file. It may have been moved or deleted."_s},
            {{u"UnsupportedFormatException"_s, u"UNSUPPORTED_FORMAT"_s, u"HEIC_NOT_SUPPORTED"_s},
             u"This photo is in HEIC format, which this device can't open. On iPhone: Settings "
             u"→ Camera → Formats → Most Compatible."_s},
            {{u"IMAGE_TOO_LARGE"_s},
             u"This photo is too large to process. Please choose a smaller one."_s},
            {{u"DECODE_FAILED"_s, u"Failed to decode image"_s},
             u"This photo couldn't be opened. It may be corrupted or in an unsupported format."_s},
            {{u"storage/object-too-large"_s, u"Payload too large"_s},
             u"File is too large. Please choose a smaller file."_s},
        };
        for (const auto &[pieces, expected] : rows) {
            for (const QString &piece : pieces) {
                // Embedded in other text: the tests are substring tests.
                QTest::addRow("%s", qPrintable(piece))
                    << u"Error while saving: "_s + piece + u" (x)"_s << expected;
            }
        }
    }

    void everyPieceOfEveryRow()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ErrorMapper::friendly(text), expected);
    }

    void precedenceAndSteps_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("duplicate key before PostgrestException")
            << u"PostgrestException(message: duplicate key value violates unique constraint "
               u"\"groups_name_key\", code: 23505, details: null, hint: null)"_s
            << u"This already exists. Please try a different name."_s;
        QTest::newRow("rate limit before 403")
            << u"HttpException: 403 rate limit"_s
            << u"Server is busy processing your uploads. Please wait a moment and try again."_s;
        QTest::newRow("socket before timeout")
            << u"SocketException: Connection timed out"_s
            << u"No internet connection. Please check your network and try again."_s;
        QTest::newRow("case-sensitive: lower-case socketexception")
            << u"socketexception"_s << u"socketexception"_s;
        QTest::newRow("invalid alone is not an OTP error") << u"Invalid"_s << u"Invalid"_s;

        // Step A: function errors.
        QTest::newRow("function 500 without a message")
            << u"Exception: Function call failed (500)"_s << u"Function call failed (500)"_s;
        QTest::newRow("function message")
            << u"Exception: Photo is locked"_s + u"\nFunctionException"_s << u"Photo is locked"_s;
        QTest::newRow("captured part runs to the end of its line")
            << u"FunctionException: \n  You already voted  \nmore"_s << u"You already voted"_s;
        QTest::newRow("function message of 99 characters")
            << u"FunctionException: "_s + QString(99, u'm') << QString(99, u'm');
        QTest::newRow("function message of 100 characters")
            << u"FunctionException: "_s + QString(100, u'm') << kGeneric;
        QTest::newRow("function message naming an exception")
            << u"Exception: FunctionException(status: 409)"_s << kGeneric;
        QTest::newRow("function error without Exception:")
            << u"Function call failed (409)"_s << kGeneric;

        // Step B: anything else.
        QTest::newRow("plain exception") << u"Exception: Name too long"_s << u"Name too long"_s;
        QTest::newRow("error prefix") << u"Error:   Name taken "_s << u"Name taken"_s;
        QTest::newRow("exception then error prefix")
            << u"Exception: Error: Name taken"_s << u"Name taken"_s;
        QTest::newRow("79 characters") << QString(79, u'a') << QString(79, u'a');
        QTest::newRow("80 characters") << QString(80, u'a') << kGeneric;
        QTest::newRow("prefix does not count")
            << u"Exception: "_s + QString(79, u'a') << QString(79, u'a');
        QTest::newRow("stack") << u"Stack overflow"_s << kGeneric;
        QTest::newRow("package path") << u"at package:foo/bar.dart"_s << kGeneric;
        QTest::newRow("frame") << u"#0 main"_s << kGeneric;
        QTest::newRow("exception left inside") << u"StateException: bad"_s << kGeneric;
        QTest::newRow("nothing left") << u"Exception:  "_s << kGeneric;
        QTest::newRow("empty") << QString() << kGeneric;
    }

    void precedenceAndSteps()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ErrorMapper::friendly(text), expected);
    }

    void errorObjects()
    {
        QCOMPARE(ErrorMapper::friendly(std::runtime_error("Exception: Name too long")),
                 u"Name too long"_s);
        QCOMPARE(ErrorMapper::friendly(SelfDescribingError{u"SocketException: x"_s}),
                 u"No internet connection. Please check your network and try again."_s);
        QCOMPARE(ErrorMapper::friendly(DescribedException()),
                 u"The requested resource was not found."_s);
        QCOMPARE(ErrorMapper::friendly(
                     std::make_exception_ptr(std::runtime_error("Connection reset by peer"))),
                 u"Connection interrupted. Please try again."_s);
        QCOMPARE(ErrorMapper::friendly(std::make_exception_ptr(42)), kGeneric);
        QCOMPARE(ErrorMapper::friendly(std::exception_ptr()), kGeneric);
    }
};

QTEST_GUILESS_MAIN(TestErrorMapper)
#include "tst_error_mapper.moc"
