#pragma once

#include <QList>
#include <QString>

#include <cstddef>

/// One country of the phone field: English name, ISO 3166-1 alpha-2 code, dial code without "+",
/// and the shortest and longest national number.
struct Country
{
    QString name;
    QString isoCode;
    QString dialCode;
    int minLength = 0;
    int maxLength = 0;

    bool operator==(const Country &) const = default;
};

/// The international country list, sorted by English name. Generated from iso-codes and
/// libphonenumber (tools/country_table).
class CountryTable final
{
public:
    CountryTable() = delete;

    static inline const QString kDefaultIsoCode = QStringLiteral("IN");

    [[nodiscard]] static const QList<Country> &all();
    /// The entry with that ISO code (case-insensitive), or null.
    [[nodiscard]] static const Country *find(const QString &isoCode);
    /// The entry with that ISO code, else India's.
    [[nodiscard]] static const Country &findOrDefault(const QString &isoCode);
    /// Countries whose lower-cased name, dial code or lower-cased ISO code contains the
    /// lower-cased query, in table order; all of them for an empty query.
    [[nodiscard]] static QList<Country> search(const QString &query);
};

namespace country_table_data {

struct Row
{
    const char *name;
    const char *isoCode;
    const char *dialCode;
    int minLength;
    int maxLength;
};

extern const Row kRows[];
extern const std::size_t kRowCount;

} // namespace country_table_data
