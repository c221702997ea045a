#pragma once

// The one lifetime guard for coroutines that a QObject (a controller) starts.
//
// Write a controller's multi-step action as a member coroutine returning OwnedTask and hand the
// controller's cancel token to every backend request it makes:
//
//     OwnedTask<> ProfileController::loadProfile()
//     {
//         m_isLoading = true;
//         const auto user = co_await CurrentUserProfile::fetch(u"PROFILE_USER"_s,
//                                                              Lifetime::cancelToken(this));
//         m_name = user.name(); // runs only while the controller lives
//         m_isLoading = false;
//     }
//
//     void ProfileController::onInit() { loadProfile().detach(); }
//
// The task belongs to the object whose member it is. When that object is destroyed, every
// request given `Lifetime::cancelToken(this)` is aborted, and the coroutine ends at its next
// resumption: the awaited result is dropped, locals are destroyed and no further line of the
// body runs. It ends by throwing `OwnerGone`, which is no std::exception, so the controller's
// `catch (const std::exception &)` blocks stay silent too; never write `catch (...)` in an owned
// coroutine. No `if (!self)` checks are needed after an await. The owner counts as gone once
// QObject's own destructor runs (after the controller's destructor body). Only a non-static
// member of a QObject can return OwnedTask: the promise takes its owner from `*this`.
//
// Work that must finish even when its screen goes (a sign-in's account checks) is a plain
// QCoro::Task that does not touch the controller; the controller awaits it and only reads its
// result.

#include <supabase/http_client.h>

#include <QCoroTask>
#include <QObject>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

/// Ends an owned coroutine whose owner has been destroyed. Deliberately not a std::exception.
struct OwnerGone final
{};

/// The owner side of the guard: its cancel token and whether it still lives.
class Lifetime final
{
public:
    struct State
    {
        bool alive = true;
        supabase::CancelToken cancel;
    };

    /// The token that is cancelled when `owner` is destroyed; give it to the owner's requests.
    [[nodiscard]] static supabase::CancelToken cancelToken(QObject *owner);
    /// The owner's shared state, created on first use (a hidden child object of `owner`).
    [[nodiscard]] static std::shared_ptr<State> stateOf(QObject *owner);
};

template<typename T = void>
class OwnedTask;

namespace owned_task_detail {

template<typename A>
decltype(auto) awaiterOf(A &&awaitable)
{
    if constexpr (requires { std::forward<A>(awaitable).operator co_await(); })
        return std::forward<A>(awaitable).operator co_await();
    else if constexpr (requires { operator co_await(std::forward<A>(awaitable)); })
        return operator co_await(std::forward<A>(awaitable));
    else
        return std::forward<A>(awaitable);
}

/// Wraps every co_await of an owned coroutine: the inner awaitable runs unchanged, but its
/// result is only delivered while the owner lives.
template<typename A>
class GuardedAwaiter
{
public:
    GuardedAwaiter(std::shared_ptr<Lifetime::State> state, A &&awaitable)
        : m_state(std::move(state))
        , m_awaitable(std::forward<A>(awaitable))
    {}

    bool await_ready()
    {
        // Made here, in the awaiter's final place: the inner awaiter may point into it.
        m_awaiter.emplace(awaiterOf(static_cast<A &&>(m_awaitable)));
        return m_awaiter->await_ready();
    }

    template<typename Handle>
    auto await_suspend(Handle handle)
    {
        return m_awaiter->await_suspend(handle);
    }

    decltype(auto) await_resume()
    {
        if (!m_state->alive)
            throw OwnerGone{};
        return m_awaiter->await_resume();
    }

private:
    using Stored = std::conditional_t<std::is_lvalue_reference_v<A>, A, std::remove_cvref_t<A>>;
    using Awaiter = std::remove_cvref_t<decltype(awaiterOf(std::declval<A &&>()))>;

    std::shared_ptr<Lifetime::State> m_state;
    Stored m_awaitable;
    std::optional<Awaiter> m_awaiter;
};

void reportDetachedFailure(std::exception_ptr error);

/// Hands control to the awaiting coroutine, or frees a detached one.
struct FinalAwaiter
{
    bool await_ready() const noexcept { return false; }
    template<typename Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> done) noexcept;
    void await_resume() const noexcept {}
};

