// Rows of a bulk insert encoded as one JSON array on a worker thread, as many as one request
// body may carry, so that a long list of rows goes to the server in few requests without the
// window encoding them.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <QCoro/QCoroTask>

struct EncodedRows
{
    qsizetype first = 0;
    qsizetype count = 0;
    QByteArray json;

    // The rows from first on, at most maxCount of them, as many as fit in maxBytes; one at
    // least, however long (the server then refuses it alone).
    static EncodedRows of(const QList<QJsonObject> &rows, qsizetype first, qsizetype maxCount, qsizetype maxBytes);
    // of() on a worker thread; rows is shared, not copied.
    static QCoro::Task<EncodedRows> inBackground(QList<QJsonObject> rows, qsizetype first, qsizetype maxCount, qsizetype maxBytes);
};
