#pragma once

#include <QString>

class QThreadPool;

namespace channels {
class Messenger;
}

/// The channel "com.lumivast/image_compressor": "compressToTarget" and "compress" over the
/// platform's codec. Arguments are checked on the calling thread; the codec work runs on a pool
/// of one worker per core, and every call gets exactly one reply, sent from its worker.
class ImageCompressorChannel final
{
public:
    ImageCompressorChannel() = delete;

    static inline const QString kName = QStringLiteral("com.lumivast/image_compressor");

    /// Serves the channel on `messenger`; on the main thread, once, before the first call.
    static void registerOn(channels::Messenger &messenger);

    /// The workers' pool, for shutdown and tests that wait for it.
    [[nodiscard]] static QThreadPool &pool();
};
