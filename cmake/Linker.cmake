# Link with lld where the compiler can drive it: every test program links the whole static
# core library, which lld does in about a quarter of the CPU time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=lld" TARVEX_HAVE_LLD)
if(TARVEX_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()
