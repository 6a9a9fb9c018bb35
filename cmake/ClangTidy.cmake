# With TESTER_CLANG_TIDY (the preset tidy sets it), clang-tidy checks every source of src/ with
# the checked-in .clang-tidy as it is compiled: a finding fails that file's build, and only what
# changed is checked again. CMakeLists.txt clears CMAKE_CXX_CLANG_TIDY after src/, so tests and
# benchmarks are not checked.
option(TESTER_CLANG_TIDY "Check src/ with clang-tidy while building it" OFF)
if(TESTER_CLANG_TIDY)
    if(CMAKE_BINARY_DIR STREQUAL PROJECT_SOURCE_DIR)
        message(FATAL_ERROR "TESTER_CLANG_TIDY needs a build directory of its own")
    endif()
    find_program(TESTER_CLANG_TIDY_EXE NAMES clang-tidy REQUIRED)
    # The compiler's warnings are the compiler's to fail on (CMAKE_COMPILE_WARNING_AS_ERROR);
    # clang-tidy answers for its checks only, not for clang's own warnings on GCC's flags.
    set(CMAKE_CXX_CLANG_TIDY ${TESTER_CLANG_TIDY_EXE} --quiet --warnings-as-errors=*
        --extra-arg=-Wno-error)
    # The build tree's own configuration, for the sources moc generates here: each target's
    # mocs_compilation.cpp is nothing but includes of moc's .cpp files (how moc works, not a
    # fault), and what they include is not checked from there (moc's signal bodies, for one,
    # name their parameters _t1, _t2). Our sources and headers are checked where they are
    # compiled. One check that reads the includes is all such a file can answer to; the
    # whole set would analyse moc's code for nothing, some 8 s a file.
    file(WRITE ${CMAKE_BINARY_DIR}/.clang-tidy
         "Checks: '-*,readability-duplicate-include'\nHeaderFilterRegex: '^$'\n")
    # New checks must see every file again: the hash of the configuration in effect, in the
    # compile flags, puts every object out of date when it changes.
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/.clang-tidy)
    execute_process(COMMAND ${TESTER_CLANG_TIDY_EXE} --dump-config
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE tidy_config
        COMMAND_ERROR_IS_FATAL ANY)
    string(SHA256 tidy_config_hash "${tidy_config}")
    add_compile_definitions(TESTER_TIDY_CONFIG=${tidy_config_hash})
endif()
