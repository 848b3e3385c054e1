// A founder's sentence written into the code as a string literal, and nothing else: its
// constructor runs at compile time, so a text read from a server, a file or an error cannot
// become one.
#pragma once

#include <QString>

#include <cstddef>

class FixedWords
{
public:
    template<std::size_t N>
    // Implicit, so that Failure::worded("...") reads as the sentence it holds.
    consteval FixedWords(const char (&literal)[N])
        : m_text(literal)
        , m_size(N - 1)
    {
    }

    QString text() const { return QString::fromUtf8(m_text, static_cast<qsizetype>(m_size)); }

private:
    const char *m_text;
    std::size_t m_size;
};
