# Our own code builds with every common warning turned into an error.
function(dorizozo_strict_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers)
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
