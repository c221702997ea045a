// Every piece of QML that draws text must draw it as plain text: a group, folder, file or user
// name such as <img src="http://host/x.png"> read as markup makes the app fetch from that host.
// The rule, checked over every QML file of the app:
//  - Text, Label, TextEdit and TextArea set `textFormat: ….PlainText` in their own block
//    (AppText does; pieces built on it inherit it);
//  - no `textFormat:` anywhere names another format;
//  - Qt Quick Controls pieces that draw their `text`/`title` with the style's own label (AutoText)
//    are used only with a `contentItem` of ours, and tooltips go through AppToolTip.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

using namespace Qt::Literals::StringLiterals;

namespace {

const QStringList kTextTypes = {u"Text"_s, u"Label"_s, u"TextEdit"_s, u"TextArea"_s};
const QStringList kStyledTypes = {
    u"Button"_s,       u"CheckBox"_s,  u"RadioButton"_s, u"Switch"_s,        u"MenuItem"_s,
    u"ItemDelegate"_s, u"TabButton"_s, u"ToolButton"_s,  u"RoundButton"_s,   u"DelayButton"_s,
    u"Dialog"_s,       u"GroupBox"_s,  u"ComboBox"_s,    u"CheckDelegate"_s, u"SwitchDelegate"_s};

/// The source with comments removed and string literals emptied, so braces and words inside
/// them count for nothing; line breaks are kept for the line numbers.
QString codeOnly(const QString &source)
{
    QString out;
    out.reserve(source.size());
    for (qsizetype i = 0; i < source.size(); ++i) {
        const QChar c = source.at(i);
        const QChar next = i + 1 < source.size() ? source.at(i + 1) : QChar();
        if (c == u'/' && next == u'/') {
            while (i < source.size() && source.at(i) != u'\n')
                ++i;
            out += u'\n';
        } else if (c == u'/' && next == u'*') {
            i += 2;
            while (i + 1 < source.size() && !(source.at(i) == u'*' && source.at(i + 1) == u'/')) {
                if (source.at(i) == u'\n')
                    out += u'\n';
                ++i;
            }
            ++i;
        } else if (c == u'"' || c == u'\'' || c == u'`') {
            out += c;
            for (++i; i < source.size() && source.at(i) != c; ++i) {
                if (source.at(i) == u'\\')
                    ++i;
                else if (source.at(i) == u'\n')
                    out += u'\n';
            }
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

/// The text of the block whose "{" is at `open`, without its nested blocks.
QString ownBlock(const QString &code, qsizetype open)
{
    QString own;
    int depth = 0;
    for (qsizetype i = open; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == u'{') {
            ++depth;
            continue;
        }
        if (c == u'}') {
            if (--depth == 0)
                break;
            continue;
        }
        own += depth == 1 ? c : (c == u'\n' ? c : u' ');
    }
    return own;
}

/// "file:line: what" for each place of `source` that may show text as markup.
QStringList findings(const QString &fileName, const QString &source)
{
    QStringList found;
    const QString code = codeOnly(source);
    const auto lineOf = [&](qsizetype at) {
        return fileName + u':' + QString::number(code.left(at).count(u'\n') + 1) + u": "_s;
    };

    static const QRegularExpression element(
        uR"((?:^|[\s:;{])((?:[A-Za-z_][A-Za-z0-9_]*\.)?([A-Z][A-Za-z0-9_]*))\s*\{)"_s);
    static const QRegularExpression plainFormat(
        uR"(\btextFormat\s*:\s*(?:Text|TextEdit|Label|TextArea)\.PlainText\s*(?:;|\n|$))"_s);
    static const QRegularExpression contentItem(uR"(\bcontentItem\s*:)"_s);
    for (auto it = element.globalMatch(code); it.hasNext();) {
        const auto match = it.next();
        const QString type = match.captured(2);
        const qsizetype open = match.capturedEnd(0) - 1;
        if (kTextTypes.contains(type) && !plainFormat.match(ownBlock(code, open)).hasMatch())
            found << lineOf(open) + type + u" without textFormat: PlainText"_s;
        else if (kStyledTypes.contains(type) && !contentItem.match(ownBlock(code, open)).hasMatch())
            found << lineOf(open) + type + u" draws its text with the style's label"_s;
        else if (type == u"ToolTip"_s && !fileName.endsWith(u"AppToolTip.qml"_s))
            found << lineOf(open) + u"ToolTip instead of AppToolTip"_s;
    }

    static const QRegularExpression anyFormat(uR"(\btextFormat\s*:\s*([^\n;}]*))"_s);
    static const QRegularExpression plainValue(uR"(^\s*(?:Text|TextEdit)\.PlainText\s*$)"_s);
    for (auto it = anyFormat.globalMatch(code); it.hasNext();) {
        const auto match = it.next();
        if (!plainValue.match(match.captured(1)).hasMatch())
            found << lineOf(match.capturedStart(0)) + u"textFormat other than PlainText"_s;
    }

    static const QRegularExpression attachedToolTip(uR"(\bToolTip\.(?:text|visible|show)\b)"_s);
    for (auto it = attachedToolTip.globalMatch(code); it.hasNext();)
        found << lineOf(it.next().capturedStart(0)) + u"the style's ToolTip (use AppToolTip)"_s;
    return found;
}

} // namespace

class TestPlainText final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void theRuleCatchesMarkupAndPassesPlainText_data()
    {
        QTest::addColumn<QString>("qml");
        QTest::addColumn<int>("expected");

        QTest::newRow("raw Text with a name") << u"Item { Text { text: group.name } }"_s << 1;
        QTest::newRow("Text in an inline component")
            << u"Item {\n  contentItem: Text {\n    text: model.name\n  }\n}"_s << 1;
        QTest::newRow("Text set plain")
            << u"Text {\n  textFormat: Text.PlainText\n  text: name\n}"_s << 0;
        QTest::newRow("plain only in a child does not count")
            << u"Text {\n  text: name\n  Item { Text { textFormat: Text.PlainText } }\n}"_s << 1;
        QTest::newRow("plain only in a comment")
            << u"Text { // textFormat: Text.PlainText\n  text: name\n}"_s << 1;
        QTest::newRow("qualified Label") << u"QQC.Label { text: name }"_s << 1;
        QTest::newRow("TextArea without format") << u"TextArea { text: description }"_s << 1;
        QTest::newRow("AppText asks for rich text")
            << u"AppText {\n  textFormat: Text.RichText\n  text: name\n}"_s << 1;
        QTest::newRow("AppText as it is") << u"AppText { text: name }"_s << 0;
        QTest::newRow("style's Button label") << u"Button { text: name }"_s << 1;
        QTest::newRow("Button with our label")
            << u"Button {\n  text: name\n  contentItem: AppText { text: name }\n}"_s << 0;
        QTest::newRow("attached tooltip") << u"Item {\n  ToolTip.text: \"Open \" + name\n}"_s << 1;
        QTest::newRow("tooltip element") << u"Item { ToolTip { text: name } }"_s << 1;
        QTest::newRow("words in a string do not count")
            << u"AppText { text: \"Text { ToolTip.text }\" }"_s << 0;
        QTest::newRow("TextField is always plain") << u"TextField { text: name }"_s << 0;
    }

    void theRuleCatchesMarkupAndPassesPlainText()
    {
        QFETCH(QString, qml);
        QFETCH(int, expected);
        const QStringList found = findings(u"case.qml"_s, qml);
        QVERIFY2(found.size() == expected, qPrintable(found.join(u'\n')));
    }

    void everyAppViewShowsPlainText()
    {
        QDirIterator files(QStringLiteral(LUMIVAST_APP_SOURCE_DIR), {u"*.qml"_s}, QDir::Files,
                           QDirIterator::Subdirectories);
        QStringList found;
        int checked = 0;
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
            found << findings(file.fileName(), QString::fromUtf8(file.readAll()));
            ++checked;
        }
        QVERIFY2(checked > 50, "the app's QML files were not found");
        QVERIFY2(found.isEmpty(), qPrintable(found.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestPlainText)
#include "tst_plain_text.moc"
