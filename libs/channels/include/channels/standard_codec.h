#pragma once

#include "channels/channels_export.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <stdexcept>

namespace channels {

/// Thrown when a value holds a type the standard codec cannot carry, or bytes do not decode.
class CHANNELS_EXPORT CodecError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// The standard method codec: null, bool, int (32/64-bit), double, string, bytes, list and
/// string-keyed map. Every value crossing a channel is encoded and decoded again, so the two sides
/// never share storage and an unsupported type fails at the sender.
class CHANNELS_EXPORT StandardCodec final
{
public:
    [[nodiscard]] static QByteArray encode(const QVariant &value);
    [[nodiscard]] static QVariant decode(const QByteArray &bytes);

    /// encode + decode: a deep copy that also validates the value.
    [[nodiscard]] static QVariant copy(const QVariant &value) { return decode(encode(value)); }
};

} // namespace channels
