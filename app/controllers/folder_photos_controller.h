#pragma once

#include "controllers/paged_photo_list_controller.h"

/// The paged list of one folder of a group, or of the whole group for "All Photos".
class FolderPhotosController : public PagedPhotoListController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folderId READ folderId NOTIFY changed)
    Q_PROPERTY(QString folderName READ folderName NOTIFY changed)

public:
    explicit FolderPhotosController(QObject *parent = nullptr);

    [[nodiscard]] const QString &folderId() const { return m_folderId; }
    [[nodiscard]] const QString &folderName() const { return m_folderName; }
    [[nodiscard]] bool isAllPhotos() const;

protected:
    void readArguments(const QVariantMap &routeArguments) override;
    QCoro::Task<QList<PhotoModel>> fetchPage(int offset, supabase::CancelToken cancel) override;
    [[nodiscard]] QString missingListError() const override;
    [[nodiscard]] QString logTag() const override;
    /// Warms the uploaders' watermarks for the whole list; nobody waits for it.
    void pageArrived() override;

private:
    QString m_folderId;
    QString m_folderName;
};
