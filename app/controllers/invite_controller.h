#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QVariantMap>

#include <functional>

/// The invite screen: the group's invite link to show as a QR code, copy and share.
class InviteController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString inviteCode READ inviteCode NOTIFY inviteCodeChanged)
    /// `Helpers.buildInviteUrl` of the code.
    Q_PROPERTY(QString inviteUrl READ inviteUrl NOTIFY inviteCodeChanged)

public:
    /// Puts a text on the clipboard; false when the clipboard did not take it.
    using ClipboardWriter = std::function<bool(const QString &)>;

    explicit InviteController(QObject *parent = nullptr);

    /// Keeps the `inviteCode` argument ("" when absent). `groupId` is not needed here.
    Q_INVOKABLE void onInit(const QVariantMap &routeArguments);

    /// Copies the invite link of `code`: success toast "Link copied to clipboard", or the error
    /// toast "Something went wrong" when the clipboard refuses it.
    Q_INVOKABLE bool copyInviteLink(const QString &code);
    /// The desktop has no share sheet: the share message goes to the clipboard, ready to paste
    /// into any messenger or mail, with a toast that says so.
    Q_INVOKABLE bool shareInviteLink(const QString &code);

    /// "Join my group on Lumivast!", a line break and the link.
    [[nodiscard]] static QString shareText(const QString &link);

    [[nodiscard]] const QString &inviteCode() const { return m_inviteCode; }
    [[nodiscard]] QString inviteUrl() const;

    /// Replaces the system clipboard, for checking how a refused write is reported.
    void setClipboardWriter(ClipboardWriter writer) { m_writeClipboard = std::move(writer); }
    /// The system clipboard (`Clipboard::setText`).
    [[nodiscard]] static bool writeSystemClipboard(const QString &text);

Q_SIGNALS:
    void inviteCodeChanged();

private:
    QString m_inviteCode;
    ClipboardWriter m_writeClipboard = &InviteController::writeSystemClipboard;
};
