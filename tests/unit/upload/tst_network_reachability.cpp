#include "services/network_reachability.h"

#include <QNetworkInformation>
#include <QTest>

// The system's reachability loads its backend plug-ins (GLib, a system bus connection) only when
// the upload engine first asks, not when the engine is built at start-up.
class TestNetworkReachability final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void backendLoadsOnTheFirstQuestion()
    {
        const auto reachability = NetworkReachability::createSystem();
        QVERIFY(!QNetworkInformation::instance());

        const bool online = reachability->isOnline();
        QNetworkInformation *info = QNetworkInformation::instance();
        if (info) {
            QCOMPARE(online,
                     info->reachability() != QNetworkInformation::Reachability::Disconnected);
        } else {
            // No backend would load here: an unknown state counts as online.
            QVERIFY(online);
        }
        QCOMPARE(reachability->isOnline(), online);
        QCOMPARE(QNetworkInformation::instance(), info);
    }
};

QTEST_GUILESS_MAIN(TestNetworkReachability)
#include "tst_network_reachability.moc"
