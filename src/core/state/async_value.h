#pragma once

#include <QString>
#include <exception>
#include <optional>

namespace velun {

// The value of an asynchronous cell: loading, data or error. While a cell reloads, the
// previous value stays readable so screens need not flicker.
template <class T>
class AsyncValue {
public:
    enum class Status { Loading, Data, Error };

    static AsyncValue loading(std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.status_ = Status::Loading;
        v.value_ = std::move(previous);
        return v;
    }
    static AsyncValue data(T value)
    {
        AsyncValue v;
        v.status_ = Status::Data;
        v.value_ = std::move(value);
        return v;
    }
    static AsyncValue error(QString message, std::exception_ptr exception,
                            std::optional<T> previous = std::nullopt)
    {
        AsyncValue v;
        v.status_ = Status::Error;
        v.errorMessage_ = std::move(message);
        v.exception_ = std::move(exception);
        v.value_ = std::move(previous);
        return v;
    }

    Status status() const { return status_; }
    bool isLoading() const { return status_ == Status::Loading; }
    bool hasError() const { return status_ == Status::Error; }
    bool hasData() const { return status_ == Status::Data; }
    // True also while reloading or after an error when an earlier value exists.
    bool hasValue() const { return value_.has_value(); }
    const T& value() const { return *value_; }
    const T* valueOrNull() const { return value_ ? &*value_ : nullptr; }
    const QString& errorMessage() const { return errorMessage_; }
    std::exception_ptr exception() const { return exception_; }

private:
    Status status_ = Status::Loading;
    std::optional<T> value_;
    QString errorMessage_;
    std::exception_ptr exception_;
};

} // namespace velun
