#include "controllers/create_group_controller.h"

#include "services/camera_service.h"
#include "services/group_avatar.h"
#include "services/user_groups.h"
#include "utils/error_mapper.h"
#include "utils/validators.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCreateGroup, "lumivast.groups.create")

using namespace Qt::Literals::StringLiterals;

CreateGroupController::CreateGroupController(QObject *parent)
    : QObject(parent)
{}

void CreateGroupController::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    // Once a message is shown it follows the text, so a corrected name clears it.
    if (!m_nameError.isEmpty())
        m_nameError = Validators::validateGroupName(m_name).value_or(QString());
    Q_EMIT changed();
}

void CreateGroupController::setDescription(const QString &description)
{
    if (description == m_description)
        return;
    m_description = description;
    Q_EMIT changed();
}

QUrl CreateGroupController::avatarSource() const
{
    return m_avatarPath.isEmpty() ? QUrl() : QUrl::fromLocalFile(m_avatarPath);
}

void CreateGroupController::createGroup()
{
    create().detach();
}

void CreateGroupController::pickAvatar()
{
    pick().detach();
}

void CreateGroupController::removeAvatar()
{
    m_avatarPath.clear();
    Q_EMIT changed();
}

void CreateGroupController::onClose()
{
    m_name.clear();
    m_description.clear();
    Q_EMIT changed();
}

OwnedTask<> CreateGroupController::pick()
{
    auto dialog = CameraService::pickAvatar();
    const std::optional<QString> path = co_await std::move(dialog);
    if (!path)
        co_return;
    auto choosing = chooseAvatar(*path);
    co_await choosing;
}

OwnedTask<> CreateGroupController::chooseAvatar(QString path)
{
    auto checking = GroupAvatar::check(path);
    const std::optional<QString> refusal = co_await std::move(checking);
    if (refusal) {
        m_error = *refusal;
    } else {
        m_avatarPath = path;
        m_error.clear();
    }
    Q_EMIT changed();
}

OwnedTask<> CreateGroupController::create()
{
    if (m_busy)
        co_return;
    m_nameError = Validators::validateGroupName(m_name).value_or(QString());
    if (!m_nameError.isEmpty()) {
        Q_EMIT changed();
        co_return;
    }
    m_busy = true;
    m_error.clear();
    Q_EMIT changed();

    try {
        // The file may have changed since it was picked; nothing is created for a picture
        // that would be refused.
        const QString avatar = m_avatarPath;
        if (!avatar.isEmpty()) {
            auto checking = GroupAvatar::check(avatar);
            const std::optional<QString> refusal = co_await std::move(checking);
            if (refusal) {
                m_error = *refusal;
                m_busy = false;
                Q_EMIT changed();
                co_return;
            }
        }

        auto call = UserGroups::instance().create(m_name.trimmed(), m_description.trimmed(),
                                                  m_showAds, Lifetime::cancelToken(this));
        const std::optional<QString> id = co_await std::move(call);
        if (!id) {
            m_error = u"Could not create group. Please try again."_s;
            m_busy = false;
            Q_EMIT changed();
            co_return;
        }
        const QString groupId = *id;

        if (!avatar.isEmpty()) {
            try {
                auto upload = GroupAvatar::upload(groupId, avatar, Lifetime::cancelToken(this));
                co_await std::move(upload);
            } catch (const std::exception &error) {
                // The group stays; it simply has no picture yet.
                qCDebug(lcCreateGroup).noquote()
                    << u"[CreateGroup] avatar upload failed: "_s + QString::fromUtf8(error.what());
            }
        }

        m_busy = false;
        Q_EMIT changed();
        Q_EMIT created(groupId);
        // Announced once the group has its picture, so the dashboard shows it complete.
        UserGroups::instance().announceChange();
    } catch (const std::exception &error) {
        m_error = ErrorMapper::friendly(error);
        m_busy = false;
        Q_EMIT changed();
    }
}
