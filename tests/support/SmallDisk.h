// A small file system of its own (a tmpfs, which only root may mount), mounted on a folder for
// the test and gone after it.
#pragma once

#include <QString>
#include <QtGlobal>

class SmallDisk
{
public:
    SmallDisk(const QString &path, qint64 bytes);
    ~SmallDisk();
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    // Writes a file until the disk takes no more.
    void fill();
    void free();

private:
    QString m_path;
    bool m_mounted = false;
};
