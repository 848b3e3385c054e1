// Leave to write the founder's row and outreach sequence (onboarding_profiles, outreach_sequences)
// and to call the procedures that write them: the client refuses those writes without one. Only
// the profile services' ProfileTables can make one (and the tests' TestProfileTables, which lays
// out their fixtures), so a write of those tables from anywhere else cannot be spelled.
#pragma once

#include <QStringList>

class ProfileTablesPermit
{
public:
    ProfileTablesPermit(const ProfileTablesPermit &) = delete;
    ProfileTablesPermit &operator=(const ProfileTablesPermit &) = delete;

    // Whether writing this table, or calling this procedure, needs a permit. Names are compared
    // as the backend would match them, whatever their case.
    static bool coversTable(const QString &table);
    static bool coversProcedure(const QString &name);
    // The tables and procedures a permit covers.
    static const QStringList &tables();
    static const QStringList &procedures();

private:
    ProfileTablesPermit() = default;

    friend class ProfileTables;
    friend struct TestProfileTables;
};
