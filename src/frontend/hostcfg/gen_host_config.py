#!/usr/bin/env python3
"""Writes the host configuration: an option file and the header of predefined macros it
auto-includes, both taken from the installed clang (never from a hand-written list).

    gen_host_config.py CLANG CLANGXX PROBE OUT_LNT OUT_HEADER

- Sizes and alignments: PROBE (a C file of sizeof/_Alignof globals) compiled by CLANG to
  LLVM IR, so every figure is the one clang's own target description gives.
- Include directories: the search list that `CLANGXX -E -v` prints for C++, in its order.
  The C++ directories come first; libstdc++'s C headers there pass C modules on to the C
  library with #include_next.
- Directive words: #include_next and #warning, which those headers use and which are no
  directive words by default.
- Headers included again: those of the C and C++ standards' headers that the compiler enters
  again at a second #include (`-H` of a unit that includes each twice, with the search list
  above), named for message 451.
- Void expressions returned in the compiler's intrinsic headers: the functions there that
  `return` a call of a void function, a GNU extension of C that the compiler accepts in its
  own headers, as its `-Wpedantic` names them, exempt from message 82.
- Predefined macros: `-dM -E` of every C and C++ standard (GNU dialects, as the compiler
  defaults to), the macros common to all written once, the rest selected in the header by
  __cplusplus and __STDC_VERSION__. Each definition is guarded by #ifndef, so that a macro
  the front end defines itself, or one the user defines by an option, is left alone.
"""
import os
import re
import subprocess
import sys

C_STANDARDS = ["gnu89", "gnu99", "gnu11", "gnu17", "gnu23"]
CXX_STANDARDS = ["gnu++98", "gnu++11", "gnu++14", "gnu++17", "gnu++20", "gnu++23", "gnu++2c"]

# Messages that the host's library macros (glibc's assert, FD_ZERO and FD_SET, libstdc++'s
# assert) produce by their own construction: 160 GNU statement expression, 505 and 9008
# the comma operator, 866 and 920 the sizeof cast to void, 9012 the empty if branch, 506
# a constant operand such as assert(p && "text"), 717 do ... while (0), 1785 the
# conversion of the Boolean test; 702 the signed shift of <sys/wait.h>'s WIFSIGNALED; 9001,
# 9048, 9105 and 9439 the spelling of the constants of <sys/stat.h> and the like; 835 the
# shift by zero of <locale.h>'s LC_CTYPE_MASK (1 << __LC_CTYPE), which LC_ALL_MASK holds; in
# C++ 1946 assert's void (0). Its static_cast<bool> of the test keeps the messages of the cast
# (921, 922, 930, 981): the user writes such casts in the arguments of <ctype.h>'s macros.
LIBRARY_MACRO_MESSAGES = [160, 505, 506, 702, 717, 835, 866, 920, 1785, 1946, 9001, 9008, 9012,
                          9048, 9105, 9439]

# The compiler's own headers that declare a target's intrinsics, as user code includes them.
# Those of other targets stop at their own #error; the probe reads only the warnings.
INTRINSIC_HEADERS = ["x86intrin.h", "immintrin.h", "arm_neon.h", "arm_acle.h", "arm_sve.h",
                     "altivec.h", "riscv_vector.h", "wasm_simd128.h"]

# The headers of the C standard (to C23) and of the C++ standard (to C++23). Those the host's
# compiler enters again at a second #include are exempt from 451 (see reentered_headers).
C_HEADERS = ["assert.h", "complex.h", "ctype.h", "errno.h", "fenv.h", "float.h", "inttypes.h",
             "iso646.h", "limits.h", "locale.h", "math.h", "setjmp.h", "signal.h", "stdalign.h",
             "stdarg.h", "stdatomic.h", "stdbit.h", "stdbool.h", "stdckdint.h", "stddef.h",
             "stdint.h", "stdio.h", "stdlib.h", "stdnoreturn.h", "string.h", "tgmath.h",
             "threads.h", "time.h", "uchar.h", "wchar.h", "wctype.h"]
