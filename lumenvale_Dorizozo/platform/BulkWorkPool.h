// The threads that long background work runs on: reading and decoding long files and answers,
// sorting and measuring long lists, freeing them. Kept apart from Qt's global thread pool, which
// the window's painting borrows for large fills and waits for: busy with such work, it held the
// window up as long as the work took.
#pragma once

class QThreadPool;

QThreadPool &bulkWorkPool();
