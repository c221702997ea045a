/*
 * Checks how a JSON plan summary is read into a UserPlanModel and how PlanSummary unwraps a
 * service answer into one. The cases pin down three layers: the summary's own value, then the
 * embedded plan under "plans" or "plan", then a free-plan default. Null counts as missing, while a
 * value of the wrong type in a key that is read fails the whole record. The current time is passed
 * to fromJson as a fixed instant, so the day counts do not depend on when the tests run. JSON
 * comes from fixture files or from short literals inside the rows.
 */
#include "models/user_plan_model.h"
#include "record_test_support.h"
#include "services/plan_summary.h"

#include <QJsonArray>

#include <QTimeZone>

using namespace Qt::Literals::StringLiterals;

namespace {

// Seconds are fixed at zero, so the last argument is milliseconds, not seconds: utc(2025, 4, 1,
// 12, 0, 250) is 12:00:00.250.
QDateTime utc(int year, int month, int day, int hour, int minute = 0, int msec = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, 0, msec), QTimeZone::utc());
}

// Noon rather than midnight, so that expiries earlier and later in the day tell whole elapsed days
// apart from calendar days. Changing it shifts the expected counts in the daysUntilExpiry rows and
// in readsEmbeddedPlan.
const QDateTime kNow = utc(2025, 3, 1, 12);

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table for
// the slot of the same name, which then runs once per row. The two names must stay in step, or
// QFETCH finds no data.
class TestPlanRecords final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsFullSummary()
    {
        const UserPlanModel plan =
            UserPlanModel::fromJson(fixture(u"plan_summary_full.json"_s), kNow);
        QCOMPARE(plan.planName(), u"Pro"_s);
        QCOMPARE(plan.creditsRemaining(), 30);
        QCOMPARE(plan.creditsTotal(), 100);
        // The milliseconds must survive parsing. This expiry is 31 days after kNow, so the 12
        // expected below cannot have come from the date.
        QCOMPARE(plan.planExpiresAt(), utc(2025, 4, 1, 12, 0, 250));
        // The service's own count wins, truncated.
        QCOMPARE(plan.daysUntilExpiry(), 12);
        QVERIFY(!plan.isFreePlan());
    }

    void readsEmbeddedPlan()
    {
        const UserPlanModel plan =
            UserPlanModel::fromJson(fixture(u"plan_summary_nested.json"_s), kNow);
        QCOMPARE(plan.planName(), u"Event Pack"_s);
        QCOMPARE(plan.creditsRemaining(), 480);
        QCOMPARE(plan.creditsTotal(), 500);
        QCOMPARE(plan.planExpiresAt(), utc(2025, 3, 13, 11));
        // From 1 March 12:00 to 13 March 11:00 is 11 days and 23 hours, and the unfinished day is
        // dropped.
        QCOMPARE(plan.daysUntilExpiry(), 11);
        QVERIFY(!plan.isFreePlan());
    }

    void emptySummaryIsTheFreePlan()
    {
        // Absent keys and explicit nulls must lead to the same record, so both forms go through
        // the same checks.
        for (const QJsonObject &json :
             {QJsonObject(), row(R"({"plan_name": null, "credits_remaining": null,
                 "credits_total": null, "plan_expires_at": null, "days_until_expiry": null,
                 "is_free_plan": null, "plan_type": null, "plans": null, "plan": null})")}) {
            const UserPlanModel plan = UserPlanModel::fromJson(json, kNow);
            QCOMPARE(plan.planName(), u"Free Plan"_s);
            QCOMPARE(plan.creditsRemaining(), 0);
            QCOMPARE(plan.creditsTotal(), 0);
            QCOMPARE(plan.planExpiresAt(), std::nullopt);
            QCOMPARE(plan.daysUntilExpiry(), std::nullopt);
            QVERIFY(plan.isFreePlan());
            // Ties the defaults of fromJson to those of the default constructor. A new field whose
            // two defaults differ breaks this once it takes part in the comparison.
            QCOMPARE(plan, UserPlanModel());
        }
    }

    void planNameFallsBackToEmbeddedPlan_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("name");
        QTest::newRow("own name wins")
            << row(R"({"plan_name": "A", "plans": {"name": "B"}})") << u"A"_s;
        // The fallback depends on the key being missing or null, not on the text being empty, so
        // "" stays and "B" is not used.
        QTest::newRow("empty own name kept")
            << row(R"({"plan_name": "", "plans": {"name": "B"}})") << u""_s;
        QTest::newRow("plans") << row(R"({"plans": {"name": "B"}})") << u"B"_s;
        QTest::newRow("plan") << row(R"({"plan": {"name": "C"}})") << u"C"_s;
        QTest::newRow("plans wins over plan")
            << row(R"({"plans": {"name": "B"}, "plan": {"name": "C"}})") << u"B"_s;
        // A null "plans" counts as absent and lets "plan" be consulted.
        QTest::newRow("plans null: plan")
            << row(R"({"plans": null, "plan": {"name": "C"}})") << u"C"_s;
        // A list under "plans" is not null, so it still takes precedence over "plan". No name can
        // be read from it, and the result is the default rather than "C" or a failure.
        QTest::newRow("plans not a map")
            << row(R"({"plans": [{"name": "B"}], "plan": {"name": "C"}})") << u"Free Plan"_s;
        QTest::newRow("plan without name") << row(R"({"plans": {"credits": 5}})") << u"Free Plan"_s;
    }

    void planNameFallsBackToEmbeddedPlan()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, name);
        QCOMPARE(UserPlanModel::fromJson(json, kNow).planName(), name);
    }

    void creditsTotalFallsBackToEmbeddedPlan_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<int>("total");
        // Zero is a real total. Testing the value for truth instead of presence would wrongly give
        // 9 here.
        QTest::newRow("own total wins")
            << row(R"({"credits_total": 0, "plans": {"credits": 9}})") << 0;
        QTest::newRow("embedded credits") << row(R"({"plan": {"credits": 9}})") << 9;
        QTest::newRow("neither") << row(R"({"plans": {}})") << 0;
    }

    void creditsTotalFallsBackToEmbeddedPlan()
    {
        QFETCH(QJsonObject, json);
        QFETCH(int, total);
        QCOMPARE(UserPlanModel::fromJson(json, kNow).creditsTotal(), total);
    }

    void daysUntilExpiry_data()
    {
        QTest::addColumn<QJsonObject>("json");
        // QVariant rather than int, because an invalid QVariant can express "no count", which must
        // stay distinct from 0.
        QTest::addColumn<QVariant>("days");
        QTest::newRow("a minute short of 12 days")
            << row(R"({"plan_expires_at": "2025-03-13T11:59:00+00:00"})") << QVariant(11);
        QTest::newRow("exactly 12 days")
            << row(R"({"plan_expires_at": "2025-03-13T12:00:00Z"})") << QVariant(12);
        // 17:30 at +05:30 is 12:00 UTC, exactly 12 days after kNow. Ignoring the offset would also
        // give 12 here, with five and a half hours to spare.
        QTest::newRow("offset counted")
            << row(R"({"plan_expires_at": "2025-03-13T17:30:00+05:30"})") << QVariant(12);
        QTest::newRow("microseconds")
            << row(R"({"plan_expires_at": "2025-03-31T12:00:00.123456+00:00"})") << QVariant(30);
        // Minus 36 hours is -1.5 days, which truncates toward zero to -1; rounding down would give
        // -2.
        QTest::newRow("36 hours past")
            << row(R"({"plan_expires_at": "2025-02-28T00:00:00Z"})") << QVariant(-1);
        // Less than a day past still reads as 0, so a count of 0 does not tell whether the plan
        // has already expired.
        QTest::newRow("10 hours past")
            << row(R"({"plan_expires_at": "2025-03-01T02:00:00Z"})") << QVariant(0);
        QTest::newRow("service count wins")
            << row(R"({"plan_expires_at": "2025-03-13T12:00:00Z", "days_until_expiry": 3})")
            << QVariant(3);
        // A fractional count from the service is accepted and cut toward zero, unlike fractional
        // credits, which fail the record.
        QTest::newRow("negative count truncated")
            << row(R"({"days_until_expiry": -2.7})") << QVariant(-2);
        QTest::newRow("count without expiry")
            << row(R"({"days_until_expiry": 45})") << QVariant(45);
        QTest::newRow("null count: computed")
            << row(R"({"plan_expires_at": "2025-03-02T12:00:00Z", "days_until_expiry": null})")
            << QVariant(1);
        QTest::newRow("no expiry") << QJsonObject() << QVariant();
    }

    void daysUntilExpiry()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QVariant, days);
        const std::optional<int> read = UserPlanModel::fromJson(json, kNow).daysUntilExpiry();
        // Presence is compared first, since toInt() on an invalid QVariant gives 0 and would hide
        // the difference between no count and a count of zero.
        QCOMPARE(read.has_value(), days.isValid());
        if (read)
            QCOMPARE(*read, days.toInt());
    }

    void freePlan_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<bool>("free");
        // A missing type counts as free, in line with the default plan name.
        QTest::newRow("no flag, no type") << QJsonObject() << true;
        QTest::newRow("flag wins over type")
            << row(R"({"is_free_plan": false, "plan_type": "free"})") << false;
        QTest::newRow("flag true, paid type")
            << row(R"({"is_free_plan": true, "plan_type": "paid"})") << true;
        QTest::newRow("type free") << row(R"({"plan_type": "free"})") << true;
        QTest::newRow("type paid") << row(R"({"plan_type": "paid"})") << false;
        // Only the exact text "free" matches among the types given here; "Free" is treated as a
        // paid type.
        QTest::newRow("type case matters") << row(R"({"plan_type": "Free"})") << false;
        QTest::newRow("embedded type") << row(R"({"plans": {"plan_type": "paid"}})") << false;
        QTest::newRow("own type wins")
            << row(R"({"plan_type": "free", "plans": {"plan_type": "paid"}})") << true;
        QTest::newRow("null flag: type")
            << row(R"({"is_free_plan": null, "plan_type": "paid"})") << false;
    }

    void freePlan()
    {
        QFETCH(QJsonObject, json);
        QFETCH(bool, free);
        QCOMPARE(UserPlanModel::fromJson(json, kNow).isFreePlan(), free);
    }

    void wrongTypeFailsTheRecord_data()
    {
        QTest::addColumn<QJsonObject>("json");
        QTest::addColumn<QString>("key");
        // Part of the offending value that the failure is expected to carry. It is left as a null
        // string in rows that state no expected value text.
        QTest::addColumn<QString>("valueText");
        QTest::newRow("credits_remaining text")
            << row(R"({"credits_remaining": "30"})") << u"credits_remaining"_s << u"30"_s;
        QTest::newRow("credits_remaining fraction")
            << row(R"({"credits_remaining": 2.5})") << u"credits_remaining"_s << u"2.5"_s;
        QTest::newRow("credits_total bool")
            << row(R"({"credits_total": true})") << u"credits_total"_s << QString();
        // The key expected for an embedded value is the inner one, "credits", without the name of
        // the object around it.
        QTest::newRow("embedded credits fraction")
            << row(R"({"plans": {"credits": 7.5}})") << u"credits"_s << u"7.5"_s;
        QTest::newRow("plan_name number")
            << row(R"({"plan_name": 4})") << u"plan_name"_s << QString();
        QTest::newRow("embedded name number")
            << row(R"({"plan": {"name": 4}})") << u"name"_s << QString();
        QTest::newRow("expiry not a date") << row(R"({"plan_expires_at": "next Tuesday"})")
                                           << u"plan_expires_at"_s << u"Tuesday"_s;
        QTest::newRow("expiry number")
            << row(R"({"plan_expires_at": 1741000000})") << u"plan_expires_at"_s << QString();
        QTest::newRow("days text")
            << row(R"({"days_until_expiry": "12"})") << u"days_until_expiry"_s << QString();
        // 1e15 is a whole number but far above the int maximum of 2147483647, so it must fail
        // instead of wrapping or being clamped.
        QTest::newRow("days beyond int")
            << row(R"({"days_until_expiry": 1e15})") << u"days_until_expiry"_s << QString();
        QTest::newRow("free flag text")
            << row(R"({"is_free_plan": "false"})") << u"is_free_plan"_s << QString();
        QTest::newRow("plan_type number")
            << row(R"({"plan_type": 0})") << u"plan_type"_s << QString();
    }

    void wrongTypeFailsTheRecord()
    {
        QFETCH(QJsonObject, json);
        QFETCH(QString, key);
        QFETCH(QString, valueText);
        // The record is discarded because the failure has to come out of the call itself; the key
        // and the value text are then matched against it.
        QVERIFY(failsNaming([&] { (void)UserPlanModel::fromJson(json, kNow); }, key, valueText));
    }

    void keysNotUsedMayHoldAnything()
    {
        // The full fixture has its own name and total, so the malformed ones inserted below are
        // not reached. With a fixture lacking either, the same embedded plan would fail the
        // record.
        QJsonObject json = fixture(u"plan_summary_full.json"_s);
        json.insert(u"storage_percent_used"_s, u"ten"_s);
        json.insert(u"plan_status"_s, 3);
        // The embedded plan is consulted only for what the summary lacks.
        json.insert(u"plans"_s, QJsonObject{{u"name"_s, 5}, {u"credits"_s, u"x"_s}});
        QCOMPARE(UserPlanModel::fromJson(json, kNow),
                 UserPlanModel::fromJson(fixture(u"plan_summary_full.json"_s), kNow));
    }

    // The procedure answers an object; some deployments wrap it in a one-row list.
    void answerShapes_data()
    {
        QTest::addColumn<QJsonValue>("answer");
        QTest::addColumn<int>("credits"); // -1: no record
        const QJsonObject summary{{u"credits_remaining"_s, 12}};
        QTest::newRow("object") << QJsonValue(summary) << 12;
        QTest::newRow("one-row list") << QJsonValue(QJsonArray{summary}) << 12;
        QTest::newRow("empty list") << QJsonValue(QJsonArray{}) << -1;
        // Two rows are refused as a whole; the first is not picked, even though both are equal
        // here.
        QTest::newRow("two rows") << QJsonValue(QJsonArray{summary, summary}) << -1;
        QTest::newRow("list of a number") << QJsonValue(QJsonArray{5}) << -1;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << -1;
        QTest::newRow("text") << QJsonValue(u"12"_s) << -1;
    }
    void answerShapes()
    {
        QFETCH(QJsonValue, answer);
        QFETCH(int, credits);
        const std::optional<UserPlanModel> plan = PlanSummary::fromAnswer(answer);
        // The -1 marker works because the credits in the valid rows are not negative, so the sign
        // alone says whether a record is expected.
        QCOMPARE(plan.has_value(), credits >= 0);
        if (plan)
            QCOMPARE(plan->creditsRemaining(), credits);
    }

    void aBrokenAnswerFailsInsteadOfReadingAsNoCredits()
    {
        // The shape is valid, a one-row list, but the content is not. That must surface as a
        // failure, because an empty result would look the same as an answer without a record.
        const QJsonArray wrapped{QJsonObject{{u"credits_remaining"_s, u"lots"_s}}};
        QVERIFY(failsNaming([&] { (void)PlanSummary::fromAnswer(wrapped); }, u"credits_remaining"_s,
                            u"lots"_s));
    }
};

// No GUI is needed here, so the application object is a QCoreApplication. The .moc include after
// it is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestPlanRecords)
#include "tst_plan_records.moc"
