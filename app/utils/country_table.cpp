/*
 * Turns the raw country rows into a list of Country values once, on first use, and answers every
 * lookup by scanning that list in order.
 */
#include "utils/country_table.h"

const QList<Country> &CountryTable::all()
{
    static const QList<Country> countries = [] {
        QList<Country> list;
        list.reserve(qsizetype(country_table_data::kRowCount));
        for (std::size_t i = 0; i < country_table_data::kRowCount; ++i) {
            const auto &row = country_table_data::kRows[i];
            // Names may hold accented letters and are read as UTF-8; the codes are read as
            // Latin-1.
            list.append({QString::fromUtf8(row.name), QString::fromLatin1(row.isoCode),
                         QString::fromLatin1(row.dialCode), row.minLength, row.maxLength});
        }
        return list;
    }();
    return countries;
}

const Country *CountryTable::find(const QString &isoCode)
{
    for (const Country &country : all()) {
        // The pointer refers to the static list, which is never changed after it is built, so
        // callers may keep it.
        if (country.isoCode.compare(isoCode, Qt::CaseInsensitive) == 0)
            return &country;
    }
    return nullptr;
}

const Country &CountryTable::findOrDefault(const QString &isoCode)
{
    if (const Country *country = find(isoCode))
        return *country;
    // Dereferenced without a check: the table must hold an entry for kDefaultIsoCode.
    return *find(kDefaultIsoCode);
}

QList<Country> CountryTable::search(const QString &query)
{
    const QString needle = query.toLower();
    QList<Country> found;
    for (const Country &country : all()) {
        // Matches anywhere in a field: "in" finds a country by its code IN as well as by a name
        // such as "China".
        if (country.name.toLower().contains(needle) || country.dialCode.contains(needle) ||
            country.isoCode.toLower().contains(needle)) {
            found.append(country);
        }
    }
    return found;
}
