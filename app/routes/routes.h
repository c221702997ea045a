#pragma once

#include "routes/app_pages.h"

#include <QObject>
#include <QQmlEngine>

/// The route table's names for QML (`Routes.home`), so screens do not spell them out.
class Routes final : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString splash MEMBER m_splash CONSTANT)
    Q_PROPERTY(QString welcome MEMBER m_welcome CONSTANT)
    Q_PROPERTY(QString otp MEMBER m_otp CONSTANT)
    Q_PROPERTY(QString home MEMBER m_home CONSTANT)
    Q_PROPERTY(QString qrScanner MEMBER m_qrScanner CONSTANT)
    Q_PROPERTY(QString invite MEMBER m_invite CONSTANT)
    Q_PROPERTY(QString groupSettings MEMBER m_groupSettings CONSTANT)
    Q_PROPERTY(QString selfie MEMBER m_selfie CONSTANT)
    Q_PROPERTY(QString profile MEMBER m_profile CONSTANT)
    Q_PROPERTY(QString groupDetail MEMBER m_groupDetail CONSTANT)
    Q_PROPERTY(QString sectionViewAll MEMBER m_sectionViewAll CONSTANT)
    Q_PROPERTY(QString folderPhotos MEMBER m_folderPhotos CONSTANT)
    Q_PROPERTY(QString uploadStatus MEMBER m_uploadStatus CONSTANT)
    Q_PROPERTY(QString premium MEMBER m_premium CONSTANT)
    Q_PROPERTY(QString onboarding MEMBER m_onboarding CONSTANT)
    Q_PROPERTY(QString activeEvents MEMBER m_activeEvents CONSTANT)
    Q_PROPERTY(QString transactions MEMBER m_transactions CONSTANT)
    Q_PROPERTY(QString subscriptionDetail MEMBER m_subscriptionDetail CONSTANT)
    Q_PROPERTY(QString uploadQuality MEMBER m_uploadQuality CONSTANT)
    Q_PROPERTY(QString watermark MEMBER m_watermark CONSTANT)
    Q_PROPERTY(QString creditDetail MEMBER m_creditDetail CONSTANT)
    Q_PROPERTY(QString notifications MEMBER m_notifications CONSTANT)
    Q_PROPERTY(QString allMembers MEMBER m_allMembers CONSTANT)
    Q_PROPERTY(QString photoUpload MEMBER m_photoUpload CONSTANT)
    Q_PROPERTY(QString notFound MEMBER m_notFound CONSTANT)
    Q_PROPERTY(QString isFirstTimeArgument MEMBER m_isFirstTimeArgument CONSTANT)

public:
    using QObject::QObject;

private:
    QString m_splash = AppPages::kSplash;
    QString m_welcome = AppPages::kWelcome;
    QString m_otp = AppPages::kOtp;
    QString m_home = AppPages::kHome;
    QString m_qrScanner = AppPages::kQrScanner;
    QString m_invite = AppPages::kInvite;
    QString m_groupSettings = AppPages::kGroupSettings;
    QString m_selfie = AppPages::kSelfie;
    QString m_profile = AppPages::kProfile;
    QString m_groupDetail = AppPages::kGroupDetail;
    QString m_sectionViewAll = AppPages::kSectionViewAll;
    QString m_folderPhotos = AppPages::kFolderPhotos;
    QString m_uploadStatus = AppPages::kUploadStatus;
    QString m_premium = AppPages::kPremium;
    QString m_onboarding = AppPages::kOnboarding;
    QString m_activeEvents = AppPages::kActiveEvents;
    QString m_transactions = AppPages::kTransactions;
    QString m_subscriptionDetail = AppPages::kSubscriptionDetail;
    QString m_uploadQuality = AppPages::kUploadQuality;
    QString m_watermark = AppPages::kWatermark;
    QString m_creditDetail = AppPages::kCreditDetail;
    QString m_notifications = AppPages::kNotifications;
    QString m_allMembers = AppPages::kAllMembers;
    QString m_photoUpload = AppPages::kPhotoUpload;
    QString m_notFound = AppPages::kNotFound;
    QString m_isFirstTimeArgument = AppPages::kIsFirstTimeArgument;
};