class PromiseBase
{
public:
    /// A member coroutine: the object is the owner.
    template<typename Owner, typename... Args>
    requires std::derived_from<std::remove_cvref_t<Owner>, QObject>
    explicit PromiseBase(Owner &owner, Args &&...)
        : m_state(Lifetime::stateOf(&owner))
    {}

    std::suspend_never initial_suspend() const noexcept { return {}; }

    auto final_suspend() const noexcept { return FinalAwaiter{}; }

    void unhandled_exception() { m_exception = std::current_exception(); }

    template<typename A>
    auto await_transform(A &&awaitable)
    {
        return GuardedAwaiter<A>(m_state, std::forward<A>(awaitable));
    }

    std::shared_ptr<Lifetime::State> m_state;
    std::coroutine_handle<> m_continuation;
    std::exception_ptr m_exception;
    bool m_detached = false;
};

template<typename T>
class Promise final : public PromiseBase
{
public:
    using PromiseBase::PromiseBase;
    OwnedTask<T> get_return_object();
    template<typename U>
    void return_value(U &&value)
    {
        m_value.emplace(std::forward<U>(value));
    }
    T takeResult()
    {
        if (m_exception)
            std::rethrow_exception(m_exception);
        return std::move(*m_value);
    }

private:
    std::optional<T> m_value;
};

template<>
class Promise<void> final : public PromiseBase
{
public:
    using PromiseBase::PromiseBase;
    OwnedTask<void> get_return_object();
    void return_void() {}
    void takeResult()
    {
        if (m_exception)
            std::rethrow_exception(m_exception);
    }
};

} // namespace owned_task_detail

/// A coroutine owned by the QObject whose member it is (see the comment at the top). Starts at
/// once; awaitable from another owned coroutine or a QCoro::Task; `detach()` lets it run on
/// without anyone awaiting it.
template<typename T>
class [[nodiscard]] OwnedTask final
{
public:
    using promise_type = owned_task_detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    explicit OwnedTask(Handle handle)
        : m_handle(handle)
    {}
    OwnedTask(OwnedTask &&other) noexcept
        : m_handle(std::exchange(other.m_handle, {}))
    {}
    OwnedTask &operator=(OwnedTask &&other) noexcept
    {
        if (this != &other) {
            release();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    OwnedTask(const OwnedTask &) = delete;
    OwnedTask &operator=(const OwnedTask &) = delete;
    ~OwnedTask() { release(); }

    /// Lets the coroutine run to its end (or its owner's) with nobody awaiting it.
    void detach() && { release(); }

    [[nodiscard]] bool isReady() const { return !m_handle || m_handle.done(); }

    auto operator co_await() const noexcept
    {
        struct Awaiter
        {
            Handle handle;
            bool await_ready() const noexcept { return !handle || handle.done(); }
            void await_suspend(std::coroutine_handle<> awaiting) noexcept
            {
                handle.promise().m_continuation = awaiting;
            }
            T await_resume() { return handle.promise().takeResult(); }
        };
        return Awaiter{m_handle};
    }

private:
    void release()
    {
        if (!m_handle)
            return;
        if (m_handle.done())
            m_handle.destroy();
        else
            m_handle.promise().m_detached = true; // it frees itself when it ends
        m_handle = {};
    }

    Handle m_handle;
};

namespace owned_task_detail {

template<typename Promise>
std::coroutine_handle<> FinalAwaiter::await_suspend(std::coroutine_handle<Promise> done) noexcept
{
    PromiseBase &promise = done.promise();
    if (promise.m_continuation)
        return promise.m_continuation;
    if (promise.m_detached) {
        reportDetachedFailure(promise.m_exception);
        done.destroy();
    }
    return std::noop_coroutine();
}

template<typename T>
OwnedTask<T> Promise<T>::get_return_object()
{
    return OwnedTask<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}

inline OwnedTask<void> Promise<void>::get_return_object()
{
    return OwnedTask<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

} // namespace owned_task_detail
