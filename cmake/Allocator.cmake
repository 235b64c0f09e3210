# The tarvex program allocates through mimalloc where the Debian package libmimalloc-dev is
# installed: the shared library's malloc and free take the place of the C library's for the
# whole program (clang's and LLVM's allocations too), with fewer instructions per call.
# -DTARVEX_MIMALLOC=OFF keeps the C library's allocator; the test programs always do.
# Sanitizer builds keep their own allocator.
find_library(TARVEX_MIMALLOC_LIB NAMES mimalloc)
set(mimalloc_default OFF)
if(TARVEX_MIMALLOC_LIB AND NOT TARVEX_ASAN AND NOT TARVEX_TSAN)
  set(mimalloc_default ON)
endif()
option(TARVEX_MIMALLOC "Link the tarvex program with the mimalloc allocator" ${mimalloc_default})
if(TARVEX_MIMALLOC AND NOT TARVEX_MIMALLOC_LIB)
  message(FATAL_ERROR "TARVEX_MIMALLOC is on but libmimalloc is not installed (libmimalloc-dev)")
endif()
if(TARVEX_MIMALLOC AND (TARVEX_ASAN OR TARVEX_TSAN))
  message(FATAL_ERROR "TARVEX_MIMALLOC cannot be combined with a sanitizer build")
endif()
