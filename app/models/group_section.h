#pragma once

#include <QString>

/// The parts of a group's photo page, in page order. The name texts travel as the `section`
/// route argument.
enum class GroupSection
{
    myPhotos,
    myFavourites,
    folders,
    hiddenPhotos,
    deletedPhotos,
};

/// "myPhotos", "myFavourites", "folders", "hiddenPhotos" or "deletedPhotos".
[[nodiscard]] QString groupSectionName(GroupSection section);
/// The section whose name equals `name`; `myPhotos` for any other text.
[[nodiscard]] GroupSection groupSectionFromName(const QString &name);
