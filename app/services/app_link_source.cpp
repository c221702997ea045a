#include "services/app_link_source.h"

#include "main/app_runtime.h"
#include "utils/app_exception.h"

#include <QPointer>
#include <QRegularExpression>
#include <QStringDecoder>

using namespace Qt::Literals::StringLiterals;

AppLinkSource::AppLinkSource(QList<QByteArray> initialArguments, LaterArgumentsWatch watch,
                             QObject *parent)
    : QObject(parent)
    , m_initialArguments(std::move(initialArguments))
    , m_watch(std::move(watch))
{}

AppLinkSource &AppLinkSource::platform()
{
    static AppLinkSource source(AppRuntime::arguments(), [](ArgumentsReceiver receiver) {
        AppRuntime::watchLaterArguments(std::move(receiver));
    });
    return source;
}

AppLinkSource::Parsed AppLinkSource::parseArgument(const QByteArray &argument)
{
    static const QRegularExpression linkStart(u"^(?:lumivast:|[A-Za-z][A-Za-z0-9+.-]*://)"_s,
                                              QRegularExpression::CaseInsensitiveOption);
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(argument);
    if (utf8.hasError())
        return argument.startsWith("lumivast:") || argument.contains("://")
                   ? Parsed(u"link is not valid UTF-8"_s)
                   : Parsed();
    if (!linkStart.match(text).hasMatch())
        return {};
    if (text.size() > kMaxLinkLength)
        return u"link too long (%1 characters)"_s.arg(text.size());
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return u"malformed link"_s;
    const QString scheme = url.scheme();
    if (scheme != u"lumivast"_s && scheme != u"https"_s && scheme != u"http"_s)
        return u"unsupported link scheme: %1"_s.arg(scheme.left(32));
    return url;
}

std::optional<QUrl> AppLinkSource::getInitialLink() const
{
    for (const QByteArray &argument : m_initialArguments) {
        const Parsed parsed = parseArgument(argument);
        if (const auto *url = std::get_if<QUrl>(&parsed))
            return *url;
        if (const auto *error = std::get_if<QString>(&parsed))
            throw AppException(*error);
    }
    return std::nullopt;
}

void AppLinkSource::listen()
{
    if (m_listening || !m_watch)
        return;
    m_listening = true;
    // The host may outlive this object's users but not the module; it never calls back after
    // the module is unloaded. Deliveries still go through the event loop, as a stream's do.
    QPointer<AppLinkSource> self(this);
    m_watch([self](const QList<QByteArray> &arguments) {
        if (!self)
            return;
        QMetaObject::invokeMethod(
            self,
            [self, arguments] {
                if (self)
                    self->receive(arguments);
            },
            Qt::QueuedConnection);
    });
}

void AppLinkSource::receive(const QList<QByteArray> &arguments)
{
    for (const QByteArray &argument : arguments) {
        const Parsed parsed = parseArgument(argument);
        if (const auto *url = std::get_if<QUrl>(&parsed))
            Q_EMIT linkReceived(*url);
        else if (const auto *error = std::get_if<QString>(&parsed))
            Q_EMIT streamError(*error);
    }
}
