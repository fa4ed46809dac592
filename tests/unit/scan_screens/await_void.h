#pragma once
// Runs a QCoro task without a value to its end (the shared helper awaits tasks that give one).

#include "tests/support/await_task.h"

namespace scan_tests {

inline QCoro::Task<bool> finished(QCoro::Task<void> task) {
    co_await task;
    co_return true;
}

inline void awaitVoid(QCoro::Task<void> task) {
    test_support::awaitTask(finished(std::move(task)));
}

} // namespace scan_tests
