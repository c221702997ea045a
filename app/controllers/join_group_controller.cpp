#include "controllers/join_group_controller.h"

#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/user_groups.h"
#include "utils/error_mapper.h"
#include "utils/helpers.h"
#include "utils/validators.h"

#include <QUrl>

using namespace Qt::Literals::StringLiterals;

JoinGroupController::JoinGroupController(QObject *parent)
    : QObject(parent)
{}

void JoinGroupController::onInit(const QString &code, const QString &prefilledError)
{
    m_code = code;
    m_error = prefilledError;
    Q_EMIT changed();
}

void JoinGroupController::setCode(const QString &code)
{
    if (code == m_code)
        return;
    m_code = code;
    Q_EMIT changed();
}

void JoinGroupController::onClose()
{
    m_code.clear();
    Q_EMIT changed();
}

void JoinGroupController::joinGroup()
{
    join().detach();
}

void JoinGroupController::onQrScanned(const QString &text)
{
    const QUrl uri(text, QUrl::StrictMode);
    const std::optional<QString> code =
        uri.isValid() ? Helpers::extractInviteCode(uri) : std::nullopt;
    m_code = code.value_or(text);
    Q_EMIT changed();
    joinGroup();
}

void JoinGroupController::scanQr()
{
    Navigator::instance().push(AppPages::kQrScanner);
}

OwnedTask<> JoinGroupController::join()
{
    if (m_busy)
        co_return;
    const std::optional<QString> invalid = Validators::validateInviteCode(m_code);
    if (invalid) {
        m_error = *invalid;
        Q_EMIT changed();
        co_return;
    }
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();
    try {
        // The owner announces the join: an open dashboard reloads on it.
        auto call = UserGroups::instance().join(m_code.trimmed(), Lifetime::cancelToken(this));
        const QString groupId = (co_await std::move(call)).groupId;
        m_busy = false;
        Q_EMIT changed();
        Q_EMIT joined(groupId);
        Navigator::instance().push(AppPages::kGroupDetail, {{u"groupId"_s, groupId}});
    } catch (const std::exception &error) {
        m_error = ErrorMapper::friendly(error);
        m_busy = false;
        Q_EMIT changed();
    }
}
