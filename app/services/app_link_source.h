#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

/// The desktop's app-link facility: the link among the program's own arguments is the link that
/// started the app; the arguments of each later start (handed over by the host's single-instance
/// facility) bring later links.
///
/// An argument is taken for a link when it starts with "lumivast:" or "<scheme>://"; anything
/// else (options, file paths) is not a link and is passed over. Link text is outside input: one
/// that is too long, not valid UTF-8, not a well-formed address or of a scheme other than
/// "lumivast", "https" and "http" is refused with an error, never delivered.
class AppLinkSource final : public QObject
{
    Q_OBJECT
public:
    using ArgumentsReceiver = std::function<void(const QList<QByteArray> &)>;
    using LaterArgumentsWatch = std::function<void(ArgumentsReceiver)>;

    /// Longer link arguments are refused.
    static constexpr qsizetype kMaxLinkLength = 4096;

    AppLinkSource(QList<QByteArray> initialArguments, LaterArgumentsWatch watch,
                  QObject *parent = nullptr);

    /// The source fed by the host through `AppRuntime`.
    [[nodiscard]] static AppLinkSource &platform();

    /// The first link among the starting arguments; none when there is none. Throws
    /// AppException when that link is refused.
    [[nodiscard]] std::optional<QUrl> getInitialLink() const;
    /// Starts passing later links on as `linkReceived`, refused ones as `streamError`. Once.
    void listen();

    /// A link, the reason it is refused, or none when the argument is not a link. The reason
    /// never holds the link's text.
    using Parsed = std::variant<std::monostate, QUrl, QString>;
    [[nodiscard]] static Parsed parseArgument(const QByteArray &argument);

Q_SIGNALS:
    void linkReceived(const QUrl &link);
    void streamError(const QString &error);

private:
    void receive(const QList<QByteArray> &arguments);

    QList<QByteArray> m_initialArguments;
    LaterArgumentsWatch m_watch;
    bool m_listening = false;
};
