#include "utils/phone_number.h"

std::optional<ParsedPhoneNumber> parseE164Number(const QString &raw,
                                                 const QString &preferredIsoCode)
{
    if (raw.isEmpty())
        return std::nullopt;
    const QString withoutPlus = raw.startsWith(QLatin1Char('+')) ? raw.mid(1) : raw;
    QString digits;
    for (const QChar c : withoutPlus) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits.append(c);
    }
    if (digits.isEmpty())
        return std::nullopt;

    for (qsizetype length = 4; length >= 1; --length) {
        if (digits.size() <= length)
            continue;
        const QString prefix = digits.left(length);
        const Country *first = nullptr;
        const Country *preferred = nullptr;
        for (const Country &country : CountryTable::all()) {
            if (country.dialCode != prefix)
                continue;
            if (!first)
                first = &country;
            if (!preferred && country.isoCode == preferredIsoCode)
                preferred = &country;
        }
        if (first)
            return ParsedPhoneNumber{preferred ? *preferred : *first, digits.mid(length)};
    }
    return std::nullopt;
}
