/*
 * Turns a technical error text into a sentence fit for the user. friendly() tries the tests from
 * specific to general: the leading rows, invalid codes, payments, the trailing rows, a function's
 * own message, and last the cleaned text itself. The first match answers, so moving a test can
 * change the answer for texts that match several. The exception overloads only extract the text
 * and pass it on; where nothing presentable is found, the generic message is returned.
 */
#include "utils/error_mapper.h"

#include <QRegularExpression>

#include <QStringList>

#include <array>

namespace {

// Case-sensitive, which is why some rows list both spellings, such as "Already a member" and
// "already a member". An empty piece would match every text, so no row may contain one.
bool matchesAny(const QString &text, const QStringList &pieces)
{
    for (const QString &piece : pieces) {
        if (text.contains(piece))
            return true;
    }
    return false;
}

// One answer and the text pieces that lead to it; a single piece found anywhere in the error is
// enough.
struct Row
{
    QStringList pieces;
    QString answer;
};

// Tested in order; the first row with a piece in the text answers.
const std::array<Row, 25> &leadingRows()
{
    // The order matters where a text fits several rows: "PostgrestException: duplicate key" gets
    // the answer about a different name, because that row stands before the general
    // "PostgrestException" one. The array size must follow the number of rows: too many do not
    // compile, while a missing one leaves an empty row that never matches.
    static const std::array<Row, 25> rows{{
        {{"SocketException", "Failed host lookup", "No address associated", "Connection refused",
          "Network is unreachable"},
         "No internet connection. Please check your network and try again."},
        {{"Connection reset", "Connection closed", "HandshakeException", "TlsException",
          "CERTIFICATE_VERIFY_FAILED"},
         "Connection interrupted. Please try again."},
        {{"TimeoutException", "timed out", "Timeout"},
         "Request timed out. Please check your connection and try again."},
        {{"status code: 429", "Too many requests", "Too Many Requests", "rate limit",
          "API rate limit exceeded"},
         "Server is busy processing your uploads. Please wait a moment and try again."},
        {{"status code: 503", "Service Unavailable", "status code: 502", "Bad Gateway"},
         "Server is temporarily unavailable. Please try again later."},
        {{"status code: 500", "Internal Server Error"},
         "Something went wrong on our end. Please try again later."},
        {{"status code: 404", "Not Found"}, "The requested resource was not found."},
        {{"status code: 403", "Forbidden"}, "You don't have permission for this action."},
        {{"status code: 401", "Unauthorized", "JWT expired", "token is expired"},
         "Session expired. Please sign in again."},
        {{"duplicate key", "unique constraint", "already exists"},
         "This already exists. Please try a different name."},
        {{"violates foreign key"}, "This item is linked to other data and cannot be modified."},
        {{"violates check constraint"}, "Invalid value provided. Please check your input."},
        {{"violates not-null constraint", "null value in column"},
         "A required field is missing. Please fill in all fields."},
        {{"permission denied", "RLS"}, "You don't have permission for this action."},
        {{"Already a member", "already a member"}, "You're already a member of this group."},
        {{"Invalid invite", "invite_code not found", "Invalid code", "Group not found"},
         "Invalid invite code. Please check and try again."},
        {{"Group is full", "member limit"}, "This group is full and not accepting new members."},
        {{"Group is inactive", "group_disabled", "Group has been deleted"},
         "This group is no longer active."},
        {{"Not a member", "not a member"}, "You're not a member of this group."},
        {{"Insufficient credits", "insufficient_credits", "No credits", "Storage limit",
          "storage_exceeded", "over the storage limit"},
         "Not enough photos. Buy a photo pack."},
        {{"Plan expired", "plan_expired"}, "Your plan has expired. Buy a photo pack to continue."},
        {{"PGRST", "PostgrestException"}, "Something went wrong. Please try again."},
        {{"ACCOUNT_DISABLED"}, "Your account has been disabled. Please contact support."},
        {{"User is banned", "banned"}, "Your account has been suspended. Please contact support."},
        {{"otp_expired", "Token has expired"}, "Code has expired. Please request a new one."},
    }};
    return rows;
}

// After the invalid-code and payment rows, which need more than one test.
const std::array<Row, 5> &trailingRows()
{
    // The pieces mix exception names with upper-case error codes; both are looked for as plain
    // parts of the text.
    static const std::array<Row, 5> rows{{
        {{"FileSystemException", "Cannot open file"},
         "Unable to access file. It may have been moved or deleted."},
        {{"UnsupportedFormatException", "UNSUPPORTED_FORMAT", "HEIC_NOT_SUPPORTED"},
         "This photo is in HEIC format, which this device can't open. "
         "On iPhone: Settings → Camera → Formats → Most Compatible."},
        {{"IMAGE_TOO_LARGE"}, "This photo is too large to process. Please choose a smaller one."},
        {{"DECODE_FAILED", "Failed to decode image"},
         "This photo couldn't be opened. It may be corrupted or in an unsupported format."},
        {{"storage/object-too-large", "Payload too large"},
         "File is too large. Please choose a smaller file."},
    }};
    return rows;
}

// A function's own message travels after "Exception:"; anything longer or still technical is
// not shown.
QString functionMessage(const QString &text)
{
    // Takes the text after the first "Exception:", up to the end of that line, since "." does not
    // match a line break. "FunctionException: Name is taken" gives "Name is taken".
    static const QRegularExpression pattern(QStringLiteral("Exception:\\s*(.+)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return ErrorMapper::kGenericMessage;
    const QString message = match.captured(1).trimmed();
    // A second "Exception" in the captured part marks a nested technical error:
    // "FunctionException: Exception: Name is taken" therefore gets the generic message.
    if (message.size() < 100 && !message.contains(QLatin1String("Exception")))
        return message;
    return ErrorMapper::kGenericMessage;
}

// The last resort: shows the error's own words if they are short and look like a sentence, else
// the generic message. The limit here is 79 characters, tighter than the 99 allowed for a
// function's message.
QString plainMessage(const QString &text)
{
    static const QRegularExpression exceptionPrefix(QStringLiteral("^Exception:\\s*"));
    static const QRegularExpression errorPrefix(QStringLiteral("^Error:\\s*"));
    // The prefixes are removed in this order, once each: "Exception: Error: Name is taken" loses
    // both. In the reverse order only "Error:" goes, and the "Exception" left over leads to the
    // generic message.
    QString cleaned = text;
    cleaned.remove(exceptionPrefix);
    cleaned.remove(errorPrefix);
    // Trimmed before the tests, so a text of blanks counts as empty and outer blanks do not count
    // towards the length.
    cleaned = cleaned.trimmed();
    // An empty sentence would show the user a blank notice.
    if (cleaned.isEmpty() || cleaned.size() >= 80 ||
        matchesAny(cleaned, {"Exception", "Stack", "package:", "#0"}))
        return ErrorMapper::kGenericMessage;
    return cleaned;
}

} // namespace

QString ErrorMapper::friendly(const QString &errorText)
{
    // These rows also come before the payment test: "Payment timed out" is answered as a timeout,
    // not as a failed payment.
    for (const Row &row : leadingRows()) {
        if (matchesAny(errorText, row.pieces))
            return row.answer;
    }
    // "Invalid" and "OTP" may stand apart, as in "Invalid or used OTP", so this needs two tests
    // joined by "and", which a row cannot express.
    if (errorText.contains(QLatin1String("invalid_otp")) ||
        (errorText.contains(QLatin1String("Invalid")) && errorText.contains(QLatin1String("OTP"))))
        return QStringLiteral("Invalid code. Please check and try again.");
    if (matchesAny(errorText, {"Razorpay", "payment", "Payment"})) {
        // A cancelled payment is told apart first, in both spellings, so that the user's own
        // choice is not reported as a failure.
        if (matchesAny(errorText, {"cancelled", "canceled"}))
            return QStringLiteral("Payment was cancelled.");
        return QStringLiteral("Payment failed. Please try again.");
    }
    // Checked before the function messages, so "FunctionException: IMAGE_TOO_LARGE" gets the
    // sentence about the photo's size and not the bare code.
    for (const Row &row : trailingRows()) {
        if (matchesAny(errorText, row.pieces))
            return row.answer;
    }
    if (matchesAny(errorText, {"Function call failed", "FunctionException"}))
        return functionMessage(errorText);
    return plainMessage(errorText);
}

QString ErrorMapper::friendly(const std::exception &error)
{
    // what() is read as UTF-8, the encoding in which AppException stores it. The "Exception: "
    // that AppException puts in front is removed again by plainMessage().
    return friendly(QString::fromUtf8(error.what()));
}

QString ErrorMapper::friendly(const std::exception_ptr &error)
{
    // An exception_ptr does not give access to what it holds, so it is rethrown and caught here. A
    // null pointer must not be rethrown and is skipped; it ends in the generic message, as does
    // anything not derived from std::exception.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const std::exception &e) {
        return friendly(e);
    } catch (...) {
    }
    return kGenericMessage;
}
