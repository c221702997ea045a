#include "controllers/invite_controller.h"

#include "utils/app_toast.h"
#include "utils/clipboard.h"
#include "utils/helpers.h"

using namespace Qt::Literals::StringLiterals;

InviteController::InviteController(QObject *parent)
    : QObject(parent)
{}

void InviteController::onInit(const QVariantMap &routeArguments)
{
    const QString code = routeArguments.value(u"inviteCode"_s).toString();
    if (code == m_inviteCode)
        return;
    m_inviteCode = code;
    Q_EMIT inviteCodeChanged();
}

QString InviteController::inviteUrl() const
{
    return Helpers::buildInviteUrl(m_inviteCode);
}

QString InviteController::shareText(const QString &link)
{
    return u"Join my group on Lumivast!\n"_s + link;
}

bool InviteController::copyInviteLink(const QString &code)
{
    if (!m_writeClipboard(Helpers::buildInviteUrl(code))) {
        AppToast::error(u"Something went wrong"_s);
        return false;
    }
    AppToast::success(u"Link copied to clipboard"_s);
    return true;
}

bool InviteController::shareInviteLink(const QString &code)
{
    if (!m_writeClipboard(shareText(Helpers::buildInviteUrl(code)))) {
        AppToast::error(u"Something went wrong"_s);
        return false;
    }
    AppToast::success(u"Invite message copied to clipboard"_s);
    return true;
}

bool InviteController::writeSystemClipboard(const QString &text)
{
    return Clipboard::setText(text);
}
