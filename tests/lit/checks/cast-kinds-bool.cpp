// A pointer cast to bool is compared with null, as C++'s assert(p) does with
// static_cast<bool>(p): no bits are cut, whatever the cast's spelling.
// RUN: cd %S && not %tarvex -h1 '-width(0)' '-format=%%f:%%l:%%c:\s%%t\s%%n:\s%%m' -sp8 -sl8 +e507 +e511 +e519 +e923 cast-kinds-bool.cpp 2>&1 | FileCheck --strict-whitespace --implicit-check-not=' 507:' --implicit-check-not=' 511:' --implicit-check-not=' 519:' --implicit-check-not=' 923:' %s

struct Rep { int n; };

bool tested(Rep *rep, const char *text, void (*callback)(void)) {
  bool held = static_cast<bool>(rep);
  bool named = (bool)text;
  bool called = bool(callback);
  return held && named && called;
}

// A pointer made an integer of its own size keeps its bits.
long address(Rep *rep) { return reinterpret_cast<long>(rep); }
// CHECK: {{^}}cast-kinds-bool.cpp:[[@LINE-1]]:32: note 923: explicit cast from 'Rep *' to 'long'{{$}}
