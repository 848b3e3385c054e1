# How our targets build: strict warnings, unity batches, autogen tracking. No precompiled headers:
# loading Qt's umbrella headers from one cost a batch more than the headers its files include.

# Our own code builds with every common warning turned into an error.
# GCC 12's maybe-uninitialized reports std::optional members as uninitialized once inlining sees
# through them (at -O3 and in unity batches): a known false positive, so it is no error here.
function(dorizozo_strict_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers -Wno-maybe-uninitialized)
endfunction()

# Compiles a target's sources in batches: headers are parsed once per batch instead of once per
# file. Batches stay small so that an edit recompiles a few files, not the whole target.
# GCC's subobject-linkage warning guards headers against file-local types; in a batch every file
# but the first counts as a header, so a test fixture in an anonymous namespace would trip it.
# The batches are written at the end of the folder's CMakeLists, so sources added to the target
# later join them too.
function(dorizozo_unity_build target batch_size)
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    # A deferred call reads its arguments when it runs: pass the values, not the variables.
    cmake_language(EVAL CODE "cmake_language(DEFER CALL dorizozo_write_unity_batches [[${target}]] [[${batch_size}]])")
endfunction()

# Writes a target's batch files and compiles them in place of their sources. A batch holds the
# sources of one folder and is named after it, so a file added to a folder changes that folder's
# batches only. A batch includes its sources by paths relative to itself (CMake's own unity files
# name them by absolute path), so two checkouts of one commit write the same batches and ccache
# serves the second from the first. Sources marked SKIP_UNITY_BUILD_INCLUSION compile on their own.
function(dorizozo_write_unity_batches target batch_size)
    get_target_property(sources ${target} SOURCES)
    set(batch_dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_unity)
    set(batched "")
    foreach(source IN LISTS sources)
        get_source_file_property(skip ${source} SKIP_UNITY_BUILD_INCLUSION)
        if(source MATCHES "\\.cpp$" AND NOT skip)
            cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} OUTPUT_VARIABLE absolute)
            list(APPEND batched ${absolute})
        endif()
    endforeach()
    list(SORT batched)
    set(batch_files "")
    set(lines "")
    set(count 0)
    set(folder "")
    set(folder_batches 0)
    foreach(source IN LISTS batched)
        cmake_path(GET source PARENT_PATH source_folder)
        if(NOT source_folder STREQUAL folder)
            dorizozo_flush_unity_batch()
            set(folder ${source_folder})
            set(folder_batches 0)
        endif()
        file(RELATIVE_PATH relative ${batch_dir} ${source})
        string(APPEND lines "#include \"${relative}\"\n")
        math(EXPR count "${count} + 1")
        if(count EQUAL batch_size)
            dorizozo_flush_unity_batch()
        endif()
    endforeach()
    dorizozo_flush_unity_batch()
    set_source_files_properties(${batched} PROPERTIES HEADER_FILE_ONLY ON)
    target_sources(${target} PRIVATE ${batch_files})
endfunction()

# Writes the lines gathered for the current folder as its next batch (a macro: it updates the
# caller's variables).
macro(dorizozo_flush_unity_batch)
    if(count GREATER 0)
        file(RELATIVE_PATH folder_name ${PROJECT_SOURCE_DIR} ${folder})
        string(MAKE_C_IDENTIFIER "${folder_name}" folder_name)
        set(batch_file ${batch_dir}/${folder_name}_${folder_batches}.cpp)
        file(CONFIGURE OUTPUT ${batch_file} CONTENT "${lines}")
        list(APPEND batch_files ${batch_file})
        math(EXPR folder_batches "${folder_batches} + 1")
        set(lines "")
        set(count 0)
    endif()
endmacro()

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