CXX_HEADERS = [
    "algorithm", "any", "array", "atomic", "barrier", "bit", "bitset", "charconv", "chrono",
    "codecvt", "compare", "complex", "concepts", "condition_variable", "coroutine", "deque",
    "exception", "execution", "expected", "filesystem", "format", "forward_list", "fstream",
    "functional", "future", "generator", "initializer_list", "iomanip", "ios", "iosfwd",
    "iostream", "istream", "iterator", "latch", "limits", "list", "locale", "map", "mdspan",
    "memory", "memory_resource", "mutex", "new", "numbers", "numeric", "optional", "ostream",
    "print", "queue", "random", "ranges", "ratio", "regex", "scoped_allocator", "semaphore",
    "set", "shared_mutex", "source_location", "span", "spanstream", "sstream", "stack",
    "stacktrace", "stdexcept", "stdfloat", "stop_token", "streambuf", "string", "string_view",
    "strstream", "syncstream", "system_error", "thread", "tuple", "type_traits", "typeindex",
    "typeinfo", "unordered_map", "unordered_set", "utility", "valarray", "variant", "vector",
    "version",
    "cassert", "ccomplex", "cctype", "cerrno", "cfenv", "cfloat", "cinttypes", "ciso646",
    "climits", "clocale", "cmath", "csetjmp", "csignal", "cstdalign", "cstdarg", "cstdbool",
    "cstddef", "cstdint", "cstdio", "cstdlib", "cstring", "ctgmath", "ctime", "cuchar",
    "cwchar", "cwctype"]

# Probe name -> option letters of the size (-s) and alignment (-a) groups.
SCALARS = [("bool", "bo"), ("char", "c"), ("short", "s"), ("int", "i"), ("long", "l"),
           ("longlong", "ll"), ("float", "f"), ("double", "d"), ("longdouble", "ld"),
           ("pointer", "p"), ("wchar", "w")]


def run(cmd, stdin=subprocess.DEVNULL):
    result = subprocess.run(cmd, stdin=stdin, capture_output=True, text=True)
    if result.returncode != 0:
        raise RuntimeError(f"{' '.join(cmd)} failed:\n{result.stderr}")
    return result


def predefined_macros(compiler, language, standard):
    """Ordered {name: value} of `-dM -E`, or None when the compiler lacks the standard."""
    try:
        out = run([compiler, "-x", language, f"-std={standard}", "-dM", "-E", "-"]).stdout
    except RuntimeError:
        return None
    macros = {}
    for line in out.splitlines():
        m = re.match(r"#define (\S+?(?:\([^)]*\))?)(?: (.*))?$", line)
        if m:
            macros[m.group(1)] = m.group(2) or ""
    return macros


def macro_value(macros, name):
    value = macros.get(name)
    if value is None:
        raise RuntimeError(f"the compiler does not define {name}")
    return value


def target_scalars(clang, probe):
    ir = run([clang, "-x", "c", "-S", "-emit-llvm", "-o", "-", probe]).stdout
    found = {(m.group(1), m.group(2)): int(m.group(3))
             for m in re.finditer(r"^@tarvex_(size|align)_(\w+) = .*?global i32 (\d+)", ir, re.M)}
    sizes, alignments = [], []
    for probe_name, letters in SCALARS:
        size, align = found.get(("size", probe_name)), found.get(("align", probe_name))
        if size is None or align is None:
            raise RuntimeError(f"the target probe gave no figure for {probe_name}")
        if letters != "c":  # a char is the unit of every size
            sizes.append(f"-s{letters}{size}")
        alignments.append(f"-a{letters}{align}")
    return sizes, alignments


