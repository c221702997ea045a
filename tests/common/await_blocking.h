#pragma once

// QCoro::waitFor (0.8) never returns when the awaited task throws; tests need the exception.

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>

namespace testing {

/// Runs `task` in a nested event loop and returns its value, or rethrows its exception.
template<typename T>
T awaitBlocking(QCoro::Task<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<T> value;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            value = co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*value);
}

inline void awaitBlocking(QCoro::Task<> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = runner();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
}

} // namespace testing
