/*
 * Exercises the toast list model through its one shared instance: showing, ordering, timed
 * closing, early dismissal and calls from another thread. A toast leaves in two steps, first
 * marked as closing and later removed, so the tests check the role at once and wait for the row
 * count. Since the instance outlives each test, cleanup() must empty it before the next one may
 * count rows.
 */
#include "utils/app_toast.h"

#include <QAbstractItemModelTester>
#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

using namespace Qt::Literals::StringLiterals;

class TestAppToast final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void kinds_data();
    void kinds();
    void newestOnTop();
    void closesByItself();
    void dismissClosesEarly();
    void dismissIgnoresUnknownAndRepeated();
    void showFromWorkerThread();

private:
    static int idAt(int row);
    // Stays attached to the shared model from initTestCase() on, so a broken insert or remove
    // signal in any later test is reported as a test failure.
    std::unique_ptr<QAbstractItemModelTester> m_tester;
};

int TestAppToast::idAt(int row)
{
    const AppToast &model = AppToast::instance();
    return model.data(model.index(row), AppToast::ToastIdRole).toInt();
}

void TestAppToast::initTestCase()
{
    m_tester = std::make_unique<QAbstractItemModelTester>(
        &AppToast::instance(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QHash<int, QByteArray> roles = AppToast::instance().roleNames();
    // Uses the bare number and not the enum name, so moving the first role to another value would
    // be noticed.
    QCOMPARE(roles.value(Qt::UserRole + 1), "toastId");
    QCOMPARE(roles.value(AppToast::ClosingRole), "closing");
}

// Runs after every test function and every data row. dismiss() only marks a toast, so rows do not
// shift while the loop walks over them. The removal happens later, while QTRY_COMPARE runs the
// event loop.
void TestAppToast::cleanup()
{
    AppToast &model = AppToast::instance();
    for (int row = 0; row < model.rowCount(); ++row)
        model.dismiss(idAt(row));
    QTRY_COMPARE(model.rowCount(), 0);
}

void TestAppToast::kinds_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("title");

    QTest::newRow("success with title") << int(AppToast::Success) << u"Saved"_s;
    QTest::newRow("error") << int(AppToast::Error) << QString();
    QTest::newRow("info") << int(AppToast::Info) << u"Desktop"_s;
    QTest::newRow("warning") << int(AppToast::Warning) << QString();
}

void TestAppToast::kinds()
{
    QFETCH(int, kind);
    QFETCH(QString, title);
    const QString message = u"Message for kind %1"_s.arg(kind);
    switch (AppToast::Kind(kind)) {
    case AppToast::Success:
        AppToast::success(message, title);
        break;
    case AppToast::Error:
        AppToast::error(message, title);
        break;
    case AppToast::Info:
        AppToast::info(message, title);
        break;
    case AppToast::Warning:
        AppToast::warning(message, title);
        break;
    }
    const AppToast &model = AppToast::instance();
    // Counting exactly one row relies on cleanup() having emptied the model after the previous
    // kind.
    QCOMPARE(model.rowCount(), 1);
    const QModelIndex row = model.index(0);
    QCOMPARE(model.data(row, AppToast::KindRole).toInt(), kind);
    QCOMPARE(model.data(row, AppToast::MessageRole).toString(), message);
    QCOMPARE(model.data(row, AppToast::TitleRole).toString(), title);
    QCOMPARE(model.data(row, AppToast::ClosingRole).toBool(), false);
}

void TestAppToast::newestOnTop()
{
    AppToast &model = AppToast::instance();
    const int first = model.show(AppToast::Info, u"first"_s);
    const int second = model.show(AppToast::Info, u"second"_s);
    QVERIFY(first != second);
    QCOMPARE(model.rowCount(), 2);
    QCOMPARE(idAt(0), second);
    QCOMPARE(idAt(1), first);
}

void TestAppToast::closesByItself()
{
    AppToast &model = AppToast::instance();
    // An insertion does not emit dataChanged, so the single signal expected below is the change to
    // closing.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.show(AppToast::Success, u"Done"_s);
    QCOMPARE(model.data(model.index(0), AppToast::ClosingRole).toBool(), false);

    // First it is marked closing (the overlay animates it out), then it leaves the model.
    QTRY_COMPARE_WITH_TIMEOUT(changed.size(), 1, AppToast::kLifetimeMs + 2000);
    QCOMPARE(model.data(model.index(0), AppToast::ClosingRole).toBool(), true);
    QTRY_COMPARE(model.rowCount(), 0);
}

void TestAppToast::dismissClosesEarly()
{
    AppToast &model = AppToast::instance();
    const int kept = model.show(AppToast::Info, u"kept"_s);
    const int closed = model.show(AppToast::Error, u"closed"_s);
    model.dismiss(closed);
    // The later toast sits at row 0, so the dismissed one is on top and the kept one at row 1.
    // Once the removal is done the kept toast moves up to row 0.
    QCOMPARE(model.data(model.index(0), AppToast::ClosingRole).toBool(), true);
    QCOMPARE(model.data(model.index(1), AppToast::ClosingRole).toBool(), false);
    QTRY_COMPARE(model.rowCount(), 1);
    QCOMPARE(idAt(0), kept);
}

void TestAppToast::dismissIgnoresUnknownAndRepeated()
{
    AppToast &model = AppToast::instance();
    const int id = model.show(AppToast::Warning, u"once"_s);
    model.dismiss(id + 1000);
    QCOMPARE(model.data(model.index(0), AppToast::ClosingRole).toBool(), false);
    // Created after the dismissal of the unknown id, so it counts only the two real calls. The
    // second finds the toast already closing and must not signal again.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    model.dismiss(id);
    model.dismiss(id);
    QCOMPARE(changed.size(), 1);
    QTRY_COMPARE(model.rowCount(), 0);
    // The id now belongs to a removed row, and dismissing it must change nothing.
    model.dismiss(id);
    QCOMPARE(model.rowCount(), 0);
}

void TestAppToast::showFromWorkerThread()
{
    AppToast &model = AppToast::instance();
    std::unique_ptr<QThread> worker(
        QThread::create([] { AppToast::warning(u"from a worker"_s, u"Upload"_s); }));
    worker->start();
    // The main thread is blocked here and handles no events. A call that waited for the main
    // thread would therefore hang until the 5 s limit, so the toast has to be queued.
    QVERIFY(worker->wait(5000));
    // The queued toast arrives only now, as the waiting macro runs the event loop.
    QTRY_COMPARE(model.rowCount(), 1);
    QCOMPARE(model.data(model.index(0), AppToast::MessageRole).toString(), u"from a worker"_s);
    // The model must belong to the main thread even when a worker thread asks for a toast.
    QCOMPARE(model.thread(), QCoreApplication::instance()->thread());
}

QTEST_GUILESS_MAIN(TestAppToast)
#include "tst_app_toast.moc"
