// Writes a benchmark's set-up rows through a backend client, in batches the server takes in
// one request each; a refused batch ends the program, since every figure after it would be
// measured on the wrong data.
#pragma once

#include <QJsonArray>
#include <QString>

class BackendClient;

namespace BenchRows {

constexpr qsizetype batchSize = 500;

void insert(BackendClient &client, const QString &table, const QJsonArray &rows);

} // namespace BenchRows
