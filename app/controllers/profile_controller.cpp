#include "controllers/profile_controller.h"

#include "routes/navigator.h"
#include "services/storage_service.h"
#include "services/supabase_service.h"
#include "utils/error_mapper.h"
#include "utils/json_object.h"
#include "utils/validators.h"

#include <supabase/client.h>

#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcProfile, "lumivast.profile")

using namespace Qt::Literals::StringLiterals;

ProfileController::ProfileController(QObject *parent)
    : QObject(parent)
{}

void ProfileController::onInit(const QVariantMap &routeArguments)
{
    m_isFirstTime = routeArguments.value(u"isFirstTime"_s).toBool();
    Q_EMIT changed();
    [[maybe_unused]] auto task = loadProfile();
}

void ProfileController::onClose()
{
    m_closed = true;
    m_nameText.clear();
    m_nameError.clear();
    Q_EMIT changed();
}

void ProfileController::setNameText(const QString &text)
{
    if (text == m_nameText)
        return;
    m_nameText = text;
    // Once a message is shown it follows the text, so a corrected name clears it.
    if (!m_nameError.isEmpty())
        m_nameError = Validators::validateName(m_nameText).value_or(QString());
    Q_EMIT changed();
}

QString ProfileController::initial() const
{
    const QString trimmed = m_name.trimmed();
    return trimmed.isEmpty() ? u"?"_s : trimmed.left(1).toUpper();
}

bool ProfileController::validateName()
{
    m_nameError = Validators::validateName(m_nameText).value_or(QString());
    Q_EMIT changed();
    return m_nameError.isEmpty();
}

QCoro::Task<> ProfileController::loadProfile()
{
    m_isLoading = true;
    Q_EMIT changed();
    QPointer<ProfileController> self(this);
    SupabaseService &backend = SupabaseService::instance();
    const std::optional<QString> userId = backend.userId();
    try {
        if (!userId)
            throw std::runtime_error("not signed in");
        const QJsonObject row = co_await backend.executeSingle(
            backend.from(u"users"_s).eq(u"user_id"_s, *userId), u"PROFILE_USER"_s);
        if (!self)
            co_return;
        m_name = row.value(u"name"_s).toString();
        m_nameText = m_name;
        m_email = row.value(u"email"_s).toString();
        m_phone = row.value(u"phone"_s).toString();
        m_avatarUrl = row.value(u"avatar_url"_s).toString();
        m_selfieFaceId = row.value(u"selfie_face_id"_s).toString();
        m_watermarkUrl = row.value(u"watermark_url"_s).toString();
        if (m_phone.isEmpty()) {
            const auto user = backend.currentUser();
            m_phone = user ? user->value(u"phone"_s).toString() : QString();
        }
        co_await StorageService::setUserData(row);
    } catch (const std::exception &error) {
        // The page shows what is known; a missing row is not an error for it.
        qCDebug(lcProfile).noquote()
            << u"[Profile] profile load failed: "_s + QString::fromUtf8(error.what());
    }
    if (!self)
        co_return;
    m_isLoading = false;
    Q_EMIT changed();
}

void ProfileController::saveProfile()
{
    [[maybe_unused]] auto task = save();
}

QCoro::Task<> ProfileController::save()
{
    if (m_isSaving || !validateName())
        co_return;
    m_isSaving = true;
    m_error.clear();
    Q_EMIT changed();

    QPointer<ProfileController> self(this);
    SupabaseService &backend = SupabaseService::instance();
    const QString trimmed = m_nameText.trimmed();
    const bool firstTime = m_isFirstTime;
    try {
        const QString userId = backend.userId().value_or(QString());
        if (userId.isEmpty())
            throw std::runtime_error("Exception: not signed in");
        qCDebug(lcProfile).noquote()
            << u"[Supabase] UPDATE users SET [name] WHERE user_id="_s + userId;
        co_await backend.execute(backend.client()
                                     .from(u"users"_s)
                                     .update(jsonObjectWith(u"name"_s, trimmed))
                                     .eq(u"user_id"_s, userId),
                                 u"PROFILE_UPDATE"_s);
        if (self)
            m_name = trimmed;
        QJsonObject cached = StorageService::getUserData().value_or(QJsonObject{});
        cached.insert(u"name"_s, trimmed);
        co_await StorageService::setUserData(cached);
        if (firstTime)
            Navigator::instance().replaceAll(u"/home"_s);
    } catch (const std::exception &error) {
        if (self)
            m_error = ErrorMapper::friendly(error);
    }
    if (!self)
        co_return;
    m_isSaving = false;
    Q_EMIT changed();
}
