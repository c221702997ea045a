#include "config/compression_profile.h"

using namespace Qt::Literals::StringLiterals;

QVariantMap CompressionProfile::toChannelArgs(const QString &inputPath,
                                              const QString &outputPath) const
{
    return {
        {u"inputPath"_s, inputPath},
        {u"outputPath"_s, outputPath},
        {u"targetBytes"_s, m_targetBytes},
        {u"maxLongSide"_s, m_maxLongSide},
        {u"baselineQuality"_s, m_baselineQuality},
        {u"retryQuality"_s, m_retryQuality},
        {u"estimatedBpp"_s, m_estimatedBpp},
        {u"stripExif"_s, m_stripExif},
        {u"stripGps"_s, m_stripGps},
    };
}
