#pragma once
// Runs a QCoro task to its end from a plain test function.
//
// QCoro 0.8's QCoro::waitFor never returns when the awaited task throws: its helper coroutine
// stores the exception and never quits the nested event loop. awaitTask catches the exception
// inside the awaited coroutine instead and rethrows it here, so a failing task fails the test (or
// meets its EXPECT_THROW) rather than hanging it.

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <exception>
#include <optional>
#include <utility>

namespace test_support {

namespace detail {

template <typename T>
struct Outcome {
    std::optional<T> value;
    std::exception_ptr error;
};

template <typename T>
QCoro::Task<Outcome<T>> capture(QCoro::Task<T> task) {
    Outcome<T> outcome;
    try {
        outcome.value.emplace(co_await std::move(task));
    } catch (...) {
        outcome.error = std::current_exception();
    }
    co_return outcome;
}

} // namespace detail

// Tests built on gtest_main have no application object; the workers' futures report back through
// the event loop, so one is made on first use and lives until the program ends. Call it before the
// task is created: a QCoro task starts running as soon as its function is called.
inline void ensureCoreApplication() {
    if (QCoreApplication::instance() != nullptr) {
        return;
    }
    static int argc = 1;
    static char name[] = "velumo_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
}

template <typename T>
T awaitTask(QCoro::Task<T> task) {
    ensureCoreApplication();
    detail::Outcome<T> outcome = QCoro::waitFor(detail::capture(std::move(task)));
    if (outcome.error) {
        std::rethrow_exception(outcome.error);
    }
    return std::move(*outcome.value);
}

} // namespace test_support
