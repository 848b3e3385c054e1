// Collects what the code under test prints to std::cout for as long as it is alive, so tests can
// check the console lines the application promises.
#pragma once

#include <QString>

#include <iostream>
#include <sstream>

class ConsoleCapture
{
public:
    ConsoleCapture() : m_previous(std::cout.rdbuf(m_buffer.rdbuf())) {}
    ~ConsoleCapture() { std::cout.rdbuf(m_previous); }
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    QString text() const { return QString::fromStdString(m_buffer.str()); }

private:
    std::stringstream m_buffer;
    std::streambuf *m_previous;
};
