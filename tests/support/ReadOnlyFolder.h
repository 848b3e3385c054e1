// A folder the test may not write to while it lives: read-only bind-mounted onto itself for
// root, whom file modes do not stop, else without write permission.
#pragma once

#include <QString>

class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(QString path);
    ~ReadOnlyFolder() { writable(); }
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    bool made() const { return m_made; }
    // Makes the folder writable again before the end of the scope.
    void writable();

private:
    QString m_path;
    bool m_made = false;
};
