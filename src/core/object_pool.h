#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "base/errors.h"
#include "base/log.h"

namespace torvane {

// A stack of things that wait to be used again. It never makes one: its owner fills it through `Release`.
template <class T>
class ObjectPool {
public:
    using Handler = std::function<void(T&)>;

    explicit ObjectPool(Handler actionOnGet = {}, Handler actionOnRelease = {})
        : m_ActionOnGet(std::move(actionOnGet)), m_ActionOnRelease(std::move(actionOnRelease)) {}

    // The element released last. InvalidOperationException when there is none.
    T Get() {
        if (m_Stack.empty()) throw InvalidOperationException("The pool is empty");
        T element = std::move(m_Stack.back());
        m_Stack.pop_back();
        if (m_ActionOnGet) m_ActionOnGet(element);
        return element;
    }

    // Only releasing the same element twice in a row is noticed, and that is only logged.
    void Release(T element) {
        if (!m_Stack.empty() && m_Stack.back() == element) {
            Log::Info("Internal error. Trying to destroy object that is already released to pool.");
        }
        if (m_ActionOnRelease) m_ActionOnRelease(element);
        m_Stack.push_back(std::move(element));
    }

    int countInactive() const { return static_cast<int>(m_Stack.size()); }
    int countActive() const { return countAll - countInactive(); }

    // The number of elements that exist. The owner keeps it up to date.
    int countAll = 0;

private:
    std::vector<T> m_Stack;
    Handler m_ActionOnGet;
    Handler m_ActionOnRelease;
};

}  // namespace torvane
