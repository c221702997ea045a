#include "await_blocking.h"

#include "main/app_info.h"
#include "main/app_startup.h"
#include "services/image_cache.h"

#include <QCoroSignal>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

/// A coroutine that waits for a signal nobody sends: a step that never finishes.
class Never : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void done();
};

} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

    static std::function<QCoro::Task<>()> record(QStringList &log, const QString &name)
    {
        return [&log, name]() -> QCoro::Task<> {
            log.append(name);
            co_return;
        };
    }

    static StartupHooks recordingHooks(QStringList &log)
    {
        StartupHooks hooks;
        hooks.ensureBinding = record(log, u"binding"_qs);
        hooks.readPackageInfo = record(log, u"package"_qs);
        hooks.initPushMessaging = record(log, u"push"_qs);
        hooks.initBackend = record(log, u"backend"_qs);
        hooks.initStorage = record(log, u"storage"_qs);
        hooks.initDeepLinks = record(log, u"deepLinks"_qs);
        hooks.loadUploadQueue = record(log, u"uploadQueue"_qs);
        hooks.reportClientContext = record(log, u"context"_qs);
        hooks.setImageCacheLimits = record(log, u"imageCache"_qs);
        return hooks;
    }

private Q_SLOTS:
    void stepsRunInTheirFixedOrder()
    {
        QStringList log;
        testing::awaitBlocking(StartupSequence(startupSteps(recordingHooks(log))).run());
        QCOMPARE(log, (QStringList{u"binding"_qs, u"package"_qs, u"push"_qs, u"backend"_qs,
                                   u"storage"_qs, u"deepLinks"_qs, u"uploadQueue"_qs, u"context"_qs,
                                   u"imageCache"_qs}));
    }

    void clientContextReportIsNotAwaited()
    {
        QStringList log;
        Never never;
        bool reportFinished = false;
        // Held only by the report's callable: tells whether some copy of it is still alive.
        auto capture = std::make_shared<int>(0);
        const std::weak_ptr<int> callableAlive = capture;
        {
            StartupHooks hooks = recordingHooks(log);
            hooks.reportClientContext = [&log, &never, &reportFinished,
                                         capture]() -> QCoro::Task<> {
                log.append(u"context started"_qs);
                co_await qCoro(&never, &Never::done);
                ++*capture; // the closure is read again after resuming
                reportFinished = true;
            };
            capture.reset();
            testing::awaitBlocking(StartupSequence(startupSteps(hooks)).run());
        } // the hooks, the steps and the sequence are gone; the report is still waiting
        QCOMPARE(log.last(), u"imageCache"_qs);
        QVERIFY(log.contains(u"context started"_qs));
        QVERIFY(!reportFinished);
        QVERIFY(!callableAlive.expired());
        Q_EMIT never.done(); // the detached report still completes later
        QTRY_VERIFY(reportFinished);
        QTRY_VERIFY(callableAlive.expired()); // and its callable is released once it ends
    }

    void aFailedStepStopsStartUpAndIsNamed()
    {
        QStringList log;
        StartupHooks hooks = recordingHooks(log);
        hooks.initStorage = []() -> QCoro::Task<> {
            throw std::runtime_error("store unreadable");
            co_return;
        };
        try {
            testing::awaitBlocking(StartupSequence(startupSteps(hooks)).run());
            QFAIL("start-up went on after a failed step");
        } catch (const StartupError &e) {
            QCOMPARE(e.step(), u"local store"_qs);
            QCOMPARE(QString::fromUtf8(e.what()), u"store unreadable"_qs);
        }
        QCOMPARE(log.last(), u"backend"_qs);
    }

    void defaultHooksSetVersionAndCacheLimits()
    {
        const StartupHooks hooks = StartupHooks::defaults();
        testing::awaitBlocking(hooks.readPackageInfo());
        QCOMPARE(AppInfo::instance().appVersion(), u"1.0.19+19"_qs);
        testing::awaitBlocking(hooks.setImageCacheLimits());
        QCOMPARE(ImageCache::instance().maxEntries(), 50);
        QCOMPARE(ImageCache::instance().maxBytes(), qint64(104857600));
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
