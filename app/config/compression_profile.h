#pragma once

#include <QString>
#include <QVariantMap>

/// The numbers of one native compression: the byte target, the long-side cap, the two JPEG
/// qualities and the bits per pixel that turn the byte target into a pixel budget.
class CompressionProfile final
{
public:
    constexpr CompressionProfile(qint64 targetBytes, int maxLongSide, int baselineQuality,
                                 int retryQuality, double estimatedBpp, bool stripExif,
                                 bool stripGps)
        : m_targetBytes(targetBytes)
        , m_maxLongSide(maxLongSide)
        , m_baselineQuality(baselineQuality)
        , m_retryQuality(retryQuality)
        , m_estimatedBpp(estimatedBpp)
        , m_stripExif(stripExif)
        , m_stripGps(stripGps)
    {}

    [[nodiscard]] constexpr qint64 targetBytes() const { return m_targetBytes; }
    [[nodiscard]] constexpr int maxLongSide() const { return m_maxLongSide; }
    [[nodiscard]] constexpr int baselineQuality() const { return m_baselineQuality; }
    [[nodiscard]] constexpr int retryQuality() const { return m_retryQuality; }
    [[nodiscard]] constexpr double estimatedBpp() const { return m_estimatedBpp; }
    [[nodiscard]] constexpr bool stripExif() const { return m_stripExif; }
    [[nodiscard]] constexpr bool stripGps() const { return m_stripGps; }

    /// The argument map of the compressor channel's "compressToTarget".
    [[nodiscard]] QVariantMap toChannelArgs(const QString &inputPath,
                                            const QString &outputPath) const;

    constexpr bool operator==(const CompressionProfile &) const = default;

private:
    qint64 m_targetBytes;
    int m_maxLongSide;
    int m_baselineQuality;
    int m_retryQuality;
    double m_estimatedBpp;
    bool m_stripExif;
    bool m_stripGps;
};
