# The stock clang/LLVM 19 libraries, linked as the shared libclang-cpp and libLLVM.
set(LLVM_ROOT /usr/lib/llvm-19 CACHE PATH "LLVM 19 installation")
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)

find_library(CLANG_CPP_LIB clang-cpp PATHS ${LLVM_ROOT}/lib NO_DEFAULT_PATH REQUIRED)
find_library(LLVM_SHARED_LIB LLVM PATHS ${LLVM_ROOT}/lib NO_DEFAULT_PATH REQUIRED)

add_library(tarvex_clang INTERFACE)
target_include_directories(tarvex_clang SYSTEM INTERFACE ${LLVM_ROOT}/include)
target_compile_definitions(tarvex_clang INTERFACE _GNU_SOURCE __STDC_CONSTANT_MACROS
                           __STDC_FORMAT_MACROS __STDC_LIMIT_MACROS)
target_compile_options(tarvex_clang INTERFACE -fno-rtti)
target_link_libraries(tarvex_clang INTERFACE ${CLANG_CPP_LIB} ${LLVM_SHARED_LIB})
set_property(TARGET tarvex_clang APPEND PROPERTY INTERFACE_LINK_OPTIONS "-Wl,-rpath,${LLVM_ROOT}/lib")

set(TARVEX_LLVM_BIN ${LLVM_ROOT}/bin)
set(TARVEX_CLANG_INCLUDE ${LLVM_ROOT}/include/clang)
find_file(TARVEX_LIT lit.py PATHS ${LLVM_ROOT}/build/utils/lit NO_DEFAULT_PATH REQUIRED)
