#include "utils/validators.h"
#include "utils/version_utils.h"

#include <QTest>

using namespace Qt::Literals::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

enum class Field
{
    Name,
    GroupName,
    InviteCode
};

std::optional<QString> validate(Field field, const QString &text)
{
    switch (field) {
    case Field::Name:
        return Validators::validateName(text);
    case Field::GroupName:
        return Validators::validateGroupName(text);
    case Field::InviteCode:
        return Validators::validateInviteCode(text);
    }
    return std::nullopt;
}

} // namespace

Q_DECLARE_METATYPE(Field)

class TestValidators final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void validators_data()
    {
        QTest::addColumn<Field>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("expected");
        const std::optional<QString> valid;

        QTest::newRow("name absent")
            << Field::Name << QString() << std::optional(u"Name is required"_s);
        QTest::newRow("name blanks")
            << Field::Name << u"   "_s << std::optional(u"Name is required"_s);
        QTest::newRow("name 1") << Field::Name << u" A "_s
                                << std::optional(u"Name must be at least 2 characters"_s);
        QTest::newRow("name 2") << Field::Name << u"Al"_s << valid;
        QTest::newRow("name 50 with blanks around")
            << Field::Name << u"  "_s + QString(50, u'n') + u" "_s << valid;
        QTest::newRow("name 51") << Field::Name << QString(51, u'n')
                                 << std::optional(u"Name must be less than 50 characters"_s);
        // Characters, not UTF-16 units: 50 emoji are 100 units.
        QTest::newRow("name 50 emoji") << Field::Name << u"😀"_s.repeated(50) << valid;

        QTest::newRow("group absent")
            << Field::GroupName << QString() << std::optional(u"Group name is required"_s);
        QTest::newRow("group 1") << Field::GroupName << u"G"_s
                                 << std::optional(u"Group name must be at least 2 characters"_s);
        QTest::newRow("group 100") << Field::GroupName << QString(100, u'g') << valid;
        QTest::newRow("group 101")
            << Field::GroupName << QString(101, u'g')
            << std::optional(u"Group name must be less than 100 characters"_s);

        QTest::newRow("code absent")
            << Field::InviteCode << QString() << std::optional(u"Invite code is required"_s);
        QTest::newRow("code with blanks") << Field::InviteCode << u" 12345678 "_s << valid;
        QTest::newRow("code 7") << Field::InviteCode << u"1234567"_s
                                << std::optional(u"Invite code must be 8 digits"_s);
        QTest::newRow("code 9") << Field::InviteCode << u"123456789"_s
                                << std::optional(u"Invite code must be 8 digits"_s);
        QTest::newRow("code 7 and a letter")
            << Field::InviteCode << u"1234567a"_s
            << std::optional(u"Invite code must contain only numbers"_s);
        QTest::newRow("code with inner blank")
            << Field::InviteCode << u"1234 678"_s
            << std::optional(u"Invite code must contain only numbers"_s);
        QTest::newRow("code in other digits")
            << Field::InviteCode << u"١٢٣٤٥٦٧٨"_s
            << std::optional(u"Invite code must contain only numbers"_s);
    }

    void validators()
    {
        QFETCH(Field, field);
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(validate(field, text), expected);
    }

    void versions_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("aIsOlder");
        QTest::newRow("patch") << u"1.2.0"_s << u"1.2.1"_s << true;
        QTest::newRow("build suffix ignored") << u"1.2.0+7"_s << u"1.2.1"_s << true;
        QTest::newRow("equal with builds") << u"1.2.1+7"_s << u"1.2.1+9"_s << false;
        QTest::newRow("numeric, not text") << u"1.10.0"_s << u"1.9.9"_s << false;
        QTest::newRow("numeric, not text, reversed") << u"1.9.9"_s << u"1.10.0"_s << true;
        QTest::newRow("two parts") << u"2.1"_s << u"2.1.0"_s << false;
        QTest::newRow("two parts older") << u"2.1"_s << u"2.1.1"_s << true;
        QTest::newRow("major decides") << u"2.0.0"_s << u"1.99.99"_s << false;
        QTest::newRow("fourth part ignored") << u"1.0.0.9"_s << u"1.0.0.1"_s << false;
        QTest::newRow("non-numeric part is 0") << u"1.x.5"_s << u"1.0.6"_s << true;
        QTest::newRow("defaults are never newer") << u"1.0.19+19"_s << u"0.0.0"_s << false;
        QTest::newRow("empty") << QString() << u"0.0.1"_s << true;
    }

    void versions()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, aIsOlder);
        QCOMPARE(VersionUtils::isLessThan(a, b), aIsOlder);
    }
};

QTEST_GUILESS_MAIN(TestValidators)
#include "tst_validators.moc"
