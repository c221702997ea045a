#pragma once

#include "../../common/await_blocking.h"

/// The client tests' short name for testing::awaitBlocking.
template<typename T>
T wait(QCoro::Task<T> task)
{
    return testing::awaitBlocking(std::move(task));
}
