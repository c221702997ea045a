#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

/// A search field's text and the pause after typing: the search runs once the user has stopped
/// typing for `kDelayMs`, and a reply counts only while the text it answers is still the text
/// typed, so a slow reply to an earlier query never replaces a newer one.
class DebouncedSearch final
{
public:
    static constexpr int kDelayMs = 400;

    /// `search` gets the trimmed text when typing pauses; it runs in `owner`'s context.
    DebouncedSearch(QObject *owner, std::function<void(const QString &query)> search);

    /// Takes the text as typed and restarts the pause; blank text schedules no search.
    void setText(const QString &text);
    /// Cancels a pending search; the text stays.
    void stop() { m_timer.stop(); }
    /// Cancels a pending search and forgets the text.
    void clear();

    /// The text as typed.
    [[nodiscard]] const QString &text() const { return m_text; }
    /// What a search is made for: the typed text, trimmed.
    [[nodiscard]] QString query() const { return m_text.trimmed(); }
    /// A search is shown while the query is not empty.
    [[nodiscard]] bool isActive() const { return !query().isEmpty(); }
    /// Whether a reply asked for `query` still answers what is typed.
    [[nodiscard]] bool isCurrent(const QString &query) const { return this->query() == query; }

private:
    QString m_text;
    QTimer m_timer;
};
