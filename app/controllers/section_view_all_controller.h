#pragma once

#include "controllers/paged_photo_list_controller.h"
#include "models/group_section.h"

#include <optional>

/// The full paged list of one photo section of a group page.
class SectionViewAllController : public PagedPhotoListController
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString section READ sectionName NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString icon READ icon NOTIFY changed)

public:
    explicit SectionViewAllController(QObject *parent = nullptr);

    [[nodiscard]] GroupSection section() const { return m_section; }
    [[nodiscard]] QString sectionName() const;
    /// The `title` argument, "All Photos" when it is empty.
    [[nodiscard]] QString title() const;
    [[nodiscard]] QString icon() const;
    [[nodiscard]] std::optional<int> initialIndex() const { return m_initialIndex; }

protected:
    void readArguments(const QVariantMap &routeArguments) override;
    QCoro::Task<QList<PhotoModel>> fetchPage(int offset, supabase::CancelToken cancel) override;
    [[nodiscard]] QString logTag() const override;
    void afterInitialLoad() override;

private:
    GroupSection m_section = GroupSection::myPhotos;
    QString m_title;
    std::optional<int> m_initialIndex;
};
