# The test fuzz_strtoint: the conversion's libFuzzer target, a project of its own (this folder's
# CMakeLists.txt), built by clang in <build>/fuzz and run from the checked-in corpus.
#
# Whether clang can build a fuzzer here is asked of clang itself: a program built with
# -fsanitize=fuzzer and the sanitizers must link, whatever version of clang and of its runtime
# is installed. Without clang the test is skipped (it cannot run here); with clang but without
# a runtime that links, it fails and says why, since the fuzzer would then never run unnoticed.
find_program(TESTER_FUZZ_CXX NAMES clang++)
set(fuzz_dir ${CMAKE_CURRENT_LIST_DIR})
if(NOT TESTER_FUZZ_CXX)
    message(STATUS "fuzz_strtoint is skipped: no clang++ here (Debian package clang)")
    add_test(NAME fuzz_strtoint
        COMMAND sh -c [[echo 'SKIPPED: no clang++ here (Debian package clang)'; exit 77]])
    set_tests_properties(fuzz_strtoint PROPERTIES SKIP_RETURN_CODE 77)
else()
    set(probe_dir ${CMAKE_BINARY_DIR}/fuzz-probe)
    file(WRITE ${probe_dir}/probe.cpp [[
#include <cstddef>
#include <cstdint>
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
]])
    execute_process(
        COMMAND ${TESTER_FUZZ_CXX} -fsanitize=fuzzer,address,undefined ${probe_dir}/probe.cpp
                -o ${probe_dir}/probe
        RESULT_VARIABLE probe_result
        OUTPUT_VARIABLE probe_output ERROR_VARIABLE probe_output)
    if(NOT probe_result EQUAL 0)
        string(REGEX REPLACE "\n.*" "" probe_output "${probe_output}")
        set(why "${TESTER_FUZZ_CXX} cannot link a program with -fsanitize=fuzzer: ${probe_output}")
        message(WARNING "fuzz_strtoint will fail: ${why} (install the libFuzzer runtime of the "
                        "installed clang, e.g. Debian's libclang-rt-NN-dev)")
        add_test(NAME fuzz_strtoint
            COMMAND sh -c [[printf 'FAILED: %s\n' "$1"; exit 1]] sh "${why}")
    else()
        include(ExternalProject)
        ExternalProject_Add(fuzz
            SOURCE_DIR ${fuzz_dir}
            BINARY_DIR ${CMAKE_BINARY_DIR}/fuzz
            CMAKE_ARGS -DCMAKE_CXX_COMPILER=${TESTER_FUZZ_CXX}
            BUILD_ALWAYS ON # its own build decides what is out of date
            INSTALL_COMMAND "")
        add_test(NAME fuzz_strtoint
            COMMAND ${fuzz_dir}/run_fuzz.sh
                    ${CMAKE_BINARY_DIR}/fuzz/fuzz_strtoint ${CMAKE_BINARY_DIR}/fuzz)
    endif()
endif()
set_tests_properties(fuzz_strtoint PROPERTIES LABELS fuzz TIMEOUT 300)