def type_flags(macros):
    """Flags that name the types of sizeof, pointer differences, char and wchar_t."""
    def rank(type_name):
        words = type_name.split()
        return 2 if words.count("long") == 2 else 1 if "long" in words else 0

    def flag(name, value):
        return [f"+f{name}"] + [f"++f{name}"] * (value - 1) if value > 0 else [f"-f{name}"]

    size_type = macro_value(macros, "__SIZE_TYPE__")
    return (flag("zl", rank(size_type)) + flag("zu", int("unsigned" in size_type.split())) +
            flag("dl", rank(macro_value(macros, "__PTRDIFF_TYPE__"))) +
            flag("cu", int("__CHAR_UNSIGNED__" in macros)) +
            flag("wu", int("__WCHAR_UNSIGNED__" in macros)))


def include_directories(clangxx):
    err = run([clangxx, "-x", "c++", "-E", "-v", "-"]).stderr
    lines = err.splitlines()
    try:
        first = lines.index("#include <...> search starts here:") + 1
        last = lines.index("End of search list.", first)
    except ValueError:
        raise RuntimeError("the compiler printed no include search list")
    dirs = []
    for line in lines[first:last]:
        path = line.strip()
        if path.endswith(" (framework directory)"):
            continue
        tidy = os.path.normpath(path)
        # Keep the compiler's spelling when folding "dir/.." would name another directory.
        if not os.path.exists(tidy) or not os.path.samefile(tidy, path):
            tidy = path
        dirs.append(tidy)
    return dirs


def reentered_headers(compiler, language, standard, dirs, names):
    """The names among `names` whose header, found in `dirs` in order, the compiler enters
    again at a second #include: no include guard it recognises and no #pragma once."""
    found = {}
    for name in names:
        path = next((os.path.join(d, name) for d in dirs if os.path.isfile(os.path.join(d, name))),
                    None)
        if path:
            found[os.path.realpath(path)] = name

    def entries(paths):
        text = "".join(f"#include <{found[p]}>\n" * 2 for p in paths)
        cmd = [compiler, "-x", language, f"-std={standard}", "-nostdinc",
               *(["-nostdinc++"] if language == "c++" else []), *[f"-I{d}" for d in dirs],
               "-w", "-E", "-H", "-o", os.devnull, "-"]
        result = subprocess.run(cmd, input=text, capture_output=True, text=True)
        # -H prints one line for each file entered, dots for its depth: ". path" for the
        # unit's own directives.
        lines = [l[2:] for l in result.stderr.splitlines() if l.startswith(". ")]
        return "fatal error:" not in result.stderr, lines

    complete, lines = entries(list(found))
    if not complete:
        # One header stopped the unit: ask about each alone.
        lines = [l for p in found for l in entries([p])[1]]
    counts = {}
    for line in lines:
        real = os.path.realpath(line.strip())
        counts[real] = counts.get(real, 0) + 1
    return {found[p] for p, n in counts.items() if n > 1 and p in found}


def void_expression_returns(clang):
    """The functions of the compiler's intrinsic headers that return a void expression, as
    the compiler's own -Wpedantic names them for C (C++ allows the form)."""
    include = os.path.join(run([clang, "-print-resource-dir"]).stdout.strip(), "include")
    names = set()
    for header in INTRINSIC_HEADERS:
        if not os.path.isfile(os.path.join(include, header)):
            continue
        cmd = [clang, "-x", "c", "-std=gnu17", "-fsyntax-only", "-Wpedantic", "-Wsystem-headers",
               "-ferror-limit=0", "-"]
        result = subprocess.run(cmd, input=f"#include <{header}>\n", capture_output=True, text=True)
        names |= set(re.findall(r"void function '(\w+)' should not return void expression",
                                result.stderr))
    return sorted(names)


def guarded(name, value):
    bare = name.split("(", 1)[0]
    return [f"#ifndef {bare}", f"#define {name} {value}".rstrip(), "#endif"]


def common_part(sets):
    first = sets[0]
    return {k: v for k, v in first.items() if all(s.get(k) == v for s in sets[1:])}


