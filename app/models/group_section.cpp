#include "models/group_section.h"

#include <array>

using namespace Qt::Literals::StringLiterals;

namespace {

constexpr std::array kSections{GroupSection::myPhotos, GroupSection::myFavourites,
                               GroupSection::folders, GroupSection::hiddenPhotos,
                               GroupSection::deletedPhotos};

} // namespace

QString groupSectionName(GroupSection section)
{
    switch (section) {
    case GroupSection::myPhotos:
        return u"myPhotos"_s;
    case GroupSection::myFavourites:
        return u"myFavourites"_s;
    case GroupSection::folders:
        return u"folders"_s;
    case GroupSection::hiddenPhotos:
        return u"hiddenPhotos"_s;
    case GroupSection::deletedPhotos:
        return u"deletedPhotos"_s;
    }
    Q_UNREACHABLE();
    return QString();
}

GroupSection groupSectionFromName(const QString &name)
{
    for (const GroupSection section : kSections) {
        if (groupSectionName(section) == name)
            return section;
    }
    return GroupSection::myPhotos;
}
