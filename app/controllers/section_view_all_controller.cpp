#include "controllers/section_view_all_controller.h"

#include "controllers/cluster_controller.h"
#include "services/group_photos.h"

using namespace Qt::Literals::StringLiterals;

SectionViewAllController::SectionViewAllController(QObject *parent)
    : PagedPhotoListController(parent)
{}

void SectionViewAllController::readArguments(const QVariantMap &routeArguments)
{
    m_section = groupSectionFromName(routeArguments.value(u"section"_s).toString());
    // Only the four photo sections have a list; anything else lists "My Photos".
    if (m_section == GroupSection::folders)
        m_section = GroupSection::myPhotos;
    m_title = routeArguments.value(u"title"_s).toString();
    const QVariant index = routeArguments.value(u"initialIndex"_s);
    bool isNumber = false;
    const int value = index.toInt(&isNumber);
    m_initialIndex = index.isValid() && isNumber ? std::optional<int>(value) : std::nullopt;
}

QString SectionViewAllController::sectionName() const
{
    return groupSectionName(m_section);
}

QString SectionViewAllController::title() const
{
    return m_title.isEmpty() ? u"All Photos"_s : m_title;
}

QString SectionViewAllController::icon() const
{
    return ClusterController::sectionMeta(sectionName()).value(u"icon"_s).toString();
}

QCoro::Task<QList<PhotoModel>> SectionViewAllController::fetchPage(int offset,
                                                                   supabase::CancelToken cancel)
{
    return GroupPhotos::sectionPage(m_groupId, m_section, kPageSize, offset, std::move(cancel));
}

QString SectionViewAllController::logTag() const
{
    return u"[SectionView]"_s;
}

void SectionViewAllController::afterInitialLoad()
{
    if (m_initialIndex && photos()->count() > 0)
        openFullScreen(*m_initialIndex);
}
