/*
 * Places definitions and declarations of differing linkage, plus using directives and a using
 * declaration, at header scope; the directive inside scoped ends with its body.
 */
namespace lib { int value; }
using namespace lib;
using lib::value;
int defined_in_header = 1;
extern int declared_in_header;
inline int inline_in_header = 2;
static int static_in_header = 3;
const int const_in_header = 4;
void function_in_header() { }
static void static_function_in_header() { }
inline void inline_function_in_header() { }
struct InHeader { void member() { } };
void scoped() { using namespace lib; }
