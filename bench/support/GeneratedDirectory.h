// The investor directory the backend benchmarks serve: a data folder whose database is created
// and migrated by a first start of the server, then filled with generated investors.
#pragma once

#include <QString>

class EmbeddedBackend;

namespace GeneratedDirectory {

// The first start creates the tables; the investors then go in as one transaction.
void fill(const QString &folder, int investorCount);
// Fills the folder, then starts the backend on it (any free port).
void serve(const QString &folder, int investorCount, EmbeddedBackend &backend);

} // namespace GeneratedDirectory
