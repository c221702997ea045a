#pragma once

#include <QString>

/// Our data and cache folders hold the session, the queue and other people's pictures: they are
/// created readable by their owner only (and tightened when an older run made them open).
namespace PrivateFolder {

/// Creates `path` with its missing parents and leaves it owner-only; false when it cannot.
[[nodiscard]] bool make(const QString &path);

} // namespace PrivateFolder
