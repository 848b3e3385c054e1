// Where this build came from: the source tree that a development build finds its scripts in.
// The paths live in one generated source file, so no other unit carries an absolute path and a
// second checkout of the same commit compiles from the cache.
#pragma once

#include <QString>

namespace BuildPaths {

// The source folder this binary was configured from.
QString sourceDirectory();

}