def macro_header(c_sets, cxx_sets):
    all_sets = [m for _, m in c_sets + cxx_sets]
    common = common_part(all_sets)

    # No comments: the header is read in every module, in C and C++, and a block comment
    # there would draw the user's comment messages (1904) on the build's own file. Nor
    # any `defined` or #elif: the selection is written with the directives of the K&R
    # preprocessor alone (#ifdef, #ifndef, #if, #else, #endif), so that +fkp finds nothing
    # (517, 555) in it either.
    out = []
    out += [l for k, v in common.items() for l in guarded(k, v)]
    for cond, variants, key in (("#ifdef __cplusplus", cxx_sets, "__cplusplus"),
                                ("#else", c_sets, "__STDC_VERSION__")):
        out.append(cond)
        shared = common_part([m for _, m in variants])
        out += [l for k, v in shared.items() if k not in common for l in guarded(k, v)]
        ordered = sorted(variants, key=lambda v: int(v[1].get(key, "0").rstrip("L")))
        blocks = [[l for k, v in m.items() if k not in shared for l in guarded(k, v)]
                  for _, m in ordered]
        # A chain "#if T1 / B1 / #else / #if T2 / B2 / #else / ... / Bn" closed by one
        # #endif for each #if; it selects what an #elif chain would.
        chain = []
        opened = 0
        for i, block in enumerate(blocks):
            if i + 1 < len(blocks):
                bound = ordered[i + 1][1][key]
                if i == 0 and key == "__STDC_VERSION__":
                    # The oldest C standard defines no __STDC_VERSION__: its block holds
                    # both when the macro is absent and when it is below the next bound.
                    chain += ["#ifndef __STDC_VERSION__"] + block + ["#else"]
                    opened += 1
                chain += [f"#if {key} < {bound}"] + block + ["#else"]
                opened += 1
            else:
                chain += block if opened else ["#if 1"] + block
                opened = opened or 1
        out += chain + ["#endif"] * opened
    out.append("#endif")
    return "\n".join(out) + "\n"


# Functions of the C library that return the destination they were given.
ECHO_RESULT_FUNCTIONS = ["memcpy", "memmove", "memset", "strcpy", "strncpy", "strcat", "strncat",
                         "wmemcpy", "wmemmove", "wmemset", "wcscpy", "wcsncpy", "wcscat", "wcsncat"]

# The functions POSIX.1-2017 lists as async-signal-safe (XSH 2.4.3, "Signal Actions"),
# which a signal handler may call, and the C library's accessor of errno, which a handler
# reads and writes when it saves and restores errno as it should.
ASYNC_SIGNAL_SAFE_FUNCTIONS = [
    "_Exit", "_exit", "abort", "accept", "access", "aio_error", "aio_return", "aio_suspend",
    "alarm", "bind", "cfgetispeed", "cfgetospeed", "cfsetispeed", "cfsetospeed", "chdir", "chmod",
    "chown", "clock_gettime", "close", "connect", "creat", "dup", "dup2", "execl", "execle",
    "execv", "execve", "faccessat", "fchdir", "fchmod", "fchmodat", "fchown", "fchownat", "fcntl",
    "fdatasync", "fexecve", "ffs", "fork", "fstat", "fstatat", "fsync", "ftruncate", "futimens",
    "getegid", "geteuid", "getgid", "getgroups", "getpeername", "getpgrp", "getpid", "getppid",
    "getsockname", "getsockopt", "getuid", "htonl", "htons", "kill", "link", "linkat", "listen",
    "longjmp", "lseek", "lstat", "memccpy", "memchr", "memcmp", "memcpy", "memmove", "memset",
    "mkdir", "mkdirat", "mkfifo", "mkfifoat", "mknod", "mknodat", "ntohl", "ntohs", "open",
    "openat", "pause", "pipe", "poll", "posix_trace_event", "pselect", "pthread_kill",
    "pthread_self", "pthread_sigmask", "raise", "read", "readlink", "readlinkat", "recv",
    "recvfrom", "recvmsg", "rename", "renameat", "rmdir", "select", "sem_post", "send", "sendmsg",
    "sendto", "setgid", "setpgid", "setsid", "setsockopt", "setuid", "shutdown", "sigaction",
    "sigaddset", "sigdelset", "sigemptyset", "sigfillset", "sigismember", "siglongjmp", "signal",
    "sigpause", "sigpending", "sigprocmask", "sigqueue", "sigset", "sigsuspend", "sleep",
    "sockatmark", "socket", "socketpair", "stat", "stpcpy", "stpncpy", "strcat", "strchr",
    "strcmp", "strcpy", "strcspn", "strlen", "strncat", "strncmp", "strncpy", "strnlen",
    "strpbrk", "strrchr", "strspn", "strstr", "strtok_r", "symlink", "symlinkat", "tcdrain",
    "tcflow", "tcflush", "tcgetattr", "tcgetpgrp", "tcsendbreak", "tcsetattr", "tcsetpgrp",
    "time", "timer_getoverrun", "timer_gettime", "timer_settime", "times", "umask", "uname",
    "unlink", "unlinkat", "utime", "utimensat", "utimes", "wait", "waitpid", "wcpcpy", "wcpncpy",
    "wcscat", "wcschr", "wcscmp", "wcscpy", "wcscspn", "wcslen", "wcsncat", "wcsncmp", "wcsncpy",
    "wcsnlen", "wcspbrk", "wcsrchr", "wcsspn", "wcsstr", "wcstok", "wmemchr", "wmemcmp", "wmemcpy",
    "wmemmove", "wmemset", "write", "__errno_location"]


