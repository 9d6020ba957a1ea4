#pragma once
// A value that lives together with the mutex guarding it: it can only be reached while the mutex
// is held, through Read/Write with a function, or through a lock-holding accessor object. Reads and
// writes take the one mutex in turn: the work under it is a copy of a pointer or a few fields, and
// no reader can keep a writer out (a shared lock that prefers readers does, on Windows).
//
//   Synchronized<std::vector<int>> numbers;
//   numbers.Write([](std::vector<int>& v) { v.push_back(1); });
//   const std::size_t n = numbers.Read([](const std::vector<int>& v) { return v.size(); });
//   { auto locked = numbers.Lock(); locked->push_back(2); } // held until `locked` goes
//
// Keep the work under the lock short: copy a pointer or a few fields, never wait on another thread
// or call out into code that may take another Synchronized's lock.

#include <mutex>
#include <type_traits>
#include <utility>

namespace quorvel {

template <typename T>
class Synchronized {
public:
    // Holds the lock while it lives; gives the value for reading and writing.
    class Locked {
    public:
        T& operator*() { return *m_value; }
        T* operator->() { return m_value; }
        // The held lock, for a condition variable (std::condition_variable_any) to wait on.
        std::unique_lock<std::mutex>& lock() { return m_lock; }

    private:
        friend class Synchronized;
        Locked(std::mutex& mutex, T& value)
            : m_lock(mutex)
            , m_value(&value) {}
        std::unique_lock<std::mutex> m_lock;
        T* m_value;
    };

    // Holds the lock while it lives; gives the value for reading only.
    class ReadLocked {
    public:
        const T& operator*() const { return *m_value; }
        const T* operator->() const { return m_value; }

    private:
        friend class Synchronized;
        ReadLocked(std::mutex& mutex, const T& value)
            : m_lock(mutex)
            , m_value(&value) {}
        std::unique_lock<std::mutex> m_lock;
        const T* m_value;
    };

    Synchronized() = default;
    template <typename... Args>
    explicit Synchronized(std::in_place_t, Args&&... args)
        : m_value(std::forward<Args>(args)...) {}
    explicit Synchronized(T value)
        : m_value(std::move(value)) {}
    Synchronized(const Synchronized&) = delete;
    Synchronized& operator=(const Synchronized&) = delete;

    // fn(const T&) under the lock; returns what fn returns.
    template <typename Fn>
    decltype(auto) Read(Fn&& fn) const {
        std::lock_guard lock(m_mutex);
        return std::forward<Fn>(fn)(std::as_const(m_value));
    }

    // fn(T&) under the lock; returns what fn returns.
    template <typename Fn>
    decltype(auto) Write(Fn&& fn) {
        std::lock_guard lock(m_mutex);
        return std::forward<Fn>(fn)(m_value);
    }

    // A copy of the value, taken under the lock.
    T Get() const {
        std::lock_guard lock(m_mutex);
        return m_value;
    }

    // Replaces the value; the old one is destroyed after the lock is released.
    void Set(T value) {
        {
            std::lock_guard lock(m_mutex);
            std::swap(m_value, value);
        }
    }

    Locked Lock() { return Locked(m_mutex, m_value); }
    ReadLocked LockReadOnly() const { return ReadLocked(m_mutex, m_value); }

private:
    mutable std::mutex m_mutex;
    T m_value{};
};

} // namespace quorvel
