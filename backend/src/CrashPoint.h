// A test's way to stop the backend dead at a named step of a storage write, as kill -9 would,
// to check what a restart finds. Inert unless DORIZOZO_TEST_CRASH_POINT names the step.
#pragma once

namespace CrashPoint {

void reach(const char *step);

} // namespace CrashPoint