# The C library functions whose result depends only on their arguments and the memory these
# point to, with no effect of their own: glibc declares each of them pure or const
# (__attribute_pure__, __attribute_const__). Not atoi and its kin, which glibc declares pure
# too though they may set errno, as strtol does.
PURE_FUNCTIONS = [
    "memchr", "memcmp", "memmem", "memrchr", "rawmemchr", "strcasestr", "strchr", "strchrnul",
    "strcmp", "strcoll", "strcspn", "strlen", "strncmp", "strnlen", "strpbrk", "strrchr",
    "strspn", "strstr", "strverscmp", "bcmp", "ffs", "ffsl", "ffsll", "index", "rindex",
    "strcasecmp", "strncasecmp", "wcschr", "wcschrnul", "wcscmp", "wcscspn", "wcslen",
    "wcsncmp", "wcsnlen", "wcspbrk", "wcsrchr", "wcsspn", "wcsstr", "wmemchr", "wmemcmp",
    "mbsinit", "abs", "labs", "llabs", "imaxabs", "div", "ldiv", "lldiv", "imaxdiv", "htonl",
    "htons", "ntohl", "ntohs", "pthread_equal", "pthread_self", "getpagesize",
]


# The C library functions that keep a pointer given them after they return, though the
# parameter points to const or is not void *: the environment keeps the string given to
# putenv, a tree the key given to tsearch, a thread's slot the value given to
# pthread_setspecific. Storage handed to one of them is theirs from then on.
KEEPING_FUNCTIONS = [("putenv", 1), ("tsearch", 1), ("pthread_setspecific", 2)]


def semantics_lines(functions, semantics, per_line=6):
    """-sem options giving each of `functions` the semantics `semantics`, a few a line."""
    options = [f"-sem({f},{semantics})" for f in functions]
    return [" ".join(options[i:i + per_line]) for i in range(0, len(options), per_line)]


def write(path, text):
    with open(path + ".tmp", "w") as f:
        f.write(text)
    os.replace(path + ".tmp", path)


