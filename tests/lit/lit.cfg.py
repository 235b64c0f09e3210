import os
import lit.formats

config.name = "tarvex"
config.test_format = lit.formats.ShTest(execute_external=True)
config.suffixes = [".c", ".cpp", ".lnt", ".test"]
config.excludes = ["Inputs"]
config.test_source_root = os.path.dirname(__file__)
config.test_exec_root = os.path.join(config.tarvex_bin_dir, "tests", "lit")

# Tests see build/tarvex and LLVM's FileCheck/not/split-file first on PATH.
config.environment["PATH"] = os.pathsep.join(
    [config.tarvex_bin_dir, config.llvm_tools_dir, config.environment.get("PATH", os.environ["PATH"])])
# A lint run must not pick up the developer's own settings.
for var in ("LINT", "INCLUDE", "TRVX_EXCLUDE_EXCEPTION_HANDLER", "TRVX_EXCEPTION_HANDLER_INSTALL_STATUS"):
    config.environment.pop(var, None)
config.substitutions.append(("%tarvex", os.path.join(config.tarvex_bin_dir, "tarvex")))
config.substitutions.append(("%inputs", os.path.join(config.test_source_root, "Inputs")))
# The host configuration the build generates from the installed clang, and that clang.
config.substitutions.append(("%hostlnt", config.tarvex_host_lnt))
config.substitutions.append(("%hostcc", config.tarvex_host_clang))
# The program was linked with the mimalloc allocator (CMake option TARVEX_MIMALLOC).
if config.tarvex_mimalloc.upper() in ("ON", "TRUE", "1", "YES"):
    config.available_features.add("mimalloc")
