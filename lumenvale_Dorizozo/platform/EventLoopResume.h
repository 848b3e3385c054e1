// Resumes a waiting coroutine from the event loop, never inside the emission or the destructor
// that ended its wait: the code after the wait then runs on objects that are whole. Once the
// application is being torn down no event loop runs again and the objects the coroutine would go
// on with are going too, so it stays suspended: its frame goes with the process.
#pragma once

#include <QCoreApplication>
#include <QMetaObject>

#include <utility>

template<typename Resume>
void resumeFromEventLoop(Resume resume)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application || QCoreApplication::closingDown())
        return;
    QMetaObject::invokeMethod(application, std::move(resume), Qt::QueuedConnection);
}
