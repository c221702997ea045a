// Sign-in pieces without the service: phone parsing, the country table and its list model, the
// countdown text, error statuses, the client report and the phone step's checks.
#include "controllers/auth_controller.h"
#include "controllers/otp_controller.h"
#include "controllers/profile_controller.h"
#include "models/country_list_model.h"
#include "services/client_context_service.h"
#include "utils/app_exception.h"
#include "utils/app_toast.h"
#include "utils/country_table.h"
#include "utils/phone_number.h"

#include "shown_toasts.h"

#include <supabase/exceptions.h>

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

#include <stdexcept>

using namespace Qt::Literals::StringLiterals;

class TestSigninUnits final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void countryTable()
    {
        const auto &all = CountryTable::all();
        QVERIFY(all.size() > 200);
        QSet<QString> codes;
        for (qsizetype i = 0; i < all.size(); ++i) {
            const Country &c = all.at(i);
            QCOMPARE(c.isoCode.size(), 2);
            QVERIFY2(!codes.contains(c.isoCode), qPrintable(c.isoCode));
            codes.insert(c.isoCode);
            QVERIFY2(!c.dialCode.isEmpty() && c.dialCode.size() <= 4, qPrintable(c.isoCode));
            QVERIFY2(c.minLength > 0 && c.minLength <= c.maxLength, qPrintable(c.isoCode));
        }
        const Country *india = CountryTable::find(u"in"_s);
        QVERIFY(india);
        QCOMPARE(india->name, u"India"_s);
        QCOMPARE(india->dialCode, u"91"_s);
        QCOMPARE(CountryTable::find(u"US"_s)->dialCode, u"1"_s);
        QCOMPARE(CountryTable::findOrDefault(u"XX"_s).isoCode, u"IN"_s);
        QCOMPARE(CountryTable::find(u"XX"_s), nullptr);
        // Sorted by English name.
        QCOMPARE(all.first().name, u"Afghanistan"_s);
        QVERIFY(all.indexOf(*CountryTable::find(u"IN"_s)) <
                all.indexOf(*CountryTable::find(u"US"_s)));
    }

    void parseE164_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<QString>("iso"); // empty: none
        QTest::addColumn<QString>("national");

        QTest::newRow("country code 1, US preferred")
            << u"+12125551234"_s << u"US"_s << u"US"_s << u"2125551234"_s;
        // Canada is the first country in table order whose dial code is just "1".
        QTest::newRow("country code 1, IN preferred")
            << u"+12125551234"_s << u"IN"_s << u"CA"_s << u"2125551234"_s;
        QTest::newRow("four-digit prefix beats 1")
            << u"+16845551234"_s << u"US"_s << u"AS"_s << u"5551234"_s;
        QTest::newRow("India") << u"+919876543210"_s << u"IN"_s << u"IN"_s << u"9876543210"_s;
        QTest::newRow("without plus") << u"919876543210"_s << u"US"_s << u"IN"_s << u"9876543210"_s;
        // Guernsey comes before the United Kingdom among the countries with dial code 44.
        QTest::newRow("separators dropped, first in table order")
            << u"+44 (20) 7946-0958"_s << u"IN"_s << u"GG"_s << u"2079460958"_s;
        QTest::newRow("separators dropped, preferred")
            << u"+44 (20) 7946-0958"_s << u"GB"_s << u"GB"_s << u"2079460958"_s;
        QTest::newRow("shared code, preferred wins")
            << u"+447700900123"_s << u"JE"_s << u"JE"_s << u"7700900123"_s;
        QTest::newRow("three-digit code")
            << u"+358401234567"_s << u"IN"_s << u"AX"_s << u"401234567"_s;
        // "91" would leave no national digit, and no country has the dial code "9".
        QTest::newRow("prefix needs a digit after it")
            << u"+91"_s << u"IN"_s << QString() << QString();
        QTest::newRow("empty") << QString() << u"IN"_s << QString() << QString();
        QTest::newRow("only plus") << u"+"_s << u"IN"_s << QString() << QString();
        QTest::newRow("garbage") << u"abc-def"_s << u"IN"_s << QString() << QString();
        QTest::newRow("single digit") << u"+1"_s << u"US"_s << QString() << QString();
        QTest::newRow("unknown codes") << u"+0000"_s << u"IN"_s << QString() << QString();
    }

    void parseE164()
    {
        QFETCH(QString, raw);
        QFETCH(QString, preferred);
        QFETCH(QString, iso);
        QFETCH(QString, national);
        const auto parsed = parseE164Number(raw, preferred);
        if (iso.isEmpty()) {
            QVERIFY(!parsed);
            return;
        }
        QVERIFY(parsed);
        QCOMPARE(parsed->country.isoCode, iso);
        QCOMPARE(parsed->nationalNumber, national);
        QCOMPARE(parsed->e164(), u'+' + parsed->country.dialCode + national);
    }

    void countrySearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("mustContain");
        QTest::addColumn<QStringList>("mustNotContain");
        QTest::newRow("dial code 91") << u"91"_s << QStringList{u"IN"_s} << QStringList{u"US"_s};
        QTest::newRow("in: name and ISO code")
            << u"in"_s << QStringList{u"IN"_s, u"CN"_s, u"AR"_s, u"PH"_s}
            << QStringList{u"US"_s, u"DE"_s};
        QTest::newRow("case-insensitive name")
            << u"GERM"_s << QStringList{u"DE"_s} << QStringList{u"IN"_s};
        QTest::newRow("no match") << u"zzzz"_s << QStringList{} << QStringList{u"IN"_s};
    }

    void countrySearch()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, mustContain);
        QFETCH(QStringList, mustNotContain);
        CountryListModel model;
        QAbstractItemModelTester tester(&model);
        QSignalSpy countSpy(&model, &CountryListModel::countChanged);
        QCOMPARE(model.rowCount(), CountryTable::all().size());
        model.setQuery(query);
        QCOMPARE(countSpy.count(), 1);
        QStringList codes;
        for (int row = 0; row < model.rowCount(); ++row) {
            const QString code =
                model.data(model.index(row), CountryListModel::IsoCodeRole).toString();
            codes << code;
            // Every row matches by name, dial code or ISO code.
            const QString name =
                model.data(model.index(row), CountryListModel::NameRole).toString().toLower();
            const QString dial =
                model.data(model.index(row), CountryListModel::DialCodeRole).toString();
            const QString needle = query.toLower();
            QVERIFY(name.contains(needle) || dial.contains(needle) ||
                    code.toLower().contains(needle));
        }
        for (const QString &code : mustContain)
            QVERIFY2(codes.contains(code), qPrintable(code));
        for (const QString &code : mustNotContain)
            QVERIFY2(!codes.contains(code), qPrintable(code));
        if (!codes.isEmpty())
            QCOMPARE(model.get(0).value(u"isoCode"_s).toString(), codes.first());
        QVERIFY(model.get(-1).isEmpty());
    }

    void countdownText_data()
    {
        QTest::addColumn<int>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("60") << 60 << u"01:00"_s;
        QTest::newRow("59") << 59 << u"00:59"_s;
        QTest::newRow("9") << 9 << u"00:09"_s;
        QTest::newRow("0") << 0 << u"00:00"_s;
        QTest::newRow("125") << 125 << u"02:05"_s;
    }

    void countdownText()
    {
        QFETCH(int, seconds);
        QFETCH(QString, text);
        QCOMPARE(OtpController::formatCountdown(seconds), text);
    }

    void functionExceptionStatus()
    {
        QCOMPARE(OtpController::parseFunctionExceptionStatus(
                     supabase::FunctionException(410, QJsonValue(), u"Gone"_s)),
                 410);
        QCOMPARE(OtpController::parseFunctionExceptionStatus(
                     AppException(u"relay failed, status:  503 upstream"_s)),
                 503);
        QCOMPARE(OtpController::parseFunctionExceptionStatus(
                     std::runtime_error("FunctionException(status:404, details: x)")),
                 404);
        QCOMPARE(OtpController::parseFunctionExceptionStatus(
                     supabase::NetworkException(supabase::NetworkException::Kind::Refused,
                                                u"SocketException: Connection refused"_s)),
                 -1);
    }

    void timezoneText_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("offset");
        QTest::newRow("India") << QByteArray("Asia/Kolkata") << u"(UTC+05:30)"_s;
        QTest::newRow("Newfoundland winter") << QByteArray("America/St_Johns") << u"(UTC-03:30)"_s;
        QTest::newRow("UTC") << QByteArray("UTC") << u"(UTC+00:00)"_s;
        QTest::newRow("Nepal") << QByteArray("Asia/Kathmandu") << u"(UTC+05:45)"_s;
    }

    void timezoneText()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QString, offset);
        const QTimeZone tz(zone);
        QVERIFY(tz.isValid());
        const QDateTime january(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
        const QString text = ClientContextService::timezoneText(tz, january);
        QVERIFY2(text.endsWith(u' ' + offset), qPrintable(text));
        QVERIFY(text.size() > offset.size() + 1);
        QVERIFY(ClientContextService::timezoneText(QTimeZone(), january).isEmpty());
    }

    void clientContextPayload()
    {
        auto &service = ClientContextService::instance();
        const QDateTime now(QDate(2026, 3, 1), QTime(8, 9, 10, 123), Qt::UTC);
        const QJsonObject withUser =
            service.payload(u"app_start"_s, std::nullopt, u"user-1"_s, std::nullopt, now);
        QVERIFY(!withUser.contains(u"phone"_s));
        QCOMPARE(withUser.value(u"user_id"_s).toString(), u"user-1"_s);
        QCOMPARE(withUser.value(u"trigger_source"_s).toString(), u"app_start"_s);
        QCOMPARE(withUser.value(u"client_time"_s).toString(), u"2026-03-01T08:09:10.123Z"_s);
        QVERIFY(withUser.contains(u"locale"_s));
        QVERIFY(withUser.contains(u"timezone"_s));
        QVERIFY(!withUser.value(u"platform"_s).toString().isEmpty());
        QVERIFY(!withUser.contains(u"extra"_s));

        const QJsonObject withPhone = service.payload(u"otp_verified"_s, u"+15555550101"_s, u""_s,
                                                      QJsonObject{{u"k"_s, 1}}, now);
        QCOMPARE(withPhone.value(u"phone"_s).toString(), u"+15555550101"_s);
        QVERIFY(!withPhone.contains(u"user_id"_s));
        QCOMPARE(withPhone.value(u"extra"_s).toObject().value(u"k"_s).toInt(), 1);
    }

    void consentRequiredBeforeSending()
    {
        AuthController controller;
        controller.updatePhone(u"IN"_s, u"+91"_s, u"9876543210"_s);
        QCOMPARE(controller.fullPhone(), u"+919876543210"_s);
        QSignalSpy sent(&controller, &AuthController::codeSent);
        QVERIFY(testing::dismissAllToasts());
        controller.sendOtp();
        const auto toasts = testing::shownToasts();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts.first().kind, int(AppToast::Warning));
        QCOMPARE(toasts.first().message, AuthController::kTermsMessage);
        QVERIFY(!controller.isLoading());
        QVERIFY(controller.error().isEmpty());
        QCOMPARE(sent.count(), 0);
    }

    void shortNumberRejected_data()
    {
        QTest::addColumn<QString>("dial");
        QTest::addColumn<QString>("national");
        QTest::newRow("91 with six digits") << u"+91"_s << u"987654"_s;
        QTest::newRow("empty") << u"+91"_s << QString();
        QTest::newRow("1 with seven digits") << u"+1"_s << u"2125551"_s;
    }

    void shortNumberRejected()
    {
        QFETCH(QString, dial);
        QFETCH(QString, national);
        AuthController controller;
        controller.toggleTerms(true);
        controller.updatePhone(u"IN"_s, dial, national);
        QSignalSpy sent(&controller, &AuthController::codeSent);
        controller.sendOtp();
        QCOMPARE(controller.error(), AuthController::kInvalidPhoneMessage);
        QVERIFY(!controller.isLoading());
        QCOMPARE(sent.count(), 0);
        // Ticking the box again clears the message; a null value unticks.
        controller.toggleTerms(true);
        QVERIFY(controller.error().isEmpty());
        controller.toggleTerms(QVariant());
        QVERIFY(!controller.termsAccepted());
    }

    void legalUrls()
    {
        QVERIFY(AuthController::termsUrl().endsWith(u"/terms-and-conditions"_s));
        QVERIFY(AuthController::privacyUrl().endsWith(u"/privacy-policy"_s));
        QVERIFY(QUrl(AuthController::termsUrl()).isValid());
        QVERIFY(!QUrl(AuthController::termsUrl()).host().isEmpty());
    }

    void profileNameCheck_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << QString() << u"Name is required"_s;
        QTest::newRow("one letter") << u" A "_s << u"Name must be at least 2 characters"_s;
        QTest::newRow("fine") << u"Asha"_s << QString();
    }

    void profileNameCheck()
    {
        QFETCH(QString, name);
        QFETCH(QString, error);
        ProfileController controller;
        controller.setNameText(name);
        QCOMPARE(controller.validateName(), error.isEmpty());
        QCOMPARE(controller.nameError(), error);
        // A corrected name clears the message while typing.
        controller.setNameText(u"Asha Verma"_s);
        QVERIFY(controller.nameError().isEmpty());
    }
};

QTEST_MAIN(TestSigninUnits)

#include "tst_signin_units.moc"
