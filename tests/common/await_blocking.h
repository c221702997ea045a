#pragma once

// QCoro 0.8's waitFor never returns when the awaited task throws; tests need the exception.

#include <QCoroTask>
#include <QEventLoop>

#include <exception>
#include <optional>
#include <type_traits>

namespace testing {

/// Runs the event loop until `task` ends and returns its result, or rethrows its exception.
/// `task` is a QCoro::Task or another task type awaitable from one (a controller's OwnedTask).
template<template<typename> class TaskType, typename T>
T awaitBlocking(TaskType<T> task)
{
    QEventLoop loop;
    bool done = false;
    std::exception_ptr error;
    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> result;
    auto runner = [&]() -> QCoro::Task<> {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await std::move(task);
                result = true;
            } else {
                result = co_await std::move(task);
            }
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
    if constexpr (!std::is_void_v<T>)
        return std::move(*result);
}

} // namespace testing
