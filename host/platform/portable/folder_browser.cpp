#include "platform/portable/folder_browser.h"

#include <QCollator>
#include <QDir>

#include <algorithm>

FolderBrowser::FolderBrowser(const QString &startFolder, QObject *parent)
    : QObject(parent)
{
    show(startFolder);
}

bool FolderBrowser::canGoUp() const
{
    return !QDir(m_currentFolder).isRoot();
}

void FolderBrowser::open(const QString &name)
{
    if (m_folders.contains(name))
        show(pathOf(name));
}

void FolderBrowser::up()
{
    QDir folder(m_currentFolder);
    if (folder.cdUp())
        show(folder.absolutePath());
}

void FolderBrowser::toggle(const QString &name)
{
    if (!m_folders.contains(name))
        return;
    const QString path = pathOf(name);
    if (!m_selected.removeOne(path))
        m_selected.append(path);
    Q_EMIT selectedChanged();
}

bool FolderBrowser::isSelected(const QString &name) const
{
    return m_selected.contains(pathOf(name));
}

void FolderBrowser::accept()
{
    finish(m_selected);
}

void FolderBrowser::cancel()
{
    finish({});
}

void FolderBrowser::show(const QString &folder)
{
    m_currentFolder = QDir(folder).absolutePath();
    // Only one folder's direct sub-folders are listed, which is quick even for large trees.
    m_folders = QDir(m_currentFolder).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(m_folders.begin(), m_folders.end(), collator);
    Q_EMIT currentFolderChanged();
}

QString FolderBrowser::pathOf(const QString &name) const
{
    return QDir(m_currentFolder).filePath(name);
}

void FolderBrowser::finish(const QStringList &folders)
{
    if (m_finished)
        return;
    m_finished = true;
    Q_EMIT finished(folders);
}
