// What a module uses against the minimum translation limits of its language (793): the
// C90 default of 257 case labels (C99 allows 1023), and limits lowered with -lang_limit for
// external identifiers (reported once, at the declaration that exceeds it), identifier and
// macro name lengths, parameters, arguments, string literals after concatenation,
// enumeration constants and structure members. A limit of 0 is off.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -w0 +e793 -std=c90 '-lang_limit(C, external_identifiers, 2)' '-lang_limit(C, internal_identifier_chars, 12)' '-lang_limit(C, macro_identifier_chars, 8)' '-lang_limit(C, external_identifier_chars, 9)' '-lang_limit(C, function_parameters, 2)' '-lang_limit(C, function_arguments, 2)' '-lang_limit(C, macro_parameters, 1)' '-lang_limit(C, string_literal_length, 3)' '-lang_limit(C, enumeration_constants, 2)' '-lang_limit(C, structure_members, 2)' translation-limits.c 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 793:' %s
// RUN: cd %S && %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e793 -std=c99 translation-limits.c 2>&1 | FileCheck --implicit-check-not=' 793:' --check-prefix=C99 %s
// RUN: cd %S && %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -e686 -w0 +e793 -std=c90 '-lang_limit(C, case_labels, 0)' '-lang_limit(C, external_identifier_chars, 0)' translation-limits.c 2>&1 | FileCheck --implicit-check-not=' 793:' --check-prefix=OFF %s
// C99: --- Global Wrap-up
// OFF: --- Global Wrap-up
#define LONGMACRONAME 1
// CHECK: {{^}}translation-limits.c:[[@LINE-1]]:8: info 793: ANSI/ISO minimum translation limit of 8 'significant characters in a macro name' exceeded, processing is unaffected{{$}}
#define TWO(a, b) ((a) + (b))
// CHECK: {{^}}translation-limits.c:[[@LINE-1]]:8: info 793: ANSI/ISO minimum translation limit of 1 'macro parameters' exceeded, processing is unaffected{{$}}
int over(int x)
{
    switch (x) {
// CHECK: {{^}}translation-limits.c:[[@LINE-1]]:4: info 793: ANSI/ISO minimum translation limit of 257 'case labels in a switch' exceeded, processing is unaffected{{$}}
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15:
    case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31:
    case 32: case 33: case 34: case 35: case 36: case 37: case 38: case 39: case 40: case 41: case 42: case 43: case 44: case 45: case 46: case 47:
    case 48: case 49: case 50: case 51: case 52: case 53: case 54: case 55: case 56: case 57: case 58: case 59: case 60: case 61: case 62: case 63:
    case 64: case 65: case 66: case 67: case 68: case 69: case 70: case 71: case 72: case 73: case 74: case 75: case 76: case 77: case 78: case 79:
    case 80: case 81: case 82: case 83: case 84: case 85: case 86: case 87: case 88: case 89: case 90: case 91: case 92: case 93: case 94: case 95:
    case 96: case 97: case 98: case 99: case 100: case 101: case 102: case 103: case 104: case 105: case 106: case 107: case 108: case 109: case 110: case 111:
    case 112: case 113: case 114: case 115: case 116: case 117: case 118: case 119: case 120: case 121: case 122: case 123: case 124: case 125: case 126: case 127:
    case 128: case 129: case 130: case 131: case 132: case 133: case 134: case 135: case 136: case 137: case 138: case 139: case 140: case 141: case 142: case 143:
    case 144: case 145: case 146: case 147: case 148: case 149: case 150: case 151: case 152: case 153: case 154: case 155: case 156: case 157: case 158: case 159:
    case 160: case 161: case 162: case 163: case 164: case 165: case 166: case 167: case 168: case 169: case 170: case 171: case 172: case 173: case 174: case 175:
    case 176: case 177: case 178: case 179: case 180: case 181: case 182: case 183: case 184: case 185: case 186: case 187: case 188: case 189: case 190: case 191:
    case 192: case 193: case 194: case 195: case 196: case 197: case 198: case 199: case 200: case 201: case 202: case 203: case 204: case 205: case 206: case 207:
    case 208: case 209: case 210: case 211: case 212: case 213: case 214: case 215: case 216: case 217: case 218: case 219: case 220: case 221: case 222: case 223:
    case 224: case 225: case 226: case 227: case 228: case 229: case 230: case 231: case 232: case 233: case 234: case 235: case 236: case 237: case 238: case 239:
    case 240: case 241: case 242: case 243: case 244: case 245: case 246: case 247: case 248: case 249: case 250: case 251: case 252: case 253: case 254: case 255:
    case 256: case 257:
        return x;
    default: return -1;
    }
}
int at(int x)
{
    switch (x) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15:
    case 16: case 17: case 18: case 19: case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31:
    case 32: case 33: case 34: case 35: case 36: case 37: case 38: case 39: case 40: case 41: case 42: case 43: case 44: case 45: case 46: case 47:
    case 48: case 49: case 50: case 51: case 52: case 53: case 54: case 55: case 56: case 57: case 58: case 59: case 60: case 61: case 62: case 63:
    case 64: case 65: case 66: case 67: case 68: case 69: case 70: case 71: case 72: case 73: case 74: case 75: case 76: case 77: case 78: case 79:
    case 80: case 81: case 82: case 83: case 84: case 85: case 86: case 87: case 88: case 89: case 90: case 91: case 92: case 93: case 94: case 95:
    case 96: case 97: case 98: case 99: case 100: case 101: case 102: case 103: case 104: case 105: case 106: case 107: case 108: case 109: case 110: case 111:
    case 112: case 113: case 114: case 115: case 116: case 117: case 118: case 119: case 120: case 121: case 122: case 123: case 124: case 125: case 126: case 127:
    case 128: case 129: case 130: case 131: case 132: case 133: case 134: case 135: case 136: case 137: case 138: case 139: case 140: case 141: case 142: case 143:
    case 144: case 145: case 146: case 147: case 148: case 149: case 150: case 151: case 152: case 153: case 154: case 155: case 156: case 157: case 158: case 159:
    case 160: case 161: case 162: case 163: case 164: case 165: case 166: case 167: case 168: case 169: case 170: case 171: case 172: case 173: case 174: case 175:
    case 176: case 177: case 178: case 179: case 180: case 181: case 182: case 183: case 184: case 185: case 186: case 187: case 188: case 189: case 190: case 191:
    case 192: case 193: case 194: case 195: case 196: case 197: case 198: case 199: case 200: case 201: case 202: case 203: case 204: case 205: case 206: case 207:
    case 208: case 209: case 210: case 211: case 212: case 213: case 214: case 215: case 216: case 217: case 218: case 219: case 220: case 221: case 222: case 223:
    case 224: case 225: case 226: case 227: case 228: case 229: case 230: case 231: case 232: case 233: case 234: case 235: case 236: case 237: case 238: case 239:
    case 240: case 241: case 242: case 243: case 244: case 245: case 246: case 247: case 248: case 249: case 250: case 251: case 252: case 253: case 254: case 255:
    case 256:
        return x;
    default: return -1;
    }
}
int first_ext;
// CHECK: {{^}}translation-limits.c:[[@LINE-1]]:4: info 793: ANSI/ISO minimum translation limit of 2 'external identifiers' exceeded, processing is unaffected{{$}}
int second_ext;
// CHECK: {{^}}translation-limits.c:[[@LINE-1]]:4: info 793: ANSI/ISO minimum translation limit of 9 'significant characters in an external identifier' exceeded, processing is unaffected{{$}}
static int internal_long_name;
// CHECK: {{^}}translation-limits.c:[[@LINE-1]]:11: info 793: ANSI/ISO minimum translation limit of 12 'significant characters in an internal identifier' exceeded, processing is unaffected{{$}}
void third_ext(int a, int b, int c);
// CHECK: {{^}}translation-limits.c:[[@LINE-1]]:5: info 793: ANSI/ISO minimum translation limit of 2 'function parameters' exceeded, processing is unaffected{{$}}
void third_ext(int a, int b, int c);
// CHECK: {{^}}translation-limits.c:[[@LINE-1]]:5: info 793: ANSI/ISO minimum translation limit of 2 'function parameters' exceeded, processing is unaffected{{$}}
enum tri { T1, T2, T3 };
// CHECK: {{^}}translation-limits.c:[[@LINE-1]]:0: info 793: ANSI/ISO minimum translation limit of 2 'enumeration constants' exceeded, processing is unaffected{{$}}
struct pair { int p1; int p2; int p3; };
// CHECK: {{^}}translation-limits.c:[[@LINE-1]]:0: info 793: ANSI/ISO minimum translation limit of 2 'structure members' exceeded, processing is unaffected{{$}}
const char *text = "ab" "cd";
// CHECK: {{^}}translation-limits.c:[[@LINE-1]]:19: info 793: ANSI/ISO minimum translation limit of 3 'characters in a string literal' exceeded, processing is unaffected{{$}}
int call(void) { third_ext(1, 2, 3); return TWO(1, 2) + LONGMACRONAME + internal_long_name; }
// CHECK: {{^}}translation-limits.c:[[@LINE-1]]:17: info 793: ANSI/ISO minimum translation limit of 2 'function arguments' exceeded, processing is unaffected{{$}}
// A parameter has no linkage, in a declarator at file scope as well: its name counts
// against the internal limit, not the external one, and is no external identifier.
void (*handler)(int callback_argument);
// CHECK: {{^}}translation-limits.c:[[@LINE-1]]:20: info 793: ANSI/ISO minimum translation limit of 12 'significant characters in an internal identifier' exceeded, processing is unaffected{{$}}
int take(int long_parameter) { return long_parameter; }
// CHECK: {{^}}translation-limits.c:[[@LINE-1]]:13: info 793: ANSI/ISO minimum translation limit of 12 'significant characters in an internal identifier' exceeded, processing is unaffected{{$}}
