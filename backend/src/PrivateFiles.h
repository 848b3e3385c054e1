// Folders and files of the backend's data that only the owning account may read: folders are
// made 0700 and files 0600, whatever the process's umask.
#pragma once

#include <QString>

class PrivateFiles
{
public:
    // Makes the folder and each missing folder above it, owner-only; true if it exists afterwards.
    static bool makeFolder(const QString &path);
    // Creates the file empty and owner-only when it is missing; an existing one readable by
    // others is tightened. False when neither could be done.
    static bool prepareFile(const QString &path);
    static bool restrict(const QString &path);
};
