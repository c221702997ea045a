#pragma once

#include "utils/country_table.h"

#include <QString>

#include <optional>

/// A number split into its country and the national part.
struct ParsedPhoneNumber
{
    Country country;
    QString nationalNumber;

    /// "+" + dial code + national number.
    [[nodiscard]] QString e164() const
    {
        return QLatin1Char('+') + country.dialCode + nationalNumber;
    }
};

/// Splits a raw number (a phone hint, "+15551234567") by the longest dial code of the country
/// table, 4 digits down to 1, that leaves at least one national digit. Among countries sharing
/// that dial code the preferred ISO code wins, else the first in table order. None when nothing
/// is left after removing non-digits or no dial code matches.
[[nodiscard]] std::optional<ParsedPhoneNumber> parseE164Number(const QString &raw,
                                                               const QString &preferredIsoCode);
