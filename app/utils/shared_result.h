#pragma once

#include <QElapsedTimer>

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

/// The outcome of one piece of work that several coroutines await: each `co_await` of the same
/// result receives a copy of the value or the same exception, whether it started waiting before or
/// after the work finished. An owner hands it out through a `std::shared_ptr`, so the result
/// outlives whoever is waiting. UI thread only.
template<typename T>
class SharedResult final
{
public:
    [[nodiscard]] bool isDone() const { return m_done; }
    /// Milliseconds since the work finished; meaningless before.
    [[nodiscard]] qint64 ageMs() const { return m_finished.elapsed(); }

    void setValue(T value)
    {
        m_value.emplace(std::move(value));
        finish();
    }
    void setError(std::exception_ptr error)
    {
        m_error = std::move(error);
        finish();
    }

    [[nodiscard]] T take() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return *m_value;
    }

    auto operator co_await()
    {
        struct Awaiter
        {
            SharedResult *result;
            bool await_ready() const noexcept { return result->m_done; }
            void await_suspend(std::coroutine_handle<> waiting)
            {
                result->m_waiting.push_back(waiting);
            }
            T await_resume() const { return result->take(); }
        };
        return Awaiter{this};
    }

private:
    void finish()
    {
        m_done = true;
        m_finished.start();
        // A resumed waiter may await this result again or drop the last other reference to it.
        const auto waiting = std::exchange(m_waiting, {});
        for (std::coroutine_handle<> handle : waiting)
            handle.resume();
    }

    bool m_done = false;
    QElapsedTimer m_finished;
    std::optional<T> m_value;
    std::exception_ptr m_error;
    std::vector<std::coroutine_handle<>> m_waiting;
};
