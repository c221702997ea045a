#include "controllers/profile_controller.h"

#include "routes/app_pages.h"
#include "routes/navigator.h"
#include "services/current_user_profile.h"
#include "services/supabase_service.h"
#include "utils/error_mapper.h"
#include "utils/validators.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcProfile, "lumivast.profile")

using namespace Qt::Literals::StringLiterals;

ProfileController::ProfileController(QObject *parent)
    : QObject(parent)
{}

void ProfileController::onInit(const QVariantMap &routeArguments)
{
    m_isFirstTime = routeArguments.value(AppPages::kIsFirstTimeArgument).toBool();
    Q_EMIT changed();
    loadProfile().detach();
}

void ProfileController::onClose()
{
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

OwnedTask<> ProfileController::loadProfile()
{
    m_isLoading = true;
    Q_EMIT changed();
    try {
        const UserModel user =
            co_await CurrentUserProfile::fetch(u"PROFILE_USER"_s, Lifetime::cancelToken(this));
        m_name = user.name();
        m_nameText = m_name;
        m_email = user.email();
        m_phone = user.phone();
        m_avatarUrl = user.avatarUrl().value_or(QString());
        m_selfieFaceId = user.selfieFaceId().value_or(QString());
        m_watermarkUrl = user.watermarkUrl().value_or(QString());
        if (m_phone.isEmpty()) {
            const auto authUser = SupabaseService::instance().currentUser();
            m_phone = authUser ? authUser->value(u"phone"_s).toString() : QString();
        }
    } catch (const std::exception &error) {
        // The page shows what is known; a missing row is not an error for it.
        qCDebug(lcProfile).noquote()
            << u"[Profile] profile load failed: "_s + QString::fromUtf8(error.what());
    }
    m_isLoading = false;
    Q_EMIT changed();
}

void ProfileController::saveProfile()
{
    save().detach();
}

OwnedTask<> ProfileController::save()
{
    if (m_isSaving || !validateName())
        co_return;
    m_isSaving = true;
    m_error.clear();
    Q_EMIT changed();
    try {
        const QString trimmed = m_nameText.trimmed();
        co_await CurrentUserProfile::rename(trimmed, u"PROFILE_UPDATE"_s,
                                            Lifetime::cancelToken(this));
        m_name = trimmed;
        if (m_isFirstTime)
            Navigator::instance().replaceAll(AppPages::kHome);
    } catch (const std::exception &error) {
        m_error = ErrorMapper::friendly(error);
    }
    m_isSaving = false;
    Q_EMIT changed();
}
