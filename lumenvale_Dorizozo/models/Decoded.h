// The outcome of reading a record from a backend row: the record, or the first error met,
// named after the key concerned like the JSON decoder's own errors.
#pragma once

#include <QString>

#include <optional>
#include <utility>

struct DecodeError
{
    enum class Kind { KeyNotFound, ValueNotFound, TypeMismatch, DataCorrupted };

    Kind kind = Kind::DataCorrupted;
    QString key;
    QString detail;

    // One line for logs and error messages, e.g. `key not found: "name"`.
    QString description() const;
};

template<typename T>
class Decoded
{
public:
    Decoded(T value)
        : m_value(std::move(value))
    {
    }
    Decoded(DecodeError error)
        : m_error(std::move(error))
    {
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T &value() const & { return *m_value; }
    T &value() & { return *m_value; }
    T &&value() && { return std::move(*m_value); }
    const T *operator->() const { return &*m_value; }

    const DecodeError &error() const { return m_error; }

private:
    std::optional<T> m_value;
    DecodeError m_error;
};
