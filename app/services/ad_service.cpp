#include "services/ad_service.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAds, "lumivast.ads")

using namespace Qt::Literals::StringLiterals;

AdService &AdService::instance()
{
    static AdService service([](QString name, OrderedParams body) {
        return SupabaseService::instance().invokeFunction(std::move(name), std::move(body));
    });
    return service;
}

AdService::AdService(FunctionCall invokeFunction, QObject *parent)
    : QObject(parent)
    , m_invokeFunction(std::move(invokeFunction))
{}

QCoro::Task<bool> AdService::showInterstitialAd()
{
    co_return false;
}

QCoro::Task<> AdService::recordInterstitialView(QString groupId)
{
    // Built before the await: GCC 12 cannot keep string literals inside a co_await expression.
    const QString function = u"record-ad-view"_s;
    const OrderedParams body{{u"group_id"_s, groupId}};
    try {
        co_await m_invokeFunction(function, body);
        qCDebug(lcAds).noquote() << u"Interstitial view recorded for group="_s + groupId;
    } catch (const std::exception &error) {
        qCDebug(lcAds).noquote() << u"Record interstitial view failed: "_s +
                                        QString::fromUtf8(error.what());
    }
}

QCoro::Task<> AdService::onViewerClosed(int qualifiedViews, QString groupId)
{
    if (qualifiedViews < minViews())
        co_return;
    if (co_await showInterstitialAd())
        co_await recordInterstitialView(std::move(groupId));
}
