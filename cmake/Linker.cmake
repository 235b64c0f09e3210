# Link with lld where the compiler can drive it: every test program links the whole static
# core library, which lld does in about a quarter of the CPU time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" TARVEX_HAVE_LLD)
if(TARVEX_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
# The tarvex program carries about 256,000 relative relocations (most of them the static clang
# libraries' tables and vtables), which the dynamic loader applies at every start. GNU ld packs
# them into a compact table where it can (binutils 2.38 with glibc 2.36 on): the program's start
# then reads about 6 MB less, and SQLite's peak memory is about 10 MiB lower. Other programs keep
# lld, which links them faster.
set(CMAKE_REQUIRED_LINK_OPTIONS -fuse-ld=bfd)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" TARVEX_HAVE_PACKED_RELOCS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