def main(argv):
    if len(argv) != 6:
        sys.exit(__doc__)
    clang, clangxx, probe, out_lnt, out_header = argv[1:]
    c_sets = [(s, m) for s in C_STANDARDS if (m := predefined_macros(clang, "c", s)) is not None]
    cxx_sets = [(s, m) for s in CXX_STANDARDS
                if (m := predefined_macros(clangxx, "c++", s)) is not None]
    if not c_sets or not cxx_sets:
        sys.exit("gen_host_config: the compiler gave no predefined macros")
    default_c = predefined_macros(clang, "c", "gnu17") or c_sets[-1][1]
    sizes, alignments = target_scalars(clang, probe)
    dirs = include_directories(clangxx)
    reentered = (reentered_headers(clang, "c", "gnu17", dirs, C_HEADERS) |
                 reentered_headers(clangxx, "c++", cxx_sets[-1][0], dirs, C_HEADERS + CXX_HEADERS))
    void_returns = void_expression_returns(clang)
    version = run([clang, "--version"]).stdout.splitlines()[0]
    triple = run([clang, "-print-target-triple"]).stdout.strip()

    lnt = [f"// Host configuration of {version} ({triple}), generated by the build from",
           f"// {clang}; regenerated when the compiler changes. Do not edit.",
           "// Lint your own code with it:  tarvex path/to/host.lnt file.c",
           "",
           "// Sizes and alignments of the target, in units of char.",
           f"-sb{macro_value(default_c, '__CHAR_BIT__')} " + " ".join(sizes),
           " ".join(alignments),
           "// Types of sizeof, pointer differences, char and wchar_t.",
           " ".join(type_flags(default_c)),
           "// The compiler's and the C library's headers use these directives.",
           "+ppw(include_next,warning)",
           "// The compiler's GNU keyword spelling __typeof__.",
           "+rw(__typeof__)",
           "// The compiler's include directories in search order (the C++ ones first), as",
           "// lower-priority directories: a project's -i directories, before or after this",
           "// file, are searched first, as a compiler searches its -I before its own.",
           *[f"--i{d}" for d in dirs],
           "// C library functions whose result only repeats their first argument: ignoring it",
           "// loses nothing, so a discarded result is not worth message 534.",
           f"-esym(534,{','.join(ECHO_RESULT_FUNCTIONS)})",
           "// C library functions a signal handler may call (POSIX's async-signal-safe list, and",
           "// errno's accessor): a call of one in a handler is not worth message 2761.",
           *semantics_lines(ASYNC_SIGNAL_SAFE_FUNCTIONS, "async_signal_safe"),
           "// C library functions without effects of their own (glibc declares them pure or",
           "// const): a call of one has no side effects.",
           *semantics_lines(PURE_FUNCTIONS, "pure"),
           "// C library functions that keep a pointer given them (putenv, tsearch,",
           "// pthread_setspecific): the storage passes to them, and not freeing it after the",
           "// call is no leak (429, 593).",
           " ".join(f"-sem({f},custodial({n}))" for f, n in KEEPING_FUNCTIONS),
           "// Messages that the C library's own macros draw by their construction, whatever the",
           "// user writes: assert's comma, cast to void, statement expression, empty if branch",
           "// and Boolean conversion (in C++ its void (0)), the do ... while (0) of FD_ZERO, the",
           "// signed shift of WIFSIGNALED and the like. The user cannot act on them, so they are",
           "// not issued inside those macros.",
           f"-elibmacro({','.join(str(n) for n in LIBRARY_MACRO_MESSAGES)})",
           *(["// Headers of the C and C++ libraries that the compiler enters again when they are",
              "// included twice: made to be included more than once (<assert.h>, <stddef.h>)",
              "// or guarding only what follows their own #include lines. Including one twice is",
              "// harmless and the user cannot give it a guard, so it is not worth message 451.",
              f"-estring(451,{','.join(sorted(reentered))})"] if reentered else []),
           *(["// Functions of the compiler's intrinsic headers that return a call of a void",
              "// function, a GNU extension of C the compiler accepts in its own headers: the user",
              "// cannot act on it, so it is not worth message 82 there.",
              f"-efunc(82,{','.join(void_returns)})"] if void_returns else []),
           "// The compiler's predefined macros for the language and standard of each module.",
           f'-header("{out_header}")',
           ""]
    write(out_header, macro_header(c_sets, cxx_sets))
    write(out_lnt, "\n".join(lnt))


if __name__ == "__main__":
    main(sys.argv)
