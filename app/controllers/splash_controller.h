#pragma once

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

#include <optional>

#include "utils/owned_task.h"

class QTimer;

/// The splash sequence: at least two seconds of brand while the signed-in user's profile is
/// refreshed (a deleted account is signed out here) and the update configuration is read; then
/// the route to sign-in, the dashboard or the first-profile setup, and the update dialog on top
/// when one is due. The splash view creates it; `onInit` starts the sequence, `onClose` (or
/// destruction) abandons it.
class SplashController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool isDeactivated READ isDeactivated NOTIFY isDeactivatedChanged)

public:
    static constexpr int kMinimumDisplayMs = 2000;
    static constexpr int kDialogDelayMs = 500;
    static constexpr auto kPlatform = "windows";

    /// What the update dialog is given.
    struct UpdateDecision
    {
        bool isForced = false;
        QString message;
        QString storeUrl;
        QString currentVersion;
        QString latestVersion;

        /// "isForced", "message", "storeUrl", "currentVersion", "latestVersion".
        [[nodiscard]] QVariantMap toMap() const;
    };

    explicit SplashController(QObject *parent = nullptr);
    ~SplashController() override;

    /// Starts the sequence once.
    Q_INVOKABLE void onInit();
    /// Abandons the sequence: nothing routes after this.
    Q_INVOKABLE void onClose();

    [[nodiscard]] bool isDeactivated() const { return m_isDeactivated; }
    /// True once the minimum display time has run out.
    [[nodiscard]] bool minimumElapsed() const { return m_minimumElapsed; }

    /// The decision for an `app_config` row (none: no row) and `appVersion`, logging each step.
    [[nodiscard]] static std::optional<UpdateDecision>
    decideUpdate(const std::optional<QJsonObject> &row, const QString &appVersion);

    /// Opens the update dialog over the root screen after the current frame, when the
    /// navigator has a current screen; returns at once.
    static void showForceUpdateDialog(const QString &currentVersion, bool isForced,
                                      const QString &latestVersion, const QString &message,
                                      const QString &storeUrl);
    /// The update dialog shown last, while it exists (tests and demos).
    [[nodiscard]] static QObject *updateDialog();

    /// Opens the store address in the system's browser when it is a web or store address the
    /// system can open; true when it was handed over.
    static bool _openStore(const QString &url);

Q_SIGNALS:
    void isDeactivatedChanged();
    /// The minimum display time has run out.
    void minimumDisplayElapsed();
    /// `_navigate` has chosen the next screen.
    void navigated();

private:
    OwnedTask<> _initAndNavigate();
    OwnedTask<> _fetchAndSaveUserProfile();
    OwnedTask<std::optional<UpdateDecision>> _fetchUpdateConfig();
    /// Steps after the minimum display time: the update check, the route, the dialog.
    OwnedTask<> continueAfterMinimum();
    void _navigate();

    QTimer *m_minimumTimer = nullptr;
    bool m_started = false;
    bool m_closed = false;
    bool m_minimumElapsed = false;
    bool m_profileDone = false;
    bool m_continued = false;
    bool m_isDeactivated = false;
};
