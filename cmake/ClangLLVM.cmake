# The stock clang/LLVM 19 libraries. Programs link the shared libclang-cpp and libLLVM; a
# program whose TARVEX_STATIC_CLANG property is set links the static libraries of the same
# packages instead (the tarvex program, where they are installed).
set(LLVM_ROOT /usr/lib/llvm-19 CACHE PATH "LLVM 19 installation")
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)

find_library(CLANG_CPP_LIB clang-cpp PATHS ${LLVM_ROOT}/lib NO_DEFAULT_PATH REQUIRED)
find_library(LLVM_SHARED_LIB LLVM PATHS ${LLVM_ROOT}/lib NO_DEFAULT_PATH REQUIRED)

# The static libraries the program draws on (the linker takes from them only what it uses),
# and the system libraries LLVM's support library calls.
set(TARVEX_STATIC_CLANG_NAMES
    clangFrontend clangSerialization clangDriver clangParse clangSema clangAnalysis clangAPINotes clangEdit
    clangASTMatchers clangAST clangSupport clangLex clangBasic
    LLVMFrontendOpenMP LLVMFrontendOffloading LLVMOption LLVMIRReader LLVMAsmParser LLVMBitReader
    LLVMBitstreamReader LLVMScalarOpts LLVMTransformUtils LLVMAnalysis LLVMProfileData LLVMObject LLVMTextAPI
    LLVMIRReader LLVMMCParser LLVMMC LLVMDebugInfoDWARF LLVMCore LLVMRemarks LLVMBinaryFormat LLVMTargetParser
    LLVMWindowsDriver LLVMSupport LLVMDemangle)
set(TARVEX_STATIC_CLANG_LIBS "")
set(static_found ON)
foreach(name IN LISTS TARVEX_STATIC_CLANG_NAMES)
  find_library(TARVEX_STATIC_${name} lib${name}.a PATHS ${LLVM_ROOT}/lib NO_DEFAULT_PATH)
  if(TARVEX_STATIC_${name})
    list(APPEND TARVEX_STATIC_CLANG_LIBS ${TARVEX_STATIC_${name}})
  else()
    set(static_found OFF)
  endif()
endforeach()
find_library(TARVEX_ZLIB z)
find_library(TARVEX_ZSTD NAMES zstd libzstd.so.1)
find_library(TARVEX_XML2 xml2)
if(NOT TARVEX_ZLIB OR NOT TARVEX_ZSTD OR NOT TARVEX_XML2)
  set(static_found OFF)
endif()
# A static program starts without relocating the two shared libraries (about 27 M
# instructions at every start) and maps only the code it uses: SQLite's peak memory is
# about a third lower.
option(TARVEX_STATIC_CLANG "Link the tarvex program with the static clang and LLVM libraries" ${static_found})

add_library(tarvex_clang INTERFACE)
target_include_directories(tarvex_clang SYSTEM INTERFACE ${LLVM_ROOT}/include)
target_compile_definitions(tarvex_clang INTERFACE _GNU_SOURCE __STDC_CONSTANT_MACROS
                           __STDC_FORMAT_MACROS __STDC_LIMIT_MACROS)
target_compile_options(tarvex_clang INTERFACE -fno-rtti)
set(static_program "$<BOOL:$<TARGET_PROPERTY:TARVEX_STATIC_CLANG>>")
foreach(lib ${CLANG_CPP_LIB} ${LLVM_SHARED_LIB})
  target_link_libraries(tarvex_clang INTERFACE "$<$<NOT:${static_program}>:${lib}>")
endforeach()
foreach(item -Wl,--start-group ${TARVEX_STATIC_CLANG_LIBS} -Wl,--end-group ${TARVEX_ZLIB} ${TARVEX_ZSTD}
             ${TARVEX_XML2} rt dl m)
  target_link_libraries(tarvex_clang INTERFACE "$<${static_program}:${item}>")
endforeach()
set_property(TARGET tarvex_clang APPEND PROPERTY INTERFACE_LINK_OPTIONS "-Wl,-rpath,${LLVM_ROOT}/lib")

set(TARVEX_LLVM_BIN ${LLVM_ROOT}/bin)
set(TARVEX_CLANG_INCLUDE ${LLVM_ROOT}/include/clang)
find_file(TARVEX_LIT lit.py PATHS ${LLVM_ROOT}/build/utils/lit NO_DEFAULT_PATH REQUIRED)
