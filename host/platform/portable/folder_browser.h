#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

/// The state of our own folder chooser: the folder on show, its sub-folders, and the folders
/// ticked so far (which may lie in different parents). The chooser's screen binds to it.
class FolderBrowser final : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString currentFolder READ currentFolder NOTIFY currentFolderChanged)
    Q_PROPERTY(QStringList folders READ folders NOTIFY currentFolderChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY currentFolderChanged)
    Q_PROPERTY(QStringList selected READ selected NOTIFY selectedChanged)

public:
    explicit FolderBrowser(const QString &startFolder, QObject *parent = nullptr);

    [[nodiscard]] const QString &currentFolder() const { return m_currentFolder; }
    /// Names of the current folder's sub-folders, hidden ones left out, sorted for reading.
    [[nodiscard]] const QStringList &folders() const { return m_folders; }
    [[nodiscard]] bool canGoUp() const;
    /// Absolute paths in the order they were ticked.
    [[nodiscard]] const QStringList &selected() const { return m_selected; }

    /// Shows the sub-folder `name` of the current folder.
    Q_INVOKABLE void open(const QString &name);
    Q_INVOKABLE void up();
    /// Ticks or unticks the sub-folder `name` of the current folder.
    Q_INVOKABLE void toggle(const QString &name);
    [[nodiscard]] Q_INVOKABLE bool isSelected(const QString &name) const;
    /// Ends the choice with the ticked folders; later calls are ignored.
    Q_INVOKABLE void accept();
    /// Ends the choice with nothing; later calls are ignored.
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void currentFolderChanged();
    void selectedChanged();
    void finished(const QStringList &folders);

private:
    void show(const QString &folder);
    [[nodiscard]] QString pathOf(const QString &name) const;
    void finish(const QStringList &folders);

    QString m_currentFolder;
    QStringList m_folders;
    QStringList m_selected;
    bool m_finished = false;
};
