#include "engine_project.h"

#include <QDir>
#include <QStringDecoder>
#include <QStringEncoder>

EngineProject EngineProject::fromDataDirectory(const QString &dataDirectory)
{
    const QDir dir(dataDirectory);
    EngineProject project;
    project.dataDirectory = dataDirectory;
    project.assetsPath = dir.filePath(QStringLiteral("assets"));
#if defined(Q_OS_WIN)
    project.appLibraryPath = dir.filePath(QStringLiteral("app.dll"));
#else
    project.appLibraryPath = dir.filePath(QStringLiteral("app.so"));
#endif
    return project;
}

QList<QByteArray> entrypointArgumentsFrom(const QStringList &arguments)
{
    QList<QByteArray> out;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        QStringEncoder encoder(QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        QByteArray utf8 = encoder.encode(arguments.at(i));
        // The encoder substitutes for unpaired surrogates instead of failing; detect that.
        if (encoder.hasError() || QString::fromUtf8(utf8) != arguments.at(i))
            utf8 = QByteArray("");
        out.append(utf8);
    }
    return out;
}
