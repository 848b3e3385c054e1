# How our targets build: strict warnings, precompiled Qt headers, unity batches, autogen tracking.

# Our own code builds with every common warning turned into an error.
# GCC 12's maybe-uninitialized reports std::optional members as uninitialized once inlining sees
# through them (at -O3 and in unity batches): a known false positive, so it is no error here.
function(dorizozo_strict_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers -Wno-maybe-uninitialized)
endfunction()

# The Qt headers that almost every translation unit includes, precompiled once per target.
function(dorizozo_qt_pch target)
    target_precompile_headers(${target} PRIVATE
        <QtCore/QtCore>
        <QtGui/QtGui>
        <QtWidgets/QtWidgets>
        <QtNetwork/QtNetwork>
        <QCoro/QCoroTask>)
endfunction()

# Compiles a target's sources in batches: headers are parsed once per batch instead of once per
# file. Batches stay small so that an edit recompiles a few files, not the whole target.
# GCC's subobject-linkage warning guards headers against file-local types; in a batch every file
# but the first counts as a header, so a test fixture in an anonymous namespace would trip it.
function(dorizozo_unity_build target batch_size)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch_size})
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
endfunction()

# With globbed sources, moc does not notice a Q_OBJECT header that a re-glob adds to an existing
# Ninja build (autogen only tracks the headers it saw last time). When the target's source list
# changes, drop autogen's timestamp so that it runs again.
function(dorizozo_autogen_tracks_sources target)
    get_target_property(sources ${target} SOURCES)
    string(JOIN "\n" listing ${sources})
    set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
    set(previous "")
    if(EXISTS ${list_file})
        file(READ ${list_file} previous)
    endif()
    if(NOT previous STREQUAL listing)
        file(WRITE ${list_file} "${listing}")
        file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp
                    ${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_autogen.dir/ParseCache.txt)
    endif()
endfunction()
