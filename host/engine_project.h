#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

/// Where the app module and its assets live, and what it is started with.
struct EngineProject
{
    QString dataDirectory;
    QString assetsPath;
    QString appLibraryPath;
    QString entrypoint; // empty: the module's default entry point
    QList<QByteArray> entrypointArguments;

    /// The project laid out under `dataDirectory` the way the build and the installer place it.
    [[nodiscard]] static EngineProject fromDataDirectory(const QString &dataDirectory);
};

/// The arguments after the program path, each as UTF-8. A lone UTF-16 surrogate cannot be
/// converted strictly; such an argument becomes empty rather than silently altered.
[[nodiscard]] QList<QByteArray> entrypointArgumentsFrom(const QStringList &arguments);
