#include "utils/owned_task.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLifetime, "lumivast.lifetime")

namespace {

/// A hidden child of the owner: Qt deletes it after the owner's own destructor has run and its
/// QPointers are cleared, which is when the owner's coroutines must stop.
class LifetimeScope final : public QObject
{
    Q_OBJECT
public:
    explicit LifetimeScope(QObject *owner)
        : QObject(owner)
        , m_state(std::make_shared<Lifetime::State>())
    {}

    ~LifetimeScope() override
    {
        m_state->alive = false;
        // Aborting a reply may resume a coroutine at once; it finds the owner gone and ends.
        m_state->cancel.cancel();
    }

    [[nodiscard]] const std::shared_ptr<Lifetime::State> &state() const { return m_state; }

private:
    std::shared_ptr<Lifetime::State> m_state;
};

} // namespace

std::shared_ptr<Lifetime::State> Lifetime::stateOf(QObject *owner)
{
    Q_ASSERT(owner);
    auto *scope = owner->findChild<LifetimeScope *>(QString(), Qt::FindDirectChildrenOnly);
    if (!scope)
        scope = new LifetimeScope(owner);
    return scope->state();
}

supabase::CancelToken Lifetime::cancelToken(QObject *owner)
{
    return stateOf(owner)->cancel;
}

void owned_task_detail::reportDetachedFailure(std::exception_ptr error)
{
    if (!error)
        return;
    try {
        std::rethrow_exception(error);
    } catch (const OwnerGone &) {
        // The owner went away: the normal end of an abandoned task.
    } catch (...) {
        // An owned coroutine is meant to catch its own failures; its text may carry row data,
        // so only the fact is logged.
        qCWarning(lcLifetime) << "[Lifetime] a detached task ended with an uncaught error";
    }
}

#include "owned_task.moc"
