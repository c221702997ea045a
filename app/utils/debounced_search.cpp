/*
 * Delays a search until typing pauses, by restarting one single-shot timer with each new text.
 */
#include "utils/debounced_search.h"

DebouncedSearch::DebouncedSearch(QObject *owner, std::function<void(const QString &query)> search)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kDelayMs);
    // The query is read when the timer fires, so the search gets the latest text.
    QObject::connect(&m_timer, &QTimer::timeout, owner,
                     [this, search = std::move(search)] { search(query()); });
}

void DebouncedSearch::setText(const QString &text)
{
    m_text = text;
    // Stopped first, so that blanking the field also cancels a search already pending.
    m_timer.stop();
    if (isActive())
        m_timer.start();
}

void DebouncedSearch::clear()
{
    m_timer.stop();
    m_text.clear();
}
