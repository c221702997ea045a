#pragma once

#include "config/compression_profile.h"

#include <QCoroTask>
#include <QString>
#include <QVariantMap>

#include <optional>
#include <stdexcept>

/// The native compressor's reply to "compressToTarget".
struct CompressionResult
{
    QString outputPath;
    int width = 0;
    int height = 0;
    qint64 bytes = 0;
    int quality = 0;
    bool usedRetry = false;

    /// Throws std::invalid_argument when a key other than "usedRetry" is missing or of another
    /// type.
    [[nodiscard]] static CompressionResult fromMap(const QVariantMap &map);
};

/// A photo format this device cannot open. Never retried, never sent to a fallback.
class UnsupportedFormatException final : public std::runtime_error
{
public:
    UnsupportedFormatException(QString format, QString platform, QString message);
    [[nodiscard]] const QString &format() const { return m_format; }
    [[nodiscard]] const QString &platform() const { return m_platform; }
    [[nodiscard]] const QString &message() const { return m_message; }
    /// "UnsupportedFormatException(<format> on <platform>): <message>"
    [[nodiscard]] QString toString() const;

private:
    QString m_format;
    QString m_platform;
    QString m_message;
};

/// The app's side of the host's image compressor channel.
class NativeImageCompressor final
{
public:
    NativeImageCompressor() = delete;

    /// Compresses natively. Nothing when the caller must fall back (no native compressor, or it
    /// failed); throws UnsupportedFormatException for HEIC paths and formats the host cannot
    /// decode.
    [[nodiscard]] static QCoro::Task<std::optional<CompressionResult>>
    compressToTarget(QString inputPath, QString outputPath, CompressionProfile profile);

    /// True for ".heic" and ".heif" paths, in any case.
    [[nodiscard]] static bool isHeicPath(const QString &path);
    /// True when the file is HEIC or HEIF by its name or by its first bytes (an ISO media file
    /// of a HEIF brand, as iPhones write them also under ".jpg"). Reads 32 bytes.
    [[nodiscard]] static bool isHeicFile(const QString &path);
    /// What the user reads for a file nothing here can decode.
    static inline const QString kUnreadable = QStringLiteral("This image can't be read.");
};
