// Paths the tests need from the build: the source tree and the backend tool just built. They live
// in one generated source file so that test units carry no absolute path (a second checkout of the
// same commit compiles them from the cache).
#pragma once

#include <QString>

namespace testing_support {

// The source folder this build was configured from.
QString sourceDirectory();

// The dorizozo-backend executable of this build.
QString backendToolPath();

}
