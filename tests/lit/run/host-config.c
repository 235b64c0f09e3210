/* The generated host configuration: the host target's sizes, the compiler's include
   directories and its predefined macros, selected for the C standard of the module.
   RUN: %tarvex -e537 -e451 -e534 -e714 -e765 -e526 -e552 -e757 -e759 -e769 -e818 -e843 -e844 -e749 -e751 -e752 -e753 -e754 -e1764 -b -v -h1 '-width(0)' %hostlnt %s 2>&1 | count 0
   RUN: %tarvex -e537 -e451 -e534 -e714 -e765 -e526 -e552 -e757 -e759 -e769 -e818 -e843 -e844 -e749 -e751 -e752 -e753 -e754 -e1764 -b -v -h1 '-width(0)' -std=c89 %hostlnt %s 2>&1 | count 0
   RUN: %tarvex -e537 -e451 -e534 -e714 -e765 -e526 -e552 -e757 -e759 -e769 -e818 -e843 -e844 -e749 -e751 -e752 -e753 -e754 -e1764 -b -v -h1 '-width(0)' -std=c99 %hostlnt %s 2>&1 | count 0
   RUN: %tarvex -e537 -e451 -e534 -e714 -e765 -e526 -e552 -e757 -e759 -e769 -e818 -e843 -e844 -e749 -e751 -e752 -e753 -e754 -e1764 -b -v -h1 '-width(0)' -std=c17 %hostlnt %s 2>&1 | count 0
   RUN: %tarvex -e537 -e451 -e534 -e714 -e765 -e526 -e552 -e757 -e759 -e769 -e818 -e843 -e844 -e749 -e751 -e752 -e753 -e754 -e1764 -b -v -h1 '-width(0)' -std=c23 %hostlnt %s 2>&1 | count 0
   A macro option given before the configuration's header wins over the compiler's value.
   RUN: %tarvex -e537 -e451 -e534 -e714 -e765 -e526 -e552 -e757 -e759 -e769 -e818 -e843 -e844 -e749 -e751 -e752 -e753 -e754 -e1764 -b -v -h1 '-width(0)' -d__GCC_HAVE_DWARF2_CFI_ASM=7 -dEXPECT_CFI=7 %hostlnt %s 2>&1 | count 0
   Without the configuration the 32-bit defaults hold and no header is found.
   RUN: not %tarvex -e537 -e451 -b -v -h1 '-width(0)' %s 2>&1 | FileCheck %s
   CHECK: error 322: unable to open include file 'stdio.h'
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>

typedef char long_and_pointer_are_8[sizeof(long) == 8 && sizeof(void *) == 8 ? 1 : -1];
typedef char long_double_is_16[sizeof(long double) == 16 && __alignof__(long double) == 16 ? 1 : -1];
typedef char wchar_t_is_4[sizeof(wchar_t) == 4 && sizeof(size_t) == 8 ? 1 : -1];
typedef char sizes_agree_with_macros[sizeof(long) == __SIZEOF_LONG__ && __CHAR_BIT__ == 8 &&
                                     UINTPTR_MAX == SIZE_MAX ? 1 : -1];

#if defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
_Static_assert(1.0L + 5e-20L == 1.0L && 1.0L + 2e-19L != 1.0L, "long double is x87 extended");
#endif

#ifndef EXPECT_CFI
#define EXPECT_CFI 1
#endif
#if __GCC_HAVE_DWARF2_CFI_ASM != EXPECT_CFI || !defined(__clang__) || !defined(__x86_64__)
#error the compiler's macros are missing
#endif
#ifdef __cplusplus
#error a C module sees no C++ macros
#endif
#if !defined(__STDC_VERSION__)
#if !defined(__GNUC_GNU_INLINE__) || defined(__GNUC_STDC_INLINE__)
#error C89 modules see the gnu89 inline macros
#endif
#elif !defined(__GNUC_STDC_INLINE__) || defined(__GNUC_GNU_INLINE__)
#error C99 and later modules see the C99 inline macros
#endif
#if defined(__STDC_VERSION__) && __STDC_VERSION__ >= 202311L
#ifndef __SIZE_FMTB__
#error C23 modules see the C23 macros
#endif
#elif defined(__SIZE_FMTB__)
#error C23 macros leak into older standards
#endif

int main(void)
{
    char *text = malloc(16);
    if (text == NULL)
        return 1;
    strcpy(text, "root");
    printf("%s %.3f\n", text, sqrt(2.0));
    free(text);
    return 0;
}
