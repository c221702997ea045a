#include "controllers/join_group_controller.h"

#include "controllers/controller_registry.h"
#include "controllers/home_controller.h"
#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/supabase_service.h"
#include "utils/error_mapper.h"
#include "utils/helpers.h"
#include "utils/validators.h"

#include <QJsonObject>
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
        auto call = SupabaseService::instance().rpc(
            u"join_group"_s, {{u"p_invite_code"_s, m_code.trimmed()}}, Lifetime::cancelToken(this));
        const QJsonValue reply = co_await std::move(call);
        const QString groupId = reply.isObject()
                                    ? reply.toObject().value(u"group_id"_s).toVariant().toString()
                                    : reply.toVariant().toString();
        m_busy = false;
        Q_EMIT changed();
        Q_EMIT joined(groupId);
        Navigator::instance().push(AppPages::kGroupDetail, {{u"groupId"_s, groupId}});
        if (auto *home = Controllers::find<HomeController>())
            home->reload();
    } catch (const std::exception &error) {
        m_error = ErrorMapper::friendly(error);
        m_busy = false;
        Q_EMIT changed();
    }
}
